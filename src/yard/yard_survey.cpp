/*
 * Parses the survey text into a YardSurvey, turns a pair of whole offsets into a target pose and a
 * move file, and judges whether a target keeps its distance from everything around it. Reading a
 * move back relies on writing it: the file's offsets are formatted again with the current survey,
 * and the result must equal the file byte for byte. Any change to the formatting or to the
 * arithmetic of the target therefore invalidates moves already saved. Saving reads the file first
 * and refuses when it no longer holds what the caller expects.
 */
#include "yard/yard_survey.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "lib/files.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "lots/lot_geometry.hpp"

namespace marrowick {
namespace {

using Fields = std::vector<std::string_view>;

constexpr float kLeastCorridorWidth = 0.5f;
constexpr float kLeastCorridorLength = 0.1f;
constexpr float kLeastNeighbourDistance = 0.5f;
constexpr float kMostPadHeightDifference = 0.05f;
constexpr float kLeastRadius = 0.05f;
constexpr float kMostRadius = 3.0f;
constexpr float kPieceGap = 0.1f;
constexpr float kLeastDoorReach = 2.0f;
constexpr float kBayMargin = 0.5f;

// A whole decimal number with an optional minus sign, nothing around it.
std::optional<int64_t> parse_signed_decimal(std::string_view text) {
    // from_chars takes a minus but no plus, and reports a number beyond 64 bits as an error, so
    // "-12" gives -12 while "+5" and "12x" give none.
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A line that counts: neither a comment nor blank.
bool is_meaningful(std::string_view line) {
    // The '#' marks a comment in the first column only; an indented one makes a line that the row
    // checks then refuse.
    return !line.starts_with('#') && !trim(line).empty();
}

bool is_row(const Fields& fields, std::string_view name, size_t count) {
    return fields.size() == count && fields[0] == name;
}

// The row must hold at least first + N fields, so callers check the count with is_row beforehand:
// a "static" row has 8, and the pose takes fields 3 to 7.
template <size_t N>
std::span<const std::string_view, N> fields_from(const Fields& fields, size_t first) {
    return std::span<const std::string_view>(fields).subspan(first).first<N>();
}

// The meaningful lines after the header, one at a time.
class SurveyLines {
public:
    // The lines and the fields split from them are views, so the text must outlive this object and
    // its rows.
    explicit SurveyLines(std::string_view text) : lines_(split_lines(text)) {}
    bool header_is(std::string_view header) const {
        return !lines_.empty() && lines_.front() == header;
    }
    std::optional<Fields> next() {
        while (++at_ < lines_.size()) {
            if (is_meaningful(lines_[at_])) return split(lines_[at_], '\t');
        }
        return std::nullopt;
    }

private:
    std::vector<std::string_view> lines_;
    size_t at_ = 0;
};

Result<YardPath> parse_path(const Fields& fields) {
    std::array<float, 5> numbers{};
    // Field 0 is the row's name, so number k comes from field k + 1; the caller has already made
    // sure of six fields.
    for (size_t k = 0; k < numbers.size(); ++k) {
        auto value = parse_measurement(fields[k + 1]);
        if (!value) return fail(value.error());
        numbers[k] = *value;
    }
    const YardPath path{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
    // A width or length equal to its limit passes. A path whose ends coincide is refused here, so
    // a parsed survey has no path without a direction.
    if (path.width < kLeastCorridorWidth || ground_distance(path.start_x, path.start_y, path.end_x,
                                                            path.end_y) < kLeastCorridorLength) {
        return fail("invalid access corridor");
    }
    return path;
}

// The neighbour's distance is measured on the ground, so a piece straight above or below the
// source does not count as a separate one. The landing point may differ from the source in height
// by 0.05 at most.
bool is_complete(const YardSurvey& survey) {
    return survey.listing != 0 && survey.model != 0 && !survey.paths.empty() &&
           ground_distance(survey.neighbour.x, survey.neighbour.y, survey.source.x,
                           survey.source.y) >= kLeastNeighbourDistance &&
           std::fabs(survey.landing.z - survey.source.z) <= kMostPadHeightDifference;
}

// Whether the point is farther than the limit from every path, door point and parking space.
bool stands_clear(const YardSurvey& survey, float x, float y, float radius,
                  std::span<const ParkingSpace> spaces, std::span<const DoorSpot> doors) {
    for (const YardPath& path : survey.paths) {
        // The width counts in full on each side of the segment: with width 1 and radius 0.5 the
        // point must be more than 1.5 away, and exactly 1.5 is refused.
        if (!(distance_to_path(path, x, y) > path.width + radius)) return false;
    }
    for (const DoorSpot& door : doors) {
        // A door without a reach counts as 2, one of 1.2 is raised to 2, and one of 3 stays at 3.
        const float reach = std::max(door.reach.value_or(kLeastDoorReach), kLeastDoorReach);
        if (!(ground_distance(x, y, door.position.x, door.position.y) > reach + radius)) {
            return false;
        }
    }
    for (const ParkingSpace& space : spaces) {
        // The bay is treated as the circle around its corners, so its heading does not matter. A
        // bay of 2.5 by 6 has a diagonal of 6.5; with radius 0.5 the point must be more than 3.25
        // + 0.5 + 0.5 = 4.25 from its centre.
        const float half_diagonal = std::hypot(space.width, space.length) / 2;
        if (!(ground_distance(x, y, space.x, space.y) > half_diagonal + kBayMargin + radius)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<YardSurvey> parse_yard_survey(std::string_view text) {
    SurveyLines lines(text);
    if (!lines.header_is(kYardSurveyHeader)) return fail("unknown yard survey");
    YardSurvey survey;

    // The rows come in a fixed order: static, neighbour, pad, then the paths. A second static or
    // neighbour row after the pad fails as something other than a path.
    std::optional<Fields> row = lines.next();
    if (!row) return fail("missing source");
    if (!is_row(*row, "static", 8)) return fail("expected one surveyed static furniture source");
    const std::optional<uint32_t> listing = parse_hex<uint32_t>((*row)[1]);
    if (!listing) return fail("invalid listing");
    const std::optional<uint64_t> model = parse_hex<uint64_t>((*row)[2]);
    if (!model) return fail("invalid model");
    auto source = parse_pose_fields(fields_from<5>(*row, 3));
    if (!source) return fail(source.error());
    survey.listing = *listing;
    survey.model = *model;
    survey.source = *source;

    row = lines.next();
    if (!row || !is_row(*row, "neighbour", 6)) return fail("missing same-model neighbour");
    auto neighbour = parse_pose_fields(fields_from<5>(*row, 1));
    if (!neighbour) return fail(neighbour.error());
    survey.neighbour = *neighbour;

    row = lines.next();
    if (!row || !is_row(*row, "pad", 4)) return fail("missing approved landing area");
    auto landing = parse_point_fields(fields_from<3>(*row, 1));
    if (!landing) return fail(landing.error());
    survey.landing = *landing;

    while ((row = lines.next())) {
        if (!is_row(*row, "path", 6)) return fail("expected a protected path");
        auto path = parse_path(*row);
        if (!path) return fail(path.error());
        survey.paths.push_back(*path);
    }
    if (!is_complete(survey)) return fail("incomplete or ambiguous survey");
    return survey;
}

YardPose yard_target_pose(const YardSurvey& survey, int64_t x_offset, int64_t y_offset) {
    // An offset of 15 adds about 1.5 to the landing coordinate. Scaling first and adding
    // afterwards fixes the rounding, on which the comparison in read_yard_move depends.
    const float x_scaled = static_cast<float>(x_offset) * 0.1f;
    const float y_scaled = static_cast<float>(y_offset) * 0.1f;
    return YardPose{x_scaled + survey.landing.x, y_scaled + survey.landing.y, survey.landing.z,
                    survey.source.heading, survey.source.tint};
}

std::string format_yard_move(const YardSurvey& survey, int64_t x_offset, int64_t y_offset) {
    std::string text = fmt::format("{}\n{} {}\n{:08x}\t{:016x}\n", kYardMoveHeader, x_offset,
                                   y_offset, survey.listing, survey.model);
    text += format_pose_line(survey.source);
    text += format_pose_line(survey.neighbour);
    text += format_pose_line(yard_target_pose(survey, x_offset, y_offset));
    for (const YardPath& path : survey.paths) {
        text += fmt::format("{}\t{}\t{}\t{}\t{}\n", format_measurement(path.start_x),
                            format_measurement(path.start_y), format_measurement(path.end_x),
                            format_measurement(path.end_y), format_measurement(path.width));
    }
    return text;
}

Result<std::optional<YardMove>> read_yard_move(const YardSurvey& survey, const std::string& path) {
    auto text = read_text_file_if_present(path, FileKind::StateFile);
    if (!text) return fail(text.error());
    // A missing file is a success that holds no move, unlike a file that fails to read.
    if (!*text) return std::optional<YardMove>();
    constexpr const char* kDamaged = "yard record damaged or survey changed";
    const std::vector<std::string_view> lines = split_at_line_feeds(**text);
    if (lines.size() < 2) return fail(kDamaged);
    // The second line's first two pieces between white space.
    std::vector<std::string_view> pieces;
    std::string_view rest = lines[1];
    while (!rest.empty()) {
        const size_t start = rest.find_first_not_of(" \t\v\f\r");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        // Without a further blank the search gives npos, and the minimum makes the piece run to
        // the end of the line.
        const size_t stop = std::min(rest.find_first_of(" \t\v\f\r"), rest.size());
        pieces.push_back(rest.substr(0, stop));
        rest.remove_prefix(stop);
    }
    if (pieces.size() < 2) return fail(kDamaged);
    const std::optional<int64_t> x_offset = parse_signed_decimal(pieces[0]);
    const std::optional<int64_t> y_offset = parse_signed_decimal(pieces[1]);
    if (!x_offset || !y_offset) return fail(kDamaged);
    // This catches whatever the looser split above lets through: a third piece, two blanks between
    // the offsets, or "007", which would be written again as "7". It also catches a survey whose
    // poses, paths, listing or model have changed.
    if (format_yard_move(survey, *x_offset, *y_offset) != **text) return fail(kDamaged);
    return std::optional<YardMove>(YardMove{*x_offset, *y_offset});
}

Status write_yard_move(const YardSurvey& survey, const std::string& path,
                       const std::optional<YardMove>& expected, int64_t x_offset,
                       int64_t y_offset) {
    // Two games on one profile: the compare and the write under the lock beside the file, so
    // that the one temporary of its fixed name never has two writers.
    auto lock = lock_state_file(path);
    if (!lock) return fail(lock.error());
    auto on_disk = read_yard_move(survey, path);
    // A damaged file, or one saved against another survey, stops the write here and is not
    // replaced.
    if (!on_disk) return fail(on_disk.error());
    // Two empty values are equal, so a first save passes when there is still no file, and fails if
    // one has appeared meanwhile.
    if (*on_disk != expected) {
        return failf("{} changed on disk since it was read: not overwritten",
                     std::filesystem::path(path).filename().string());
    }
    const std::string text = format_yard_move(survey, x_offset, y_offset);
    return write_file_through(path, text, fixed_temporary_path_for(path));
}

float distance_to_path(const YardPath& path, float x, float y) {
    const float dx = path.end_x - path.start_x;
    const float dy = path.end_y - path.start_y;
    const float length_squared = dx * dx + dy * dy;
    float t = length_squared > 0
                  ? ((x - path.start_x) * dx + (y - path.start_y) * dy) / length_squared
                  : 0.0f;
    // For a path from (0, 0) to (10, 0) and the point (12, 3), t is 1.2 and becomes 1, so the
    // distance is taken to the end point: about 3.6.
    t = std::clamp(t, 0.0f, 1.0f);
    return ground_distance(x, y, path.start_x + t * dx, path.start_y + t * dy);
}

std::optional<std::string> check_yard_clearance(const YardSurvey& survey, const LotEntries& lot,
                                                const Vector3& target,
                                                std::span<const ParkingSpace> spaces, float radius,
                                                std::span<const DoorSpot> doors) {
    constexpr const char* kOverlapping = "overlapping or ambiguous pieces";
    constexpr const char* kOutside = "footprint outside the surveyed lot";
    constexpr const char* kKeepClear = "keep doors, paths and parking clear";
    // The negated form also refuses a NaN radius, here and in the distance tests below.
    if (!(radius >= kLeastRadius && radius <= kMostRadius)) return std::string(kOverlapping);
    // Two circles of the same radius with a gap between them: radius 0.5 gives 1.1 from centre to
    // centre.
    const float apart = 2 * radius + kPieceGap;
    const YardPose& source = survey.source;
    const YardPose& neighbour = survey.neighbour;
    // The target must also clear the source's own place, so a move shorter than this distance is
    // refused.
    if (!(ground_distance(target.x, target.y, source.x, source.y) > apart) ||
        !(ground_distance(target.x, target.y, neighbour.x, neighbour.y) > apart)) {
        return std::string(kOverlapping);
    }
    // The neighbour is tested with the gap alone, without the radius, and a failure is reported as
    // overlapping, not as outside the lot.
    if (!point_in_lot(lot, neighbour.point(), kPieceGap)) return std::string(kOverlapping);
    if (!point_in_lot(lot, source.point(), radius + kPieceGap)) return std::string(kOutside);
    // The source is judged before the target, so when both fail, the reason returned is the
    // source's.
    if (!stands_clear(survey, source.x, source.y, radius, spaces, doors)) {
        return std::string(kKeepClear);
    }
    if (!point_in_lot(lot, target, radius + kPieceGap)) return std::string(kOutside);
    if (!stands_clear(survey, target.x, target.y, radius, spaces, doors)) {
        return std::string(kKeepClear);
    }
    return std::nullopt;
}

}  // namespace marrowick
