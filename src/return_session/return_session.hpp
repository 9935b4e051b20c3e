// The return home after a load, the part that the landing asks too: the session that switches
// the return on (start-up fills it once), where the player stood when last seen steady in an
// owned home (`LogoutSample`), the owned home whose lot holds a point, and the checks of the
// player while a return lands. The return's own step (resume/return_home.hpp) and the landing
// (landing/landing.hpp) both build on it.
// Threads: `init_return_session` the start thread; `return_session` and
// `check_same_character_home` any thread; the rest the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The environment variable that the launcher sets for a run it started: exactly 32 hexadecimal
// digits, the launch's id.
inline constexpr std::string_view kSessionVariable = "MARROWICK_SESSION";

struct ReturnSession {
    std::string folder;      // the data folder, where the two markers live
    std::string session_id;  // the variable's 32 digits, in the letter case given
    uint64_t mission_site;   // the game's mission-active flag byte
};

// The session, or null while the return home is off for this run.
const ReturnSession* return_session();

// Whether the text is a session id: exactly 32 bytes, each an ASCII hexadecimal digit.
bool is_session_id(std::string_view text);

// Start-up's step, after the data folder and the game image are known: without a valid
// MARROWICK_SESSION the return stays off without a word; without the mission flag's site it
// stays off with "return: disabled: {}"; otherwise the session is filled.
void init_return_session(const std::string& data_folder, uint64_t image_base);

// Where the player stood when last seen steady inside an owned home.
struct LogoutSample {
    uint64_t character = 0;  // the played character's inventory handle
    PropertyKey home = 0;    // the owned home whose lot held the position
    Vector3 at;
    friend bool operator==(const LogoutSample&, const LogoutSample&) = default;
};

// A sample names a character and a home and a finite position that is not the origin;
// otherwise "invalid logout sample".
Status check_logout_sample(const LogoutSample& sample);

// The owned home (a listed home among the owned keys, Key Lento left out while it is
// unavailable) whose lot holds the point with a margin of 0.2 m; "the saved position is outside
// every owned listing" without one, "several owned listings cover the saved position" with more.
// The owned keys are the shared read (owned/owned_keys.hpp): no file is read while it is
// confirmed.
Result<PropertyKey> find_owned_listing_at(Vector3 at);

// The played character as the return tells characters apart: its inventory handle, known only
// when the game recognises the character and the handle is not 0.
struct ReturnCharacter {
    uint64_t handle = 0;
    bool known = false;
};
Result<ReturnCharacter> read_player_character();

// "different or unknown character" unless the current character is known and the target's,
// then "home changed" unless the home found is the target's.
Status check_same_character_home(uint64_t target_character, PropertyKey target_home,
                                 bool current_known, uint64_t current_character,
                                 PropertyKey home_found);

// What the landing asks on every tick of a return's landing: a failure ends the return's
// landing (no session, a busy reason, "interrupted during return" while the player gives any
// input or another activity holds the player, the character or home no longer the target's, a
// native's text); false while the game is not yet in play, the player cannot act or play is
// interrupted (the landing waits); true otherwise.
Result<bool> check_return_landing(const LogoutSample& target);

}  // namespace marrowick
