/*
 * Turns the text of doors.tsv into checked door records, adds the built-in doors no row names, and
 * answers which doors a place has and within what distance each opens. `load_doors` stores the
 * image base first and then fills the shared table. `find_place_doors` copies the matching records
 * out under the shared lock and only afterwards reads game memory, where the kind of each door
 * object decides whether a default reach applies.
 */
#include "doors/doors_table.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "doors/game_door_table.hpp"
#include "lib/folders.hpp"
#include "lib/game_memory.hpp"
#include "lib/numbers.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "doors.tsv";
constexpr std::string_view kHeader = "# marrowick doors 1";
constexpr TableRules kRules{TableHeader{kHeader, true}, TextLines::Rule::LineFeedPieces};
constexpr float kLongestReach = 60;
// Used for a gate or garage door whose record has no reach of its own; a plain door gets no
// default.
constexpr float kGateReach = 12;
constexpr float kGarageDoorReach = 6;

constexpr std::array<std::pair<uint32_t, uint64_t>, 5> kBuiltInDoors = {{
    {0xffb7abc1, 0xa6609124a31e7ae0},  // the fire-damaged property
    {0xd320f240, 0xfd3dc3e68ae56d3f},  // the gym home's two sliding doors
    {0xd320f240, 0xfe93a716cf5c1a28},
    {0xd320f240, 0x4f4f3b795cf8e13e},
    {0xd320f240, 0xea1bac2643f44fcf},
}};

std::optional<float> door_number(std::string_view field) {
    return parse_float_text(trim(field));
}

// One row with its fields.
Result<DoorRecord> parse_fields(const std::vector<std::string_view>& fields) {
    const size_t n = fields.size();
    std::optional<uint32_t> place;
    std::optional<uint64_t> door;
    // A row with fewer than two fields leaves both empty, so it ends in the same failure as a key
    // or id that does not parse.
    if (n >= 2) {
        place = parse_hex<uint32_t>(fields[0]);
        door = parse_hex<uint64_t>(fields[1]);
    }
    if (!place || !door) return fail("not a place key and a door id");
    DoorRecord record;
    record.place_key = *place;
    record.door_id = *door;
    // The position needs all three coordinates; one bad field drops it without refusing the row.
    // The third field, `fields[2]`, is not read here.
    if (n >= 6) {
        // A position that is not finite is none; the reach and the ratio have their own checks.
        auto x = parse_finite_float(trim(fields[3]));
        auto y = parse_finite_float(trim(fields[4]));
        auto z = parse_finite_float(trim(fields[5]));
        if (x && y && z) record.position = Vector3{*x, *y, *z};
    }
    std::optional<float> open_within;
    std::optional<float> shut_beyond;
    if (n >= 8) {
        open_within = door_number(fields[6]);
        shut_beyond = door_number(fields[7]);
    }
    std::optional<float> ratio;
    if (n >= 9) ratio = door_number(fields[8]);
    // The reach counts only as a pair: with one distance missing or unreadable the other is
    // dropped and the row still passes, unless it gives a ratio, which has no use without a reach.
    if (!open_within || !shut_beyond) {
        if (ratio) return fail("a ratio to open to without a reach");
        return record;
    }
    if (!record.position) return fail("a reach without where the door stands");
    if (Status checked = check_door_reach(*open_within, *shut_beyond); !checked) {
        return fail(checked.error());
    }
    record.reach = DoorReach{*open_within, *shut_beyond};
    if (ratio) {
        if (Status checked = check_door_ratio(*ratio); !checked) return fail(checked.error());
        record.open_ratio = *ratio;
    }
    return record;
}

// The reach of a door of a place, by the kind of its game object.
Result<std::optional<float>> resolve_door_reach(const DoorRecord& record, const GameDoorMap& map) {
    // A door the game's table does not hold is no error, it just has no reach; an object whose
    // kind cannot be read is one.
    auto found = map.find(record.door_id);
    if (found == map.end()) return std::optional<float>{};
    uint8_t kind = 0;
    if (!read_game_memory(found->second + kDoorKindOffset, &kind, 1)) {
        return fail(door_read_error("record", found->second));
    }
    // A built-in door never takes the gate or garage door default, only a reach from its own row.
    // With neither it has none, whatever its kind.
    if (is_built_in_door(record.door_id) && !record.reach) return std::optional<float>{};
    const std::optional<float> own =
        record.reach ? std::optional<float>(record.reach->open_within) : std::nullopt;
    switch (static_cast<GameDoorKind>(kind)) {
        case GameDoorKind::Door:
            return own;
        case GameDoorKind::Gate:
            return std::optional<float>(own.value_or(kGateReach));
        case GameDoorKind::GarageDoor:
            return std::optional<float>(own.value_or(kGarageDoorReach));
    }
    // A kind outside the three has no reach, even when its record gives one.
    return std::optional<float>{};
}

}  // namespace

