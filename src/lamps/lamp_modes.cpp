// The lamps' modes, the lamps file and the mode pass.
//
// Sections:
//   1. The lamps file and the modes' rows
//   2. Changing a mode
//   3. The mode pass and the release
#include "lamps/lamp_modes.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "home/browser/design_catalogue.hpp"
#include "lamps/lamp_pieces.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/state_files.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "props/piece_key.hpp"

namespace marrowick {
namespace {

// ---- 1. The lamps file and the modes' rows -----------------------------------------------

constexpr float kSameLamp = 0.1f;
constexpr uint32_t kFirstNightHour = 18;
constexpr uint32_t kLastNightHour = 6;
constexpr uint32_t kHoursOfADay = 24;
constexpr uint32_t kMostFirstSeen = 24;

bool kicked = false;

// Compares each axis on its own, so lamps 0.09 apart on all three axes still match. The slack
// covers the rounding of saved positions to hundredths.
bool is_near_lamp(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kSameLamp && std::fabs(a.y - b.y) <= kSameLamp &&
           std::fabs(a.z - b.z) <= kSameLamp;
}

bool names_lamp(const LampModeRow& row, uint32_t key, std::string_view identity, uint64_t model,
                Vector3 position) {
    return row.place == key && row.identity == identity && row.model == model &&
           is_near_lamp(row.position, position);
}

// The rows of the file's text (none: no file).
Result<std::vector<LampRow>> rows_of_text(const std::optional<std::string>& text) {
    if (!text) return std::vector<LampRow>{};
    auto rows = parse_lamps_file(*text);
    if (!rows) return failf("{} is damaged", kLampsFileName);
    return std::move(*rows);
}

// The rows, read when the modes hold none for this path; a failed read is logged as it is kept.
// The text they came from is remembered, so that a change is never written over another.
void keep_rows_of(LampModes& modes, const std::string& path) {
    // A failure is kept as well as rows, so a damaged file is read and logged once and not for
    // each lamp of each pass. Another path, as after a change of save folder, is read afresh. The
    // caller must hold modes.mutex.
    if (!std::holds_alternative<std::monostate>(modes.kept) && modes.path == path) return;
    modes.path = path;
    Result<std::vector<LampRow>> rows = fail(std::string());
    if (auto text = read_file_if_present(path, FileKind::StateFile); text) {
        remember_state_text(path, *text);
        rows = rows_of_text(*text);
    } else {
        rows = fail(name_file_in(kLampsFileName, text.error()));
    }
    if (rows) {
        modes.kept = std::move(*rows);
    } else {
        logf("lamps: every lamp on at night ({})", rows.error());
        modes.kept = rows.error();
    }
}

// The path of the lamps file; none for a launcher that names no save folder or a relative one.
std::optional<std::string> lamps_path() {
    auto path = make_save_path(kLampsFileName);
    if (!path || !path->starts_with('/')) return std::nullopt;
    return std::move(*path);
}

// Applies the test of lamps_path but hands the reason back: a change that cannot be saved has to
// fail, where a read can fall back to night.
Result<std::string> lamps_path_for_a_change() {
    auto path = make_save_path(kLampsFileName);
    if (!path) return fail(path.error());
    if (!path->starts_with('/')) return fail("no launcher profile");
    return std::move(*path);
}

// Takes modes.mutex itself, so a caller must not hold it already: one thread cannot lock a
// std::mutex twice. An empty path or a failed read ends as night rather than as an error, so the
// mode pass can go on without the file.
LampMode mode_at(LampModes& modes, const std::string& path, uint32_t key, std::string_view identity,
                 uint64_t model, Vector3 position, bool built, uint32_t room) {
    if (path.empty()) return LampMode::Night;
    std::lock_guard lock(modes.mutex);
    keep_rows_of(modes, path);
    const auto* rows = std::get_if<std::vector<LampRow>>(&modes.kept);
    if (rows == nullptr) return LampMode::Night;
    return mode_of_rows(*rows, key, identity, model, position, built, room);
}

// Turns 12.3456 into 12.35. The shift is about 0.005 at most, far below kSameLamp, so a rounded
// row still names the lamp it was made from.
float to_hundredths(float value) {
    return std::round(value * 100) / 100;
}

// Drops the lamp's own rows and adds one with the mode unless the rows left give it already.
void set_mode_row(std::vector<LampRow>& rows, uint32_t key, std::string_view identity,
                  uint64_t model, Vector3 position, bool built, uint32_t room, LampMode mode) {
    std::erase_if(rows, [&](const LampRow& row) {
        const auto* lamp = std::get_if<LampModeRow>(&row);
        return lamp != nullptr && names_lamp(*lamp, key, identity, model, position);
    });
    // Example: a lamp set to Night with no room row needs no row, as Night is the default. A built
    // lamp in a room switched Off does get a Night row, which goes last and so beats the room row.
    if (mode_of_rows(rows, key, identity, model, position, built, room) == mode) return;
    rows.push_back(LampModeRow{
        key, std::string(identity), model,
        Vector3{to_hundredths(position.x), to_hundredths(position.y), to_hundredths(position.z)},
        mode});
}

LampMode next_mode(LampMode mode) {
    switch (mode) {
        case LampMode::Night:
            return LampMode::On;
        case LampMode::On:
            return LampMode::Off;
        case LampMode::Off:
            break;
    }
    return LampMode::Night;
}

// ---- 3. The mode pass and the release ----------------------------------------------------

enum class Warning : uint8_t { Undone, Uneven };

// True only the first time a model gets the warning. The key is the model and not the entity, so
// lamps of one design share a single line.
bool warn_once(LampsState& state, uint64_t model, Warning warning) {
    return state.warned.emplace(model, warning == Warning::Undone ? "undone" : "uneven").second;
}

// Whether the lamp's own lights, as saved before the program changed them, differ in intensity.
bool is_uneven(const std::optional<std::vector<float>>& saved) {
    // Nothing saved, an empty list and a single light all count as even; {1.0, 1.0, 0.4} is
    // uneven. front() is read only while values are visited, so an empty list never reaches it.
    return saved &&
           std::any_of(saved->begin(), saved->end(), [&](float v) { return v != saved->front(); });
}

Status set_entity_lights(EntityHandle entity, bool on) {
    const std::array<uint64_t, 3> cells{entity.index, entity.tag, on ? 1u : 0u};
    return call_native(kEntityLightsNative, cells, {});
}

Status set_lights_intensity(EntityHandle entity, float intensity) {
    const std::array<uint64_t, 3> cells{entity.index, entity.tag, float_cell(intensity)};
    return call_native(kLightsIntensityNative, cells, {});
}

std::string_view built_prefix(const LampRecord& lamp) {
    return lamp.is_built() ? "built " : "";
}

}  // namespace

LampModes& lamp_modes() {
    static auto* modes = new LampModes();
    return *modes;
}

Result<std::vector<LampRow>> read_lamps(const std::string& path) {
    auto text = read_file_if_present(path, FileKind::StateFile);
    if (!text) return fail(name_file_in(kLampsFileName, text.error()));
    return rows_of_text(*text);
}

// Needs modes.mutex held by the caller, as both changes below do, since it replaces the kept path
// and rows. Each failure returns before that, so the modes go on giving what they gave.
Status write_lamps(const std::string& path, LampModes& modes, std::vector<LampRow> rows) {
    const std::string text = format_lamps_file(rows);
    // Held from the read to the rename: another game's modes, or a hand edit, made since the
    // kept rows were read are never written over.
    auto lock = lock_state_file(path);
    if (!lock) return fail(lock.error());
    auto on_disk = read_file_if_present(path, FileKind::StateFile);
    if (!on_disk) return fail(name_file_in(kLampsFileName, on_disk.error()));
    if (!is_last_known_state_text(path, *on_disk)) {
        return failf("{} changed on disk since it was read: not overwritten", kLampsFileName);
    }
    if (Status written = write_file_atomically(path, text); !written) {
        return fail(name_file_in(kLampsFileName, written.error()));
    }
    // From here on the new text counts as known, so the next change by this process is not refused
    // over its own write.
    remember_state_text(path, text);
    modes.path = path;
    modes.kept = std::move(rows);
    return {};
}

LampMode mode_of_rows(std::span<const LampRow> rows, uint32_t key, std::string_view identity,
                      uint64_t model, Vector3 position, bool built, uint32_t room) {
    // Walks from the back, so a later row beats an earlier one whatever its kind. With a room row
    // Off followed by a lamp row On, that lamp is On and the room's other built lamps are Off; a
    // room switch used afterwards appends its row and wins again.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (const auto* lamp = std::get_if<LampModeRow>(&*row)) {
            if (names_lamp(*lamp, key, identity, model, position)) return lamp->mode;
        } else if (const auto* room_row = std::get_if<RoomModeRow>(&*row)) {
            if (built && room_row->place == key && room_row->identity == identity &&
                room_row->room == room) {
                return room_row->mode;
            }
        }
    }
    return LampMode::Night;
}

