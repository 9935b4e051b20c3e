// The return home after a load. While the game runs, the return keeps "return-home.stop" in
// the data folder up to date with where the player last stood steady inside an owned home (the
// logout sample). When the launcher starts the game again it sets MARROWICK_SESSION and leaves
// "return-home.boot", a ticket that repeats the launch's id and carries the sample it wants
// restored; start-up reads the ticket once, and the first tick checks it, waits until the loaded
// game is playable, stable and unchanged, and then lands the player on the saved floor
// (landing/landing.hpp). A run returns home at most once, right after its start.
// Threads: the script thread only (natives); `read_boot_ticket_at_start` the start thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "return_session/return_session.hpp"

namespace marrowick {

inline constexpr std::string_view kBootTicketName = "return-home.boot";
inline constexpr std::string_view kStopMarkerName = "return-home.stop";

enum class ReturnPhase : uint8_t {
    Idle = 0,       // sampling for the stop marker
    Returning = 1,  // a return is under way
    Off = 2,        // nothing more this run
};

// Start-up's step, after the return session: reads the boot ticket that the launcher left
// before the game started, once, so that the first tick only checks the text and never waits on
// the disk. Nothing without a session; a ticket that cannot be read, or larger than its few
// KiB, is no ticket.
void read_boot_ticket_at_start();

// Step 27 of the tick: every 0.2 s while sampling, every 0.1 s while returning, at once while
// another activity holds the player; under the return state's mutex for the whole step.
void return_home_tick();

// The return state's phase, read under its mutex; none before the first tick (and while the
// return home is off for the run, which makes no state).
std::optional<ReturnPhase> read_return_phase();

// A sample as the markers write it: the character in lower-case hexadecimal without leading
// zeros, the home as 8 lower-case hexadecimal digits, x, y and z with 4 decimals; "-" for none.
std::string format_logout_sample(const std::optional<LogoutSample>& sample);

// What the return's wait for a steady character remembers between its runs.
struct CharacterWait {
    std::optional<uint64_t> character;  // the first known character seen
    uint32_t model = 0;                 // the model seen, and since when
    Instant model_since{};
    std::optional<Instant> ready_since;  // since when the player has been ready
};

// Yes once the same known character has shown the same non-zero model for more than 2 whole
// seconds and been ready for more than 2 whole seconds of that; "the active character changed"
// and "lost the active character" when the character does not stay the first one seen.
Result<bool> check_character_ready(CharacterWait& wait, Instant now, bool known, uint64_t character,
                                   uint32_t model, bool ready);

// The first call records the position; later ones refuse a player who moved more than 0.3 m
// from it ("player moved during the return wait"). A position that is not finite, or the
// origin, is "no live starting position".
Status check_return_wait_position(std::optional<Vector3>& recorded, Vector3 current);

}  // namespace marrowick