DoorsTable& doors_table() {
    // Allocated once and never freed, so no destructor runs at exit while another thread may still
    // hold the table or its mutex.
    static auto* table = new DoorsTable();
    return *table;
}

OnceCell<uint64_t>& doors_image_base() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

std::span<const std::pair<uint32_t, uint64_t>> built_in_doors() {
    return kBuiltInDoors;
}

bool is_built_in_door(uint64_t door) {
    // The id alone decides; the place key paired with it is not compared.
    return std::any_of(kBuiltInDoors.begin(), kBuiltInDoors.end(),
                       [door](const auto& built_in) { return built_in.second == door; });
}

Result<DoorRecord> parse_door_row(std::string_view line) {
    return parse_fields(split(line, '\t'));
}

Result<std::vector<DoorRecord>> parse_doors_text(std::string_view text) {
    std::vector<DoorRecord> records;
    // Rows are kept in file order and repeated ids are not merged. The failure of a row is passed
    // back as the reader's, and the records gathered before it are then dropped.
    Status read = read_table_rows(text, kRules, [&](std::string_view line) -> Status {
        auto record = parse_door_row(line);
        if (!record) return fail(record.error());
        records.push_back(*record);
        return {};
    });
    if (!read) return fail(read.error());
    return records;
}

Status check_door_reach(float open_within, float shut_beyond) {
    // Written as what must hold, so NaN fails every comparison and is refused. With the limit of
    // 60, 3 and 5 pass, 5 and 5 fail because the two must differ, and 50 and 61 fail on the limit.
    if (open_within > 0 && open_within < shut_beyond && shut_beyond <= kLongestReach) return {};
    return failf(
        "a door opens within more than 0 m and shuts beyond that, at most {} m: not {} and {}",
        format_plain_float(kLongestReach), format_plain_float(open_within),
        format_plain_float(shut_beyond));
}

Status check_door_ratio(float ratio) {
    // The sign is free, so -1 and 0.5 pass while 1.5 fails; -0 compares equal to 0 and is refused
    // as well.
    if (ratio != 0 && std::isfinite(ratio) && std::fabs(ratio) <= 1) return {};
    return failf("a door opens to a ratio from -1 to 1 other than 0 (shut): not {}",
                 format_plain_float(ratio));
}

Result<std::string> load_doors(const std::string& tables_folder, uint64_t image_base) {
    // Set before the table is read, so a refused doors.tsv still leaves the base in place and
    // `find_place_doors` then finds no doors instead of failing.
    doors_image_base().set(image_base);
    auto loaded = load_optional_table(join_path(tables_folder, kFileName), TableText::Utf8,
                                      kFileName, parse_doors_text);
    if (!loaded) return fail(loaded.error());
    std::vector<DoorRecord> records = std::move(*loaded);
    for (const auto& [place, door] : kBuiltInDoors) {
        // A row replaces a built-in door by naming its id, even under another place key. Two rows
        // of which one names a built-in id give 2 + 4 = 6 doors.
        const bool named = std::any_of(records.begin(), records.end(),
                                       [door](const DoorRecord& r) { return r.door_id == door; });
        // Built-in doors are added without a position, so `find_place_doors` does not return them.
        if (!named) records.push_back(DoorRecord{place, door, std::nullopt, std::nullopt, 1});
    }
    // Taken before the move below empties the vector.
    const size_t count = records.size();
    {
        DoorsTable& table = doors_table();
        std::unique_lock lock(table.mutex);
        table.records = std::move(records);
    }
    return fmt::format("{} doors", count);
}

Result<std::vector<DoorSpot>> find_place_doors(uint32_t place) {
    std::vector<DoorRecord> records;
    {
        DoorsTable& table = doors_table();
        std::shared_lock lock(table.mutex);
        for (const DoorRecord& record : table.records) {
            // The position test here is what makes the unchecked `*record.position` further down
            // valid.
            if (record.place_key == place && record.position) records.push_back(record);
        }
    }
    // Comes before the base is asked for, so a place without positioned doors gets an empty list
    // even when nothing is loaded, and game memory is not touched.
    if (records.empty()) return std::vector<DoorSpot>{};
    const uint64_t* base = doors_image_base().get();
    if (base == nullptr) return fail("the doors are not loaded");
    auto map = read_game_door_table(*base);
    if (!map) return fail(map.error());
    std::vector<DoorSpot> spots;
    spots.reserve(records.size());
    for (const DoorRecord& record : records) {
        auto reach = resolve_door_reach(record, *map);
        // One unreadable door fails the whole place; no partial list is returned.
        if (!reach) return fail(reach.error());
        spots.push_back(DoorSpot{*record.position, *reach});
    }
    return spots;
}

OwnerDoorsState& owner_doors_state() {
    static auto* state = new OwnerDoorsState();
    return *state;
}

void invalidate_doors() {
    OwnerDoorsState& state = owner_doors_state();
    std::lock_guard lock(state.mutex);
    state.next_due.reset();
}

}  // namespace marrowick
