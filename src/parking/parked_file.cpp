/*
 * Reads four versions of the tab-separated parked file, writes the newest, and keeps the rows in
 * memory for callers that must not touch the disk. Reading a file also remembers its exact text,
 * and a write goes ahead only while the disk still holds the text last remembered. Start-up passes
 * the rows it read to `keep_parked_rows`; later calls copy or search them under a mutex. The
 * searches join the parking tick's own vehicles with those standing near a saved row.
 */
#include "parking/parked_file.hpp"

#include <array>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "parking/parking_tick_state.hpp"

namespace marrowick {
namespace {

// The position gives the version, index 0 being version 1, so the order must stay. The writer uses
// the last entry.
constexpr std::array<std::string_view, 4> kHeaders{
    "# marrowick parked 1: time, place, model, x, y, z, heading",
    "# marrowick parked 2: time, place, model, x, y, z, heading, mod items",
    "# marrowick parked 3: time, place, model, x, y, z, heading, mod items, optional personal "
    "GUID",
    "# marrowick parked 4: time, place, model, x, y, z, heading, mod items or personal GUID and "
    "items",
};
constexpr float kOwnersVehicleReach = 3.0f;

// Refuses infinity and NaN, so that no row carries a position or heading that is not a number.
std::optional<float> parse_finite(std::string_view text) {
    auto value = parse_float(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<std::vector<uint32_t>> parse_mod_items(std::string_view text) {
    std::vector<uint32_t> items;
    for (std::string_view piece : split(text, ',')) {
        // Lets an empty column mean no items; a doubled comma is skipped in the same way.
        if (piece.empty()) continue;
        auto item = parse_hex<uint32_t>(piece);
        if (!item) return std::nullopt;
        items.push_back(*item);
    }
    return items;
}

// Exactly 32 characters; a GUID with either half zero is incomplete.
std::optional<Uint128> parse_personal_guid(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    auto guid = parse_hex128(text);
    if (!guid || guid->high == 0 || guid->low == 0) return std::nullopt;
    return guid;
}

// The row of a header version (1 to 4), or none when it breaks the grammar.
std::optional<ParkedVehicle> parse_parked_columns(const std::vector<std::string_view>& columns,
                                                  int version) {
    ParkedVehicle vehicle;
    // Indexes seven columns unchecked: the caller has already refused shorter rows.
    auto time = parse_decimal<uint64_t>(columns[0]);
    auto place = parse_hex<uint32_t>(columns[1]);
    auto model = parse_hex<uint64_t>(columns[2]);
    auto x = parse_finite(columns[3]);
    auto y = parse_finite(columns[4]);
    auto z = parse_finite(columns[5]);
    auto heading = parse_finite(columns[6]);
    if (!time || !place || !model || !x || !y || !z || !heading) return std::nullopt;
    vehicle.time = *time;
    vehicle.place = *place;
    vehicle.model = *model;
    vehicle.x = *x;
    vehicle.y = *y;
    vehicle.z = *z;
    vehicle.heading_radians = *heading;

    std::optional<std::string_view> items;
    std::optional<std::string_view> guid;
    // The column count must fit the version. Version 1 has 7 columns; versions 2 to 4 have 8 for a
    // row without a GUID; a personal row has 9 in version 3, which leaves no column for items, and
    // 10 in version 4.
    switch (columns.size()) {
        case 7:
            if (version != 1) return std::nullopt;
            break;
        case 8:
            if (version == 1) return std::nullopt;
            items = columns[7];
            break;
        case 9:
            if (version != 3 || columns[7] != "personal") return std::nullopt;
            guid = columns[8];
            break;
        case 10:
            if (version != 4 || columns[7] != "personal") return std::nullopt;
            guid = columns[8];
            items = columns[9];
            break;
        default:
            return std::nullopt;
    }
    if (guid) {
        vehicle.personal = parse_personal_guid(*guid);
        // A malformed GUID refuses the row instead of turning it into an ordinary vehicle.
        if (!vehicle.personal) return std::nullopt;
    }
    if (items) {
        auto list = parse_mod_items(*items);
        if (!list) return std::nullopt;
        vehicle.mod_items = std::move(*list);
    }
    return vehicle;
}

// The line feed goes first, so that a carriage return before it is then at the end and goes too.
std::string_view without_line_end(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

Result<std::vector<ParkedVehicle>> read_parked_rows(std::string_view rows, int version) {
    std::vector<ParkedVehicle> vehicles;
    size_t number = 1;  // the header is line 1
    for (std::string_view line : lines_of(rows)) {
        ++number;
        if (line.empty()) continue;
        const std::vector<std::string_view> columns = split(line, '\t');
        if (columns.size() < 7) return failf("line {}: missing parking columns", number);
        auto vehicle = parse_parked_columns(columns, version);
        // One bad row refuses the whole file, so a later save cannot silently drop it.
        if (!vehicle) return failf("line {}: not a parked car", number);
        vehicles.push_back(std::move(*vehicle));
    }
    return vehicles;
}

}  // namespace

Result<std::vector<ParkedVehicle>> parse_parked_header(std::string_view text) {
    const size_t header_end = text.find('\n');
    const std::string_view header = without_line_end(text.substr(0, header_end));
    int version = 0;
    for (size_t index = 0; index < kHeaders.size(); ++index) {
        if (header == kHeaders[index]) version = static_cast<int>(index) + 1;
    }
    // The closing line feed is required so that a file cut off in the middle of a row is refused.
    // It also proves that `header_end` was found before the rows are taken from behind it.
    if (version == 0 || !text.ends_with('\n')) return fail("unknown or incomplete parking file");
    return read_parked_rows(text.substr(header_end + 1), version);
}

std::string format_parked_file(std::span<const ParkedVehicle> vehicles) {
    // Any file read in an older version is therefore saved as version 4.
    std::string text = fmt::format("{}\n", kHeaders[3]);
    for (const ParkedVehicle& vehicle : vehicles) {
        // Values are rounded on the way out: an x of 12.3456 is written as 12.35, a heading of
        // 1.23456 as 1.235. The last tab is written even when no items follow, which gives such a
        // row its empty eighth column.
        fmt::format_to(std::back_inserter(text),
                       "{}\t{:08x}\t{:016x}\t{:.2f}\t{:.2f}\t{:.2f}\t{:.3f}\t", vehicle.time,
                       vehicle.place, vehicle.model, vehicle.x, vehicle.y, vehicle.z,
                       vehicle.heading_radians);
        if (vehicle.personal) {
            fmt::format_to(std::back_inserter(text), "personal\t{}\t",
                           format_hex128(*vehicle.personal));
        }
        text += format_hex8_list(vehicle.mod_items);
        text += '\n';
    }
    return text;
}

Result<std::vector<ParkedVehicle>> read_parked_file(const std::string& path) {
    auto text = read_text_file_if_present(path, FileKind::StateFile);
    if (!text) return fail(name_file_in(path, text.error()));
    // Remembered before parsing and also when the file is absent, so that a write can tell when a
    // file has appeared since.
    remember_state_text(path, *text);
    // No file yet is an ordinary state with no rows, not a failure.
    if (!*text) return std::vector<ParkedVehicle>{};
    auto vehicles = parse_parked_header(**text);
    if (!vehicles) return failf("{}: {}", path, vehicles.error());
    return vehicles;
}

Status write_parked_file(const std::string& path, std::span<const ParkedVehicle> vehicles) {
    const std::string text = format_parked_file(vehicles);
    // The new text has to pass the program's own reader before the disk is touched. A vehicle with
    // a NaN coordinate, or a personal GUID with a zero half, fails here and the old file stays.
    if (auto check = parse_parked_header(text); !check) return fail(check.error());

    // Held from the re-read to the rename, so that two games on one profile never replace
    // each other's change unseen.
    auto lock = lock_state_file(path);
    if (!lock) return fail(lock.error());
    // Read again under the lock, because the text remembered earlier may be out of date by now.
    auto read = read_text_file_if_present(path, FileKind::StateFile);
    if (!read) return fail(name_file_in(path, read.error()));
    const std::optional<std::string> old_text = std::move(*read);
    if (old_text) {
        // A file the reader refuses is never replaced.
        if (auto parsed = parse_parked_header(*old_text); !parsed) return fail(parsed.error());
    }
    // If another game added a row after this one read the file, the texts differ and the save is
    // refused, leaving that row in place.
    if (!is_last_known_state_text(path, old_text)) {
        return failf("{} changed on disk since it was read: not overwritten", path);
    }
    if (old_text) {
        // The backup comes before the replacement, and a failed backup stops the save with the
        // file unchanged.
        if (Status saved = write_file_atomically(backup_path_for(path), *old_text); !saved) {
            return saved;
        }
    }
    if (Status written = write_file_atomically(path, text); !written) {
        return fail(name_file_in(path, written.error()));
    }
    // Only after the write has succeeded; without it the next save would take this program's own
    // change for a foreign one.
    remember_state_text(path, text);
    return {};
}

namespace {

// The rows of the parked file as the program last read or wrote them: start-up reads the file,
// and the parking tick's saves replace them, so that the ticks never read the file themselves.
struct KeptParkedRows {
    std::mutex mutex;
    // Tells rows that were never read from a file that was read and had none.
    bool kept = false;
    // Moved on by every change of the rows.
    uint64_t generation = 0;
    std::vector<ParkedVehicle> rows;
};

// Never destroyed: the start-up thread may still keep the rows while the process exits.
KeptParkedRows& kept_parked_rows() {
    static KeptParkedRows* const kept = new KeptParkedRows();
    return *kept;
}

// The parking tick's vehicles: each watch's watched vehicle, then the first drives.
void append_parking_tick_handles(std::vector<EntityHandle>& handles) {
    ParkingTickState& state = parking_tick_state();
    // Guards both the watches and the first drives while they are copied.
    std::lock_guard lock(state.mutex);
    for (const auto& [index, watch] : state.watches) {
        if (watch.watched_vehicle) handles.push_back(*watch.watched_vehicle);
    }
    // Nothing removes duplicates, so a vehicle that is both watched and a first drive appears
    // twice.
    handles.insert(handles.end(), state.first_drives.begin(), state.first_drives.end());
}

// Each vehicle that stands within 3 m of a saved vehicle of its model.
void append_vehicles_near_saved(std::span<const ParkedVehicle> saved,
                                std::span<const NearbyVehicle> vehicles,
                                std::vector<EntityHandle>& handles) {
    for (const NearbyVehicle& vehicle : vehicles) {
        for (const ParkedVehicle& row : saved) {
            // Height is not compared. A vehicle of the same model 2.5 m from the saved position is
            // taken, one 3.5 m away is not.
            if (row.model == vehicle.model &&
                planar_distance(row.x, row.y, vehicle.x, vehicle.y) <= kOwnersVehicleReach) {
                handles.push_back(vehicle.handle);
                // One matching row is enough, so this adds a vehicle once even when several rows
                // lie near it.
                break;
            }
        }
    }
}

}  // namespace

Status check_parked_file() {
    auto path = make_save_path(kParkedFileName);
    if (!path) return fail(path.error());
    auto read = read_parked_file(*path);
    // A failed read leaves the kept rows as they were.
    if (!read) return fail(read.error());
    keep_parked_rows(std::move(*read));
    return {};
}

void keep_parked_rows(std::vector<ParkedVehicle> rows) {
    KeptParkedRows& kept = kept_parked_rows();
    std::lock_guard lock(kept.mutex);
    kept.rows = std::move(rows);
    kept.kept = true;
    // Moves on even when the new rows equal the old ones; readers compare the number, not the
    // rows.
    ++kept.generation;
}

Status copy_kept_parked_rows(std::vector<ParkedVehicle>& rows, uint64_t& generation) {
    KeptParkedRows& kept = kept_parked_rows();
    std::lock_guard lock(kept.mutex);
    if (!kept.kept) return fail(std::string(kParkedRowsNotRead));
    // The caller passes the generation of its own copy and keeps that copy when nothing changed.
    // The first keep makes the number 1, so a caller that starts from 0 gets the rows on its first
    // successful call.
    if (kept.generation == generation) return {};
    // Assigning reuses the caller's storage where it is large enough.
    rows.assign(kept.rows.begin(), kept.rows.end());
    generation = kept.generation;
    return {};
}

// Reads the file on every call, unlike `collect_parked_for_cars`, which searches the kept rows.
// The tick's vehicles come first in both, followed by those near a saved row.
Result<std::vector<EntityHandle>> read_parked_for_cars(std::span<const NearbyVehicle> vehicles) {
    auto path = make_save_path(kParkedFileName);
    if (!path) return fail(path.error());
    auto saved = read_parked_file(*path);
    if (!saved) return fail(saved.error());

    std::vector<EntityHandle> handles;
    append_parking_tick_handles(handles);
    append_vehicles_near_saved(*saved, vehicles, handles);
    return handles;
}

Status collect_parked_for_cars(std::span<const NearbyVehicle> vehicles,
                               std::vector<EntityHandle>& handles) {
    handles.clear();
    // The tick's mutex first and alone: the parking tick takes the kept rows' lock inside its
    // own mutex, so this never holds the kept rows while it waits for the tick.
    append_parking_tick_handles(handles);
    KeptParkedRows& kept = kept_parked_rows();
    std::lock_guard lock(kept.mutex);
    // On this failure the list already holds the tick's vehicles.
    if (!kept.kept) return fail(std::string(kParkedRowsNotRead));
    append_vehicles_near_saved(kept.rows, vehicles, handles);
    return {};
}

// Writes what `parse_mod_items` reads: 1 and 255 become "00000001,000000ff", and no values give an
// empty text.
std::string format_hex8_list(std::span<const uint32_t> values) {
    std::string text;
    for (size_t index = 0; index < values.size(); ++index) {
        if (index > 0) text += ',';
        fmt::format_to(std::back_inserter(text), "{:08x}", values[index]);
    }
    return text;
}

}  // namespace marrowick
