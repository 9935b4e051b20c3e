/*
 * Reads the parking table text into a list of spaces, publishes it behind a reader-writer lock,
 * and answers geometric questions about bays. Control runs from the loader through the table
 * parser to the row parser, which hands each flag word to the token parser. The new list is built
 * completely before it is swapped in, so a failed load leaves the previous one in place. The tick
 * state's maps are keyed by list index, so a successful load clears them after the swap. The
 * geometry functions take all their input as arguments and need no lock themselves.
 */
#include "parking/parking_table.hpp"

#include <bit>
#include <cmath>
#include <mutex>

#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/numbers.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"
#include "lib/vector3.hpp"
#include "parking/parking_tick_state.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kHeader = "# marrowick parking 1";
constexpr std::string_view kFileName = "parking.tsv";
constexpr TableRules kRules{TableHeader{kHeader}};
constexpr float kSmallestBay = 1.0f;
constexpr float kLargestBay = 30.0f;

// The limits come from the same constants that the check uses, so the message follows when they
// change.
std::string flag_message(std::string_view word) {
    return fmt::format(
        "`{}` is not a spot's flag (`clear`, `bay=<width>x<length>@<heading>`, sizes from {} to "
        "{} m)",
        word, kSmallestBay, kLargestBay);
}

// Both limits are allowed, and an empty value (text that did not parse) fails. A true answer
// therefore also means the optional may be dereferenced.
bool is_bay_size(std::optional<float> value) {
    return value && *value >= kSmallestBay && *value <= kLargestBay;
}

// "<width>x<length>@<heading>".
bool parse_bay_sizes(std::string_view text, ParkingSpace& space) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos) return false;
    const std::string_view sizes = text.substr(0, at);
    const size_t by = sizes.find('x');
    if (by == std::string_view::npos) return false;
    auto width = parse_finite_float(sizes.substr(0, by));
    auto length = parse_finite_float(sizes.substr(by + 1));
    auto heading = parse_finite_float(text.substr(at + 1));
    if (!is_bay_size(width) || !is_bay_size(length) || !heading || !std::isfinite(*heading)) {
        return false;
    }
    space.width = *width;
    space.length = *length;
    space.heading_degrees = *heading;
    return true;
}

// In the total order of floats (a NaN above every number).
bool is_nearer(float a, float b) {
    auto key = [](float value) {
        const auto bits = std::bit_cast<int32_t>(value);
        // For a negative value the shift yields 0x7fffffff, which flips all bits but the sign, so
        // that larger magnitudes sort lower: -2 becomes 0xbfffffff and -1 becomes 0xc07fffff.
        // Values with a clear sign bit stay as they are. Equal keys give false, which lets the
        // earlier space win a tie.
        return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
    };
    return key(a) < key(b);
}

}  // namespace

// Created on first use and not freed, so the reference stays valid even while other statics are
// destroyed at exit. It is returned unlocked: the caller must take the lock before touching the
// list.
ParkingSpaces& parking_spaces() {
    static auto* spaces = new ParkingSpaces();
    return *spaces;
}

std::vector<ParkingSpace> snapshot_parking_spaces() {
    ParkingSpaces& spaces = parking_spaces();
    std::shared_lock lock(spaces.lock);
    // The copy is made before the lock is released, because the return value is built before the
    // locals are destroyed.
    return spaces.list;
}

Status parse_bay_token(std::string_view word, ParkingSpace& space) {
    if (word == "-") return {};
    if (word == "clear") {
        space.clear = true;
        return {};
    }
    // A malformed bay word falls through to the same failure as an unknown word.
    if (word.starts_with("bay=") && parse_bay_sizes(word.substr(4), space)) return {};
    return fail(flag_message(word));
}

Result<ParkingSpace> parse_parking_row(std::string_view line) {
    const std::vector<std::string_view> columns = split(line, '\t');
    ParkingSpace space;
    // The flags column is optional: a row of four or five columns counts as "-", which keeps the
    // default size and heading. The fifth column is not read.
    const std::string_view flags = columns.size() >= 6 ? columns[5] : std::string_view("-");
    // Flags are parsed before the position, so a row wrong in both reports its flag. When two
    // words set the bay, the later one wins.
    for (std::string_view word : split_words(flags)) {
        if (Status parsed = parse_bay_token(word, space); !parsed) return fail(parsed.error());
    }
    std::optional<uint32_t> place;
    std::optional<float> x, y, z;
    if (columns.size() >= 4) {
        place = parse_hex<uint32_t>(columns[0]);
        x = parse_finite_float(columns[1]);
        y = parse_finite_float(columns[2]);
        z = parse_finite_float(columns[3]);
    }
    // The optionals stay empty when the row has fewer than four columns, so this one test covers
    // both a short row and an unreadable number.
    if (!place || !x || !y || !z) return fail("not a place key and x, y, z");
    space.place = *place;
    space.x = *x;
    space.y = *y;
    space.z = *z;
    return space;
}

