#include "parking/parking_table.hpp"

#include <bit>
#include <cmath>
#include <mutex>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/text.hpp"
#include "lib/vector3.hpp"
#include "parking/parking_tick_state.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kHeader = "# marrowick parking 1";
constexpr std::string_view kFileName = "parking.tsv";
constexpr float kSmallestBay = 1.0f;
constexpr float kLargestBay = 30.0f;

std::string flag_message(std::string_view word) {
    return fmt::format(
        "`{}` is not a spot's flag (`clear`, `bay=<width>x<length>@<heading>`, sizes from {} to "
        "{} m)",
        word, kSmallestBay, kLargestBay);
}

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
    auto width = parse_float(sizes.substr(0, by));
    auto length = parse_float(sizes.substr(by + 1));
    auto heading = parse_float(text.substr(at + 1));
    if (!is_bay_size(width) || !is_bay_size(length) || !heading || !std::isfinite(*heading)) {
        return false;
    }
    space.width = *width;
    space.length = *length;
    space.heading = *heading;
    return true;
}

// In the total order of floats (a NaN above every number).
bool is_nearer(float a, float b) {
    auto key = [](float value) {
        const auto bits = std::bit_cast<int32_t>(value);
        return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
    };
    return key(a) < key(b);
}

}  // namespace

ParkingSpaces& parking_spaces() {
    static auto* spaces = new ParkingSpaces();
    return *spaces;
}

std::vector<ParkingSpace> snapshot_parking_spaces() {
    ParkingSpaces& spaces = parking_spaces();
    std::shared_lock lock(spaces.lock);
    return spaces.list;
}

Status parse_bay_token(std::string_view word, ParkingSpace& space) {
    if (word == "-") return {};
    if (word == "clear") {
        space.clear = true;
        return {};
    }
    if (word.starts_with("bay=") && parse_bay_sizes(word.substr(4), space)) return {};
    return fail(flag_message(word));
}

Result<ParkingSpace> parse_parking_row(std::string_view line, size_t number) {
    const std::vector<std::string_view> columns = split(line, '\t');
    ParkingSpace space;
    const std::string_view flags = columns.size() >= 6 ? columns[5] : std::string_view("-");
    for (std::string_view word : split_words(flags)) {
        if (Status parsed = parse_bay_token(word, space); !parsed) {
            return failf("line {}: {}", number, parsed.error());
        }
    }
    std::optional<uint32_t> place;
    std::optional<float> x, y, z;
    if (columns.size() >= 4) {
        place = parse_hex<uint32_t>(columns[0]);
        x = parse_float(columns[1]);
        y = parse_float(columns[2]);
        z = parse_float(columns[3]);
    }
    if (!place || !x || !y || !z) return failf("line {}: not a place key and x, y, z", number);
    space.place = *place;
    space.x = *x;
    space.y = *y;
    space.z = *z;
    return space;
}

Result<std::vector<ParkingSpace>> parse_parking_table(std::string_view text) {
    const TextLines lines = lines_of(text);
    const TextLines::Iterator first = lines.begin();
    if (first == std::default_sentinel || *first != kHeader) {
        return failf("{}: the first line is not `{}`", kFileName, kHeader);
    }
    std::vector<ParkingSpace> spaces;
    size_t number = 0;
    for (std::string_view line : lines) {
        if (++number == 1 || trim(line).empty() || line.starts_with('#')) continue;
        auto space = parse_parking_row(line, number);
        if (!space) return failf("{}: {}", kFileName, space.error());
        spaces.push_back(*space);
    }
    return spaces;
}

Result<std::string> load_parking_table(const std::string& tables_folder, uint64_t image_base) {
    parking_game_image().set(image_base);
    const std::string path = join_path(tables_folder, kFileName);
    auto text = read_file_if_present(path, FileKind::Table);
    if (!text) return fail(name_file_in(path, text.error()));
    std::vector<ParkingSpace> list;
    if (*text) {
        if (!is_valid_utf8(**text)) return failf("{}: {}", path, "not UTF-8 text");
        auto parsed = parse_parking_table(**text);
        if (!parsed) return fail(parsed.error());
        list = std::move(*parsed);
    }
    const size_t count = list.size();
    {
        ParkingSpaces& spaces = parking_spaces();
        std::unique_lock lock(spaces.lock);
        spaces.list = std::move(list);
    }
    // The tick builds its maps again against the new list.
    ParkingTickState& state = parking_tick_state();
    std::lock_guard lock(state.mutex);
    state.watches.clear();
    state.clearings.clear();
    return fmt::format("{} spots", count);
}

bool is_point_in_bay(const ParkingSpace& space, float x, float y, float z) {
    const float r = space.heading * kDegreesToRadians;
    const float s = std::sin(r);
    const float c = std::cos(r);
    const float dx = x - space.x;
    const float dy = y - space.y;
    return std::fabs(c * dy - s * dx) <= space.length * 0.5f &&
           std::fabs(c * dx + s * dy) <= space.width * 0.5f && std::fabs(z - space.z) <= 2.0f;
}

std::array<Vector3, 4> spot_outline(float width, float length, float heading, Vector3 centre) {
    const float theta = heading * kDegreesToRadians;
    const float s = std::sin(theta);
    const float k = std::cos(theta);
    const float u = width / 2;
    const float v = length / 2;
    const std::array<std::array<float, 2>, 4> local{{{u, v}, {-u, v}, {-u, -v}, {u, -v}}};
    std::array<Vector3, 4> corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto [a, b] = local[i];
        corners[i] = {centre.x + a * k - b * s, centre.y + a * s + b * k, centre.z};
    }
    return corners;
}

float planar_distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx;
    const float dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

SpaceIndex find_space_at(const std::vector<ParkingSpace>& spaces, uint32_t place, float x, float y,
                         float z) {
    SpaceIndex best;
    float best_distance = 0;
    for (size_t index = 0; index < spaces.size(); ++index) {
        const ParkingSpace& space = spaces[index];
        if (space.place != place || !is_point_in_bay(space, x, y, z)) continue;
        const float distance = planar_distance(space.x, space.y, x, y);
        if (!best.found || is_nearer(distance, best_distance)) {
            best = {true, index};
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace marrowick