LampMode lamp_mode_of(const LampIdentity& lamp, bool built, uint32_t room) {
    auto path = lamps_path();
    if (!path) return LampMode::Night;
    return mode_at(lamp_modes(), *path, lamp.key, format_place_identity(lamp.place), lamp.model,
                   lamp.position, built, room);
}

// An "or", because the night spans midnight: 23 passes the first test, 3 and 6 pass the second, 7
// and 17 pass neither.
bool is_night_hour(uint32_t hour) {
    return hour >= kFirstNightHour || hour <= kLastNightHour;
}

void kick_lamps() {
    kicked = true;
}

// Clears the flag as it reads it, so several kicks before one take merge into a single one.
bool take_lamps_kick() {
    return std::exchange(kicked, false);
}

bool is_lamps_kicked() {
    return kicked;
}

Result<uint32_t> read_clock_hour() {
    auto cell = call_native_cell(kClockHourNative, {});
    if (!cell) return fail(cell.error());
    const auto hour = static_cast<uint32_t>(*cell);
    // Refused here because is_night_hour has no upper bound and would take 24 or more for night.
    if (hour >= kHoursOfADay) return failf("clock read {:#x} out of range", *cell);
    return hour;
}

// ---- 2. Changing a mode ------------------------------------------------------------------

std::pair<bool, uint32_t> find_lamp_room(const LampIdentity& lamp) {
    LampsStateRecord& record = lamps_state();
    std::lock_guard lock(record.mutex);
    for (const LampRecord& listed : record.state.lamps) {
        if (listed.model == lamp.model && is_near_lamp(listed.position, lamp.position)) {
            return {listed.is_built(), listed.room};
        }
    }
    // With built false the room rows are ignored, so the room key 0 cannot match one by chance.
    return {false, 0};
}

