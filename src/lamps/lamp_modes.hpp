// The lamps' modes and the lamps file: night (lit from 18:00 to 06:59), on or off for each lamp
// of an owned place, kept in marrowick-lamps.tsv in the save folder (read once per save folder,
// written whole and atomically), the mode pass that gives a lamp the lights its mode and the
// clock ask for while remembering the lights it had, and the release that gives them back.
// Threads: the script thread only (natives, inside the tick and the fixture actions); the modes
// are one global record behind their mutex, always taken after the lamps state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "lamps/lamp_rows.hpp"
#include "lamps/lamps_state.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "listings/listing_checks.hpp"

namespace marrowick {

inline constexpr std::string_view kLampsFileName = "marrowick-lamps.tsv";

// What names one lamp in the lamps file.
struct LampIdentity {
    uint32_t key = 0;
    ListingOwnership place;
    uint64_t model = 0;
    Vector3 position;
};

// The file last read: its path, and none yet, its rows or the failure of its read.
struct LampModes {
    std::mutex mutex;
    std::string path;
    std::variant<std::monostate, std::vector<LampRow>, std::string> kept;
};

LampModes& lamp_modes();

// The file's rows: none when it is missing; "marrowick-lamps.tsv: {}" for a failed read and
// "marrowick-lamps.tsv is damaged" for a header or row that does not parse.
Result<std::vector<LampRow>> read_lamps(const std::string& path);

// Writes the rows whole, under the lock of marrowick-lamps.lock beside the file held from its
// read again to the rename, unless the file no longer holds the text that the kept rows came
// from (or that this process last wrote): "marrowick-lamps.tsv changed on disk since it was
// read: not overwritten", and a lock held elsewhere "marrowick-lamps.tsv is being written by
// another game". On success the rows become the modes' rows.
Status write_lamps(const std::string& path, LampModes& modes, std::vector<LampRow> rows);

// The mode that the rows give a lamp: the last row that names it (a lamp row within 0.1 m on
// each axis, or for a built lamp its room's row); night when none does.
LampMode mode_of_rows(std::span<const LampRow> rows, uint32_t key, std::string_view identity,
                      uint64_t model, Vector3 position, bool built, uint32_t room);

// The lamp's mode by the lamps file (night when no row names it or the file cannot be used).
LampMode lamp_mode_of(const LampIdentity& lamp, bool built, uint32_t room);

// Whether the lamp of the identity is a built lamp of the surveyed place, and its room key; not
// built when the lamp list holds no lamp of the model within 0.1 m.
std::pair<bool, uint32_t> find_lamp_room(const LampIdentity& lamp);

// The next mode of the lamp (night, on, off, night), saved; the lamps tick applies it at once.
Result<LampMode> set_lamp_mode(const LampIdentity& lamp);

// Switches the built lamps that the selector takes: off when one of them is lit, else on;
// saved as lamp rows for a switch near its lamps, as a room row for a room's switch.
Result<LampMode> switch_room_lamps(uint32_t key, const ListingOwnership& identity,
                                   const LampSelector& selector);

// The game clock's hour, 0 to 23.
Result<uint32_t> read_clock_hour();

// Gives the lamp the lights that its mode and the hour ask for, remembering the lights it had
// (the modes are read through the file at `path`; every lamp follows night for an empty path).
// A lamp whose lights differ in intensity is darkened by its lights flag alone: the game sets
// the intensity of all of a lamp's lights at once.
Status apply_lamp_modes(LampsState& state, uint64_t image_base, const LampRecord& lamp,
                        uint32_t hour, const std::string& path);

// Forgets the place and gives every lamp whose lights the program changed its own lights back,
// unless it was moved or replaced; the first failure of a native, after all were handled.
Status release_lamps(LampsState& state);

// Whether a lamp of night mode is lit at the hour.
bool is_night_hour(uint32_t hour);

// Set by a change of a mode: the lamps tick applies the modes at its next call. `is_lamps_kicked`
// looks without taking the kick.
void kick_lamps();
bool take_lamps_kick();
bool is_lamps_kicked();

}  // namespace marrowick
