// The doors table: which of the game's doors, gates and garage doors Marrowick works for an
// owner, read once at start-up from doors.tsv and completed by five built-in doors, and the
// doors of one place with their reaches.
// Threads: any thread, under the table's and the doors state's own locks; `load_doors` the
// start thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/clock.hpp"
#include "lib/once_cell.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

struct DoorReach {
    float open_within;  // metres
    float shut_beyond;  // metres
    bool operator==(const DoorReach&) const = default;
};

// One row of doors.tsv. A record with a reach has a position; its open ratio differs from 1 only
// when it has a reach.
struct DoorRecord {
    uint32_t place_key = 0;  // the property key of the home or garage
    uint64_t door_id = 0;    // the id in the game's door table, the door natives' first cell
    std::optional<Vector3> position;
    std::optional<DoorReach> reach;
    float open_ratio = 1;  // -1 to 1, never 0 (shut); the sign picks the swing

    bool operator==(const DoorRecord&) const = default;
};

// The records of doors.tsv in file order, then the built-in ones; written once at start-up.
struct DoorsTable {
    std::shared_mutex mutex;
    std::vector<DoorRecord> records;
};

DoorsTable& doors_table();

// The game image's base that `load_doors` was given; the doors count as loaded once it is set.
OnceCell<uint64_t>& doors_image_base();

// The five doors that are added unless doors.tsv names their ids: (place, door).
std::span<const std::pair<uint32_t, uint64_t>> built_in_doors();
bool is_built_in_door(uint64_t door);

// One row of doors.tsv; the failure says what is wrong with it, without its line number.
Result<DoorRecord> parse_door_row(std::string_view line);

// The records of a whole doors.tsv text, without the built-in ones.
Result<std::vector<DoorRecord>> parse_doors_text(std::string_view text);

Status check_door_reach(float open_within, float shut_beyond);
Status check_door_ratio(float ratio);

// Start-up's loader: "{} doors", or why doors.tsv was refused (the table then stays empty).
Result<std::string> load_doors(const std::string& tables_folder, uint64_t image_base);

// One door of a place: where it stands and within which distance it opens.
struct DoorSpot {
    Vector3 position;
    std::optional<float> reach;
    bool operator==(const DoorSpot&) const = default;
};

// The doors of the place that have a position, in table order.
Result<std::vector<DoorSpot>> find_place_doors(uint32_t place);

// The owner-doors pass of the doors tick: its last logged error and when it is due next.
struct OwnerDoorsState {
    std::mutex mutex;
    std::string last_error;
    DueTime next_due;
};

OwnerDoorsState& owner_doors_state();

// Makes the next doors tick run the owner-doors pass at once.
void invalidate_doors();

}  // namespace marrowick