Result<LampMode> set_lamp_mode(const LampIdentity& lamp) {
    // Asked before modes.mutex is taken, because the lamps state lock must not be taken inside it.
    // The answer matters for the step: a built lamp's present mode may come from its room's row.
    const auto [built, room] = find_lamp_room(lamp);
    auto path = lamps_path_for_a_change();
    if (!path) return fail(path.error());
    const std::string identity = format_place_identity(lamp.place);
    LampModes& modes = lamp_modes();
    LampMode mode;
    {
        std::lock_guard lock(modes.mutex);
        keep_rows_of(modes, *path);
        if (const auto* failure = std::get_if<std::string>(&modes.kept)) return fail(*failure);
        // A copy, so a refused or failed write leaves the kept rows as they were.
        std::vector<LampRow> rows = std::get<std::vector<LampRow>>(modes.kept);
        // Steps on from the mode in effect, not from the lamp's own row: a built lamp that is Off
        // through its room row goes to Night and gets a row of its own.
        mode = next_mode(
            mode_of_rows(rows, lamp.key, identity, lamp.model, lamp.position, built, room));
        set_mode_row(rows, lamp.key, identity, lamp.model, lamp.position, built, room, mode);
        if (Status written = write_lamps(*path, modes, std::move(rows)); !written) {
            return fail(written.error());
        }
    }
    logf("lamps: {}{:016x} at {} in {:08x} is {} now", built ? "built " : "", lamp.model,
         format_position(lamp.position), lamp.key, lamp_mode_word(mode));
    kick_lamps();
    return mode;
}

