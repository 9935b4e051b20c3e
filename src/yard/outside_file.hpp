// The outside edits: single objects that the game itself places outdoors on an owned home's
// lot, each hidden, or moved (hidden, with a copy standing at a destination); kept in
// marrowick-outside.tsv in the save folder, one row per edited object. Its row parser and
// formatter, the whole-file reader, and the writer that reads the file again and compares it
// with what it last read or wrote before it replaces it through marrowick-outside.tmp.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "yard/yard_pose.hpp"

namespace marrowick {

inline constexpr std::string_view kOutsideHeader = "# marrowick outside 1";
inline constexpr std::string_view kOutsideFile = "marrowick-outside.tsv";

// Where a move's copy stands; its tint is the site's.
struct OutsideDestination {
    float x = 0;
    float y = 0;
    float z = 0;
    float heading = 0;
    bool operator==(const OutsideDestination&) const = default;
};

struct OutsideEdit {
    uint32_t key = 0;       // the place on whose lot the object stands; never 0
    uint64_t model = 0;     // never 0
    YardPose site;          // where the game's object stood when the edit was made
    Vector3 ray_point;      // where the pointer's ray met the object
    Vector3 ray_direction;  // of length 1 within 0.001
    // A move's destination; none for a hide.
    std::optional<OutsideDestination> destination;

    bool is_move() const { return destination.has_value(); }
    // The destination's point and heading with the site's tint (a move only).
    YardPose destination_pose() const;
    // Equal: the same object, kind, ray and destination.
    bool operator==(const OutsideEdit&) const = default;
};

// The same object: the key, the model and the five site values equal.
bool is_same_outside_object(const OutsideEdit& a, const OutsideEdit& b);
// The same model, the sites within 0.2 m of each other on each axis.
bool are_outside_edits_overlapping(const OutsideEdit& a, const OutsideEdit& b);

// One row without its terminator: 13 fields a hide, 17 a move; the first failure in the order
// "incomplete outside record", "invalid listing", "invalid model", the pose's, "invalid
// measurement", "invalid outside identity or ray", "invalid outdoor destination".
Result<OutsideEdit> parse_outside_row(std::string_view line);
std::string format_outside_row(const OutsideEdit& edit);

// The edits of the file in its order; an empty list for a missing file; "unknown outside
// record", a row's failure, "overlapping outside records", or the read's failure.
Result<std::vector<OutsideEdit>> parse_outside_edits(const std::string& path);

// The file's whole text for the edits.
std::string format_outside_edits(const std::vector<OutsideEdit>& edits);

// Replaces the file with `edits` when it still holds `expected` ("outside edits changed on disk,
// reload before editing" otherwise, or the reader's failure as it is), through
// marrowick-outside.tmp by one rename, without a backup ("cannot save outside edits: {}").
Status save_outside_edits(const std::string& path, const std::vector<OutsideEdit>& expected,
                          const std::vector<OutsideEdit>& edits);

}  // namespace marrowick
