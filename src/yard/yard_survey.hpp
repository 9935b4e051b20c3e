// The yard survey (yard.tsv, read once from the tables folder): the one piece of a surveyed
// home's static outdoor furniture that may be moved, the same-model piece beside it, the
// approved landing area and the protected paths; the saved move (marrowick-yard.tsv in the save
// folder), whose text repeats the whole survey so that a move made against another survey is
// never replayed; and the clearance check of a move's target.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doors/doors_table.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "lots/lots_table.hpp"
#include "parking/parking_table.hpp"
#include "yard/yard_pose.hpp"

namespace marrowick {

inline constexpr std::string_view kYardSurveyHeader = "# marrowick yard 1";
inline constexpr std::string_view kYardMoveHeader = "# marrowick yard move 1";
inline constexpr std::string_view kYardSurveyFile = "yard.tsv";
inline constexpr std::string_view kYardMoveFile = "marrowick-yard.tsv";

// A protected path on the ground plane, kept clear by its width on either side of the segment.
struct YardPath {
    float start_x = 0;
    float start_y = 0;
    float end_x = 0;
    float end_y = 0;
    float width = 0;
    bool operator==(const YardPath&) const = default;
};

struct YardSurvey {
    std::vector<YardPath> paths;  // at least one, in file order
    uint64_t model = 0;
    uint32_t listing = 0;  // the surveyed home's key
    YardPose source;       // the piece that may be moved
    YardPose neighbour;    // the piece of the same model beside it, which stays
    Vector3 landing;       // the pad row
    bool operator==(const YardSurvey&) const = default;
};

// A saved move: tenths of a metre from the landing point.
struct YardMove {
    int64_t x_offset = 0;
    int64_t y_offset = 0;
    bool operator==(const YardMove&) const = default;
};

// The whole text of yard.tsv, or the first failure ("unknown yard survey", "missing source",
// ..., "incomplete or ambiguous survey").
Result<YardSurvey> parse_yard_survey(std::string_view text);

// Where a move puts the piece: each offset as a float times 0.1 plus the landing point's
// coordinate, the landing point's height, the source's heading and tint, in single precision in
// that order (so that the saved text is reproduced exactly).
YardPose yard_target_pose(const YardSurvey& survey, int64_t x_offset, int64_t y_offset);

// The whole text of marrowick-yard.tsv for the move; every line ends with LF.
std::string format_yard_move(const YardSurvey& survey, int64_t x_offset, int64_t y_offset);

// No move when the file is missing; the move when the file is exactly what `format_yard_move`
// writes for the survey and the offsets of its second line; else "yard record damaged or survey
// changed", or the failure of reading it.
Result<std::optional<YardMove>> read_yard_move(const YardSurvey& survey, const std::string& path);

// Replaces the file when it still holds `expected` (the move last read from it, none for no
// file), under the lock of marrowick-yard.lock beside it held from the read to the rename: a
// lock held elsewhere is "marrowick-yard.tsv is being written by another game", another move or
// no file "marrowick-yard.tsv changed on disk since it was read: not overwritten", a file that
// does not read the reader's failure. The write goes through marrowick-yard.tmp beside it
// (created or truncated, flushed, one rename, no backup); its failure is the system's text and
// leaves the temporary behind.
Status write_yard_move(const YardSurvey& survey, const std::string& path,
                       const std::optional<YardMove>& expected, int64_t x_offset, int64_t y_offset);

// Accepted (none) or the reason: whether a piece within a circle of the radius may stand at
// the target, and the source still stands clear, of the protected paths, the door points and
// every parking space ("overlapping or ambiguous pieces", "footprint outside the surveyed lot",
// "keep doors, paths and parking clear").
std::optional<std::string> check_yard_clearance(const YardSurvey& survey, const LotEntries& lot,
                                                const Vector3& target,
                                                std::span<const ParkingSpace> spaces, float radius,
                                                std::span<const DoorSpot> doors);

// The ground-plane distance from a point to a path's segment (the projection clamped to its
// ends).
float distance_to_path(const YardPath& path, float x, float y);

}  // namespace marrowick