Result<LampMode> switch_room_lamps(uint32_t key, const ListingOwnership& identity,
                                   const LampSelector& selector) {
    LampsStateRecord& record = lamps_state();
    // Held to the end, because the pointers gathered below lead into state.lamps and would dangle
    // if that list changed. It also keeps the lock order: lamps state first, then modes.mutex.
    std::lock_guard state_lock(record.mutex);
    const LampsState& state = record.state;
    const SwitchLight light = is_switch_lamp_lit(state, key, identity, selector);
    if (light == SwitchLight::Stale) return fail("no built lamp on this switch");
    const LampMode mode = light == SwitchLight::Lit ? LampMode::Off : LampMode::On;
    std::vector<const LampRecord*> lamps;
    for (const LampRecord& lamp : state.lamps) {
        if (is_selected(selector, lamp)) lamps.push_back(&lamp);
    }
    auto path = lamps_path_for_a_change();
    if (!path) return fail(path.error());
    const std::string text = format_place_identity(identity);
    LampModes& modes = lamp_modes();
    {
        std::lock_guard lock(modes.mutex);
        keep_rows_of(modes, *path);
        if (const auto* failure = std::get_if<std::string>(&modes.kept)) return fail(*failure);
        std::vector<LampRow> rows = std::get<std::vector<LampRow>>(modes.kept);
        if (selector.kind == LampSelector::Kind::Near) {
            for (const LampRecord* lamp : lamps)
                set_mode_row(rows, key, text, lamp->model, lamp->position, true, lamp->room, mode);
        } else {
            // Drops the room's old row and the own rows of the selected lamps. The new row goes
            // last and would win over them anyway; without the removal, dead rows would pile up in
            // the file with each use of the switch.
            std::erase_if(rows, [&](const LampRow& row) {
                if (const auto* room = std::get_if<RoomModeRow>(&row)) {
                    return room->place == key && room->room == selector.room &&
                           room->identity == text;
                }
                const auto& own = std::get<LampModeRow>(row);
                return std::any_of(lamps.begin(), lamps.end(), [&](const LampRecord* lamp) {
                    return names_lamp(own, key, text, lamp->model, lamp->position);
                });
            });
            rows.push_back(RoomModeRow{key, text, selector.room, mode});
        }
        if (Status written = write_lamps(*path, modes, std::move(rows)); !written) {
            return fail(written.error());
        }
    }
    logf("lamps: switch in {:08x}: its {} built lamps {} are {} now", key, lamps.size(),
         format_selector(selector), lamp_mode_word(mode));
    kick_lamps();
    return mode;
}