Result<std::vector<ParkingSpace>> parse_parking_table(std::string_view text) {
    std::vector<ParkingSpace> spaces;
    Status read = read_table_rows(text, kRules, [&](std::string_view line) -> Status {
        auto space = parse_parking_row(line);
        if (!space) return fail(space.error());
        spaces.push_back(*space);
        return {};
    });
    if (!read) return failf("{}: {}", kFileName, read.error());
    return spaces;
}

Result<std::string> load_parking_table(const std::string& tables_folder, uint64_t image_base) {
    parking_game_image().set(image_base);
    const std::string path = join_path(tables_folder, kFileName);
    // The parse names the file itself; text that is not UTF-8 names its path.
    auto list =
        load_optional_table(path, TableText::Bytes, std::nullopt,
                            [&](std::string_view text) -> Result<std::vector<ParkingSpace>> {
                                if (!is_valid_utf8(text))
                                    return failf("{}: {}", path, "not UTF-8 text");
                                return parse_parking_table(text);
                            });
    if (!list) return fail(list.error());
    // Taken before the move below, which gives the rows away.
    const size_t count = list->size();
    {
        ParkingSpaces& spaces = parking_spaces();
        std::unique_lock lock(spaces.lock);
        spaces.list = std::move(*list);
    }
    // The tick builds its maps again against the new list.
    ParkingTickState& state = parking_tick_state();
    std::lock_guard lock(state.mutex);
    state.watches.clear();
    state.clearings.clear();
    return fmt::format("{} spots", count);
}

// Turns the offset from the centre into the bay's own axes; forward is (-sin, cos), so heading 0
// points along +y. A 3 x 6 bay at 90 degrees holds a point 2.5 m away in x, since that now counts
// along the length (limit 3); at heading 0 it would exceed the 1.5 m half width. Points on the
// edge are inside.
bool is_point_in_bay(const ParkingSpace& space, float x, float y, float z) {
    const float r = space.heading_degrees * kDegreesToRadians;
    const float s = std::sin(r);
    const float c = std::cos(r);
    const float dx = x - space.x;
    const float dy = y - space.y;
    return std::fabs(c * dy - s * dx) <= space.length * 0.5f &&
           std::fabs(c * dx + s * dy) <= space.width * 0.5f && std::fabs(z - space.z) <= 2.0f;
}

std::array<Vector3, 4> spot_outline(float width, float length, float heading_degrees,
                                    Vector3 centre) {
    const float theta = heading_degrees * kDegreesToRadians;
    const float s = std::sin(theta);
    const float k = std::cos(theta);
    const float u = width / 2;
    const float v = length / 2;
    const std::array<std::array<float, 2>, 4> local{{{u, v}, {-u, v}, {-u, -v}, {u, -v}}};
    std::array<Vector3, 4> corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto [a, b] = local[i];
        // The same rotation as the bay test, run from local to world. For width 4, length 6,
        // heading 90 and centre (10, 20), the corner (2, 3) lands at (7, 22). All corners keep the
        // centre's height.
        corners[i] = {centre.x + a * k - b * s, centre.y + a * s + b * k, centre.z};
    }
    return corners;
}

float planar_distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx;
    const float dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

// Bays of one place may overlap, so the whole list is searched instead of stopping at the first
// hit. The index is only meaningful for the list passed in.
std::optional<size_t> find_space_at(const std::vector<ParkingSpace>& spaces, uint32_t place,
                                    float x, float y, float z) {
    std::optional<size_t> best;
    float best_distance = 0;
    for (size_t index = 0; index < spaces.size(); ++index) {
        const ParkingSpace& space = spaces[index];
        if (space.place != place || !is_point_in_bay(space, x, y, z)) continue;
        const float distance = planar_distance(space.x, space.y, x, y);
        if (!best || is_nearer(distance, best_distance)) {
            best = index;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace marrowick
