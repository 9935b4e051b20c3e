/*
 * Turns outside edits into tab-separated rows and back, and replaces the saved file as a whole.
 * Writing and reading share one field order, so a change to either must be made in both. Reading
 * stops at the first bad or overlapping row and returns an error instead of a partial list. Saving
 * reads the file again under a lock and goes ahead only if it still holds what the caller expects.
 */
#include "yard/outside_file.hpp"

#include <cmath>
#include <span>

#include <fmt/format.h>

#include "lib/files.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"

namespace marrowick {
namespace {

// A hide has key, model, five pose fields, three for the ray's point and three for its direction:
// 2 + 5 + 3 + 3 = 13. A move adds a point and a heading, making 17.
constexpr size_t kHideFields = 13;
constexpr size_t kMoveFields = 17;
constexpr float kMostDirectionError = 0.001f;
constexpr float kOverlap = 0.2f;

// Nothing here checks the range, so the caller must already know that first + N fields exist.
template <size_t N>
std::span<const std::string_view, N> fields_at(const std::vector<std::string_view>& fields,
                                               size_t first) {
    return std::span<const std::string_view>(fields).subspan(first).first<N>();
}

// Each number brings its own leading tab, so the text can be appended straight after an earlier
// field.
std::string format_point(const Vector3& point) {
    return fmt::format("\t{}\t{}\t{}", format_measurement(point.x), format_measurement(point.y),
                       format_measurement(point.z));
}

}  // namespace

// The tint comes from the site because a destination carries none.
YardPose OutsideEdit::destination_pose() const {
    const OutsideDestination to = destination.value_or(OutsideDestination{});
    return YardPose{to.x, to.y, to.z, to.heading, site.tint};
}

// Ray and destination are left out, so a hide and a move of one object count as the same object.
// The site must be exactly equal.
bool is_same_outside_object(const OutsideEdit& a, const OutsideEdit& b) {
    return a.key == b.key && a.model == b.model && a.site == b.site;
}

bool are_outside_edits_overlapping(const OutsideEdit& a, const OutsideEdit& b) {
    return a.model == b.model && std::fabs(a.site.x - b.site.x) <= kOverlap &&
           std::fabs(a.site.y - b.site.y) <= kOverlap && std::fabs(a.site.z - b.site.z) <= kOverlap;
}

Result<OutsideEdit> parse_outside_row(std::string_view line) {
    const std::vector<std::string_view> fields = split(line, '\t');
    // This guards the fixed indexes 0 to 12 below; rows of 14 to 16 fields, or more than 17, are
    // refused after the shared fields are read.
    if (fields.size() < kHideFields) return fail("incomplete outside record");
    OutsideEdit edit;
    const std::optional<uint32_t> key = parse_hex<uint32_t>(fields[0]);
    if (!key) return fail("invalid listing");
    const std::optional<uint64_t> model = parse_hex<uint64_t>(fields[1]);
    if (!model) return fail("invalid model");
    auto site = parse_pose_fields(fields_at<5>(fields, 2));
    if (!site) return fail(site.error());
    auto ray_point = parse_point_fields(fields_at<3>(fields, 7));
    if (!ray_point) return fail(ray_point.error());
    auto direction = parse_point_fields(fields_at<3>(fields, 10));
    if (!direction) return fail(direction.error());
    const float length = std::hypot(std::hypot(direction->x, direction->y), direction->z);
    // Written as a negated comparison so that a length that is not a number fails too. A length of
    // 1.0005 passes and 1.002 does not.
    if (*key == 0 || *model == 0 || !(std::fabs(length - 1.0f) <= kMostDirectionError)) {
        return fail("invalid outside identity or ray");
    }
    edit.key = *key;
    edit.model = *model;
    edit.site = *site;
    edit.ray_point = *ray_point;
    edit.ray_direction = *direction;
    if (fields.size() == kMoveFields) {
        auto to = parse_point_fields(fields_at<3>(fields, 13));
        if (!to) return fail(to.error());
        auto heading = parse_measurement(fields[16]);
        if (!heading) return fail(heading.error());
        edit.destination = OutsideDestination{to->x, to->y, to->z, *heading};
    } else if (fields.size() != kHideFields) {
        return fail("invalid outdoor destination");
    }
    return edit;
}

std::string format_outside_row(const OutsideEdit& edit) {
    std::string row = fmt::format("{:08x}\t{:016x}", edit.key, edit.model);
    std::string pose = format_pose_line(edit.site);
    pose.pop_back();  // its line feed
    row += '\t';
    row += pose;
    row += format_point(edit.ray_point);
    row += format_point(edit.ray_direction);
    if (edit.destination) {
        const OutsideDestination& to = *edit.destination;
        row += format_point({to.x, to.y, to.z});
        row += '\t';
        row += format_measurement(to.heading);
    }
    return row;
}

std::string format_outside_edits(const std::vector<OutsideEdit>& edits) {
    std::string text = std::string(kOutsideHeader) + "\n";
    for (const OutsideEdit& edit : edits)
        text += format_outside_row(edit) + "\n";
    return text;
}

Result<std::vector<OutsideEdit>> parse_outside_edits(const std::string& path) {
    auto text = read_text_file_if_present(path, FileKind::StateFile);
    if (!text) return fail(text.error());
    std::vector<OutsideEdit> edits;
    // A missing file is an empty list, but a file that exists without its header is an error.
    if (!*text) return edits;
    bool header = true;
    for (std::string_view line : lines_of(**text)) {
        if (header) {
            if (line != kOutsideHeader) return fail("unknown outside record");
            header = false;
            continue;
        }
        auto edit = parse_outside_row(line);
        if (!edit) return fail(edit.error());
        // Compared with every row accepted so far, so a clash is found wherever the two rows stand
        // in the file.
        for (const OutsideEdit& earlier : edits) {
            if (are_outside_edits_overlapping(earlier, *edit)) {
                return fail("overlapping outside records");
            }
        }
        edits.push_back(std::move(*edit));
    }
    if (header) return fail("unknown outside record");
    return edits;
}

Status save_outside_edits(const std::string& path, const std::vector<OutsideEdit>& expected,
                          const std::vector<OutsideEdit>& edits) {
    // Two games on one profile: the read, compare and rename under the lock beside the file.
    auto lock = lock_state_file(path);
    if (!lock) return fail(lock.error());
    // A file that cannot be parsed stops the save here and is left as it was.
    auto on_disk = parse_outside_edits(path);
    if (!on_disk) return fail(on_disk.error());
    // The comparison covers every field and the order of the rows, so expected must be the list as
    // last read or saved. For a file not yet there, that is an empty list.
    if (*on_disk != expected) return fail("outside edits changed on disk, reload before editing");
    const std::string text = format_outside_edits(edits);
    if (Status written = write_file_through(path, text, fixed_temporary_path_for(path)); !written) {
        return fail(fmt::format("cannot save outside edits: {}", written.error()));
    }
    return {};
}

}  // namespace marrowick