Status apply_lamp_modes(LampsState& state, uint64_t image_base, const LampRecord& lamp,
                        uint32_t hour, const std::string& path) {
    // Since the lamps were listed, the entity may have gone or its handle may stand for another
    // model. Either ends in success with nothing done, while a native that fails ends in an error.
    auto present = is_entity_present(lamp.entity);
    if (!present) return fail(present.error());
    if (!*present) return {};
    auto model = get_entity_model(lamp.entity);
    if (!model) return fail(model.error());
    if (!is_same_model_hash(*model, lamp.model)) return {};

    const LampMode mode = mode_at(lamp_modes(), path, state.place->key, state.identity_text,
                                  lamp.model, lamp.position, lamp.is_built(), lamp.room);
    const bool lit = mode == LampMode::On || (mode == LampMode::Night && is_night_hour(hour));
    const Result<LampLights> reading = read_lamp_lights(image_base, lamp.entity);

    // A lamp gets an entry here even if nothing is changed on it; lights_set and intensity_zeroed
    // tell release_lamps whether there is anything to give back.
    auto [place, added] = state.touched.try_emplace({lamp.entity.index, lamp.entity.tag});
    TouchedLamp& touched = place->second;
    if (added) {
        touched.entity = lamp.entity;
        touched.model = lamp.model;
        touched.position = lamp.position;
        if (state.first_seen < kMostFirstSeen) {
            ++state.first_seen;
            uint32_t room = lamp.room;
            if (!lamp.is_built()) {
                auto entity_room = get_entity_room(lamp.entity);
                if (!entity_room) return fail(entity_room.error());
                room = *entity_room;
            }
            auto label = find_design_label(lamp.model);
            logf("lamps:   {}{} {:016x} at {}: {} when first seen, room key {:08x}{}",
                 built_prefix(lamp), label ? *label : std::string_view("?"), lamp.model,
                 format_position(lamp.position), format_lights(reading), room,
                 lamp.is_built() ? fmt::format(", found by {}", *lamp.found_by) : std::string());
        }
    }
    // The saved lights follow the game's own changes until the program overrides them. Each half
    // has its own mark: the flag is no longer refreshed after the first lights call, the
    // intensities are not refreshed while zeroed. Without the marks, the zeros of a darkened lamp
    // would be saved as its own.
    if (reading) {
        const std::span<const float> read = reading->lights();
        if (!touched.saved_intensities) {
            touched.saved_intensities.emplace(read.begin(), read.end());
            touched.saved_full = reading->full;
        }
        if (!touched.lights_set) touched.saved_full = reading->full;
        if (!touched.intensity_zeroed) touched.saved_intensities->assign(read.begin(), read.end());
    }

    // The calls the wanted state needs, in order.
    std::optional<bool> lights_call;
    std::optional<float> intensity_call;
    // With no reading there is nothing to compare with, so the flag is sent on every such pass and
    // the intensity is left alone.
    if (!reading) {
        lights_call = lit;
    } else if (lit) {
        if (!reading->full) lights_call = true;
        const std::vector<float>* saved =
            touched.saved_intensities ? &*touched.saved_intensities : nullptr;
        // Only a lamp zeroed earlier gets its intensity back. Saved {0.8, 0.8} and read {0, 0}
        // give a call with 0.8; read {0.8, 0.8} gives none. One value is enough, because a lamp
        // with unequal lights is not zeroed.
        if (touched.intensity_zeroed && saved != nullptr && !saved->empty()) {
            const float first = saved->front();
            const std::span<const float> read = reading->lights();
            if (std::any_of(read.begin(), read.end(), [first](float v) { return v != first; })) {
                intensity_call = first;
            }
        }
    } else {
        if (reading->full) lights_call = false;
        const std::span<const float> read = reading->lights();
        if (std::any_of(read.begin(), read.end(), [](float v) { return v != 0; })) {
            // The intensity call gives every light of the lamp one value: a lamp whose own
            // lights differ is darkened by its lights flag alone, so that each light keeps the
            // intensity it had when the lamp is lit again or given back.
            if (!is_uneven(touched.saved_intensities)) {
                intensity_call = 0.0f;
            } else if (warn_once(state, lamp.model, Warning::Uneven)) {
                logf(
                    "lamps: {:016x}: its lights differ in intensity, darkened by its lights flag "
                    "alone so that each keeps its own",
                    lamp.model);
            }
        }
    }

    const TouchedLamp::Lit wanted = lit ? TouchedLamp::Lit::Lit : TouchedLamp::Lit::Dark;
    const bool changed = touched.lit != wanted;
    touched.lit = wanted;
    const std::string_view state_word = lit ? "lit" : "dark";
    if (!lights_call && !intensity_call) {
        if (changed) {
            logf("lamps: {}{:016x} at {} {} ({}): nothing to call; holds {}", built_prefix(lamp),
                 lamp.model, format_position(lamp.position), state_word, lamp_mode_word(mode),
                 format_lights(reading));
        }
        return {};
    }

    std::vector<std::string> calls;
    if (lights_call) {
        if (Status set = set_entity_lights(lamp.entity, *lights_call); !set) {
            return fail(set.error());
        }
        // Set after the native succeeded and before the intensity call, so that release_lamps
        // still gives the flag back if that second call fails.
        touched.lights_set = true;
        calls.push_back(fmt::format("SET_ENTITY_LIGHTS {}", *lights_call));
    }
    if (intensity_call) {
        if (Status set = set_lights_intensity(lamp.entity, *intensity_call); !set) {
            return fail(set.error());
        }
        // True after darkening and false once a non-zero intensity is given back, from when the
        // saved intensities follow the readings again.
        touched.intensity_zeroed = *intensity_call == 0;
        calls.push_back(fmt::format("_SET_LIGHTS_INTENSITY_FOR_ENTITY {:.2f}", *intensity_call));
    }
    const Result<LampLights> after = read_lamp_lights(image_base, lamp.entity);
    const std::string line =
        fmt::format("{}{:016x} at {} {} ({}): {}; held {} before, {} after", built_prefix(lamp),
                    lamp.model, format_position(lamp.position), state_word, lamp_mode_word(mode),
                    fmt::join(calls, ", "), format_lights(reading), format_lights(after));
    // Calls needed for an unchanged wish are taken as a sign that the lights lost what an earlier
    // pass set; this is logged once per model so that a repeated undoing does not fill the log.
    // Without a reading the calls are sent regardless and prove nothing.
    if (changed) {
        logf("lamps: {}", line);
    } else if (reading && warn_once(state, lamp.model, Warning::Undone)) {
        logf("lamps: {} (the game undid it)", line);
    }
    return {};
}

Status release_lamps(LampsState& state) {
    state.place.reset();
    state.lamps.clear();
    state.pending = false;
    std::optional<std::string> first_failure;
    // Passes the outcome on as a bool and keeps only the first error, so one failing lamp does not
    // stop the others.
    auto note = [&](const Status& status) {
        if (!status && !first_failure) first_failure = status.error();
        return status.has_value();
    };
    // Emptied before the natives run: a lamp gets one attempt, and one that fails is not kept for
    // a later release.
    auto touched = std::exchange(state.touched, {});
    for (const auto& [key, lamp] : touched) {
        if (!lamp.lights_set && !lamp.intensity_zeroed) continue;
        auto present = is_entity_present(lamp.entity);
        // The order of the test matters: note() is false for a failed native and ends the
        // condition before *present, which then holds no value, is read. The model and position
        // tests below work alike.
        if (!note(present ? Status{} : Status{fail(present.error())}) || !*present) continue;
        auto model = get_entity_model(lamp.entity);
        if (!note(model ? Status{} : Status{fail(model.error())}) ||
            !is_same_model_hash(*model, lamp.model)) {
            continue;
        }
        // Compared exactly, without the slack used for rows: a lamp that is not at its first-seen
        // position keeps the lights it has now.
        auto position = get_entity_position(lamp.entity);
        if (!note(position ? Status{} : Status{fail(position.error())}) ||
            !(*position == lamp.position)) {
            continue;
        }
        if (lamp.lights_set) {
            // saved_intensities also marks that the lights were read at least once; without it
            // saved_full was never filled, and the flag is set to false.
            const bool full = lamp.saved_intensities ? lamp.saved_full : false;
            (void)note(set_entity_lights(lamp.entity, full));
        }
        // Only a lamp whose lights were all alike was zeroed: the first's is each one's.
        if (lamp.intensity_zeroed && lamp.saved_intensities && !lamp.saved_intensities->empty()) {
            (void)note(set_lights_intensity(lamp.entity, lamp.saved_intensities->front()));
        }
    }
    if (first_failure) return fail(*first_failure);
    return {};
}

}  // namespace marrowick
