#include "layouts/layout_file.hpp"

#include <bit>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "lib/numbers.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kHeader1 = "# marrowick layout 1";
constexpr std::string_view kHeader2 = "# marrowick layout 2";
constexpr std::string_view kEndLine = "end";
constexpr float kLargestCoordinate = 100000;  // exclusive
constexpr float kSamePieceDistance = 0.04f;
constexpr float kSameSpotDistance = 0.06f;

bool is_same_row(const LayoutRow& row, const PieceKey& key) {
    if (key.instance_id != 0) return row.key.instance_id == key.instance_id;
    return row.key.instance_id == 0 && row.key.room_point == key.room_point &&
           row.key.tag == key.tag && row.key.model == key.model &&
           distance3(row.key.position, key.position) < kSamePieceDistance;
}

std::string number(float value) {
    return format_plain_float(value);
}

std::string point(const Vector3& p) {
    return fmt::format("{}\t{}\t{}", number(p.x), number(p.y), number(p.z));
}

std::string distance_field(const std::optional<float>& value) {
    return value ? number(*value) : "0";
}

bool has_added_piece(std::span<const HomeLayout> layouts) {
    for (const HomeLayout& layout : layouts) {
        for (const LayoutRow& row : layout.rows) {
            if (row.key.instance_id != 0) return true;
        }
    }
    return false;
}

std::optional<Pose> parse_pose(std::span<const std::string_view> fields) {
    auto at = parse_layout_point(fields[0], fields[1], fields[2]);
    auto heading = parse_layout_number(fields[3]);
    if (!at || !heading) return std::nullopt;
    return Pose{*at, *heading};
}

// What the rows read so far hold, looked up without going through them all: the homes' keys,
// and for the current home its added pieces' ids and its built pieces by the cell of a grid
// that their position falls in.
class SeenRows {
public:
    // False when the home's key came before; otherwise the home's own rows start afresh.
    bool add_home(uint32_t key) {
        added_.clear();
        built_.clear();
        return homes_.insert(key).second;
    }

    // False when the id came before in this home.
    bool add_added_piece(uint64_t instance_id) { return added_.insert(instance_id).second; }

    // False when a built piece of this home counts as the same as this one (`is_same_row`);
    // otherwise the piece, at `index` of the home's rows, is kept for the later ones.
    bool add_built_piece(const std::vector<LayoutRow>& rows, const PieceKey& key, size_t index) {
        const Cell cell = cell_of(key);
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                Cell near = cell;
                near.x += dx;
                near.y += dy;
                auto found = built_.find(near);
                if (found == built_.end()) continue;
                for (size_t earlier : found->second) {
                    if (is_same_row(rows[earlier], key)) return false;
                }
            }
        }
        built_[cell].push_back(index);
        return true;
    }

private:
    // The fields that a built piece must share with another to be the same, and the cell of a
    // grid over the ground that it stands in (pieces stacked one above another share one).
    struct Cell {
        uint32_t room[3] = {};
        uint32_t tag = 0;
        uint64_t model = 0;
        int64_t x = 0;
        int64_t y = 0;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        size_t operator()(const Cell& cell) const {
            uint64_t hash = 0;
            auto mix = [&](uint64_t value) {
                // The finaliser of splitmix64 on each part: every bit reaches every other.
                hash += value + 0x9e3779b97f4a7c15;
                hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9;
                hash = (hash ^ (hash >> 27)) * 0x94d049bb133111eb;
                hash ^= hash >> 31;
            };
            for (uint32_t part : cell.room)
                mix(part);
            mix(cell.tag);
            mix(cell.model);
            mix(static_cast<uint64_t>(cell.x));
            mix(static_cast<uint64_t>(cell.y));
            return static_cast<size_t>(hash);
        }
    };

    // The room point is compared exactly; its zeros are one value whatever their sign.
    static uint32_t exact_bits(float value) {
        return value == 0 ? 0 : std::bit_cast<uint32_t>(value);
    }
    // Wider than the distance within which two pieces are one, with room for the rounding of
    // that distance in floats: two such pieces lie in the same cell or in neighbouring ones.
    static constexpr double kCellWidth = 0.05;
    static_assert(kCellWidth > kSamePieceDistance * 1.01);
    static int64_t grid_index(float value) {
        return static_cast<int64_t>(std::floor(static_cast<double>(value) / kCellWidth));
    }
    static Cell cell_of(const PieceKey& key) {
        return Cell{{exact_bits(key.room_point.x), exact_bits(key.room_point.y),
                     exact_bits(key.room_point.z)},
                    key.tag,
                    key.model,
                    grid_index(key.position.x),
                    grid_index(key.position.y)};
    }

    std::unordered_set<uint32_t> homes_;
    std::unordered_set<uint64_t> added_;
    std::unordered_map<Cell, std::vector<size_t>, CellHash> built_;
};

bool parse_home_line(std::span<const std::string_view> fields, std::vector<HomeLayout>& homes,
                     SeenRows& seen) {
    auto key = parse_hex<uint32_t>(fields[1]);
    auto receipt = parse_decimal<uint64_t>(fields[2]);
    if (!key || *key == 0 || !receipt) return false;
    if (fields[3] != "0" && fields[3] != "1") return false;
    auto gate = parse_opening_distance(fields[4]);
    auto garage = parse_opening_distance(fields[5]);
    if (!gate || !garage) return false;
    if (!seen.add_home(*key)) return false;
    HomeLayout home;
    home.key = *key;
    home.receipt_time = *receipt;
    home.access = Access{fields[3] == "1", gate->metres, garage->metres};
    homes.push_back(std::move(home));
    return true;
}

bool parse_add_line(std::span<const std::string_view> fields, HomeLayout& home, SeenRows& seen) {
    auto instance = parse_decimal<uint64_t>(fields[1]);
    auto room = parse_layout_point(fields[2], fields[3], fields[4]);
    auto model = parse_hex<uint64_t>(fields[5]);
    auto target = parse_pose(fields.subspan(6, 4));
    if (!instance || *instance == 0 || !room || !model || *model == 0 || !target) return false;
    if (!seen.add_added_piece(*instance)) return false;
    // The row that `set_layout_row` makes of an added piece: its key at its place.
    LayoutRow row;
    row.key.position = target->at;
    row.key.heading_degrees = target->heading_degrees;
    row.key.instance_id = *instance;
    row.key.model = *model;
    row.key.room_point = *room;
    row.target = target;
    home.rows.push_back(row);
    return true;
}

bool parse_piece_line(std::span<const std::string_view> fields, HomeLayout& home, SeenRows& seen) {
    auto room = parse_layout_point(fields[1], fields[2], fields[3]);
    auto tag = parse_hex<uint32_t>(fields[4]);
    auto model = parse_hex<uint64_t>(fields[5]);
    auto position = parse_layout_point(fields[6], fields[7], fields[8]);
    auto heading = parse_layout_number(fields[9]);
    auto attribute = parse_decimal<uint32_t>(fields[10]);
    if (!room || !tag || *tag == 0 || !model || *model == 0 || !position || !heading ||
        !attribute) {
        return false;
    }
    LayoutRow row;
    row.key.position = *position;
    row.key.heading_degrees = *heading;
    row.key.model = *model;
    row.key.room_point = *room;
    row.key.tag = *tag;
    row.attribute = *attribute;
    if (fields.size() == 16 && fields[11] == "move") {
        row.target = parse_pose(fields.subspan(12, 4));
        if (!row.target) return false;
    } else if (!(fields.size() == 12 && fields[11] == "remove")) {
        return false;
    }
    if (!seen.add_built_piece(home.rows, row.key, home.rows.size())) return false;
    // As read: a moved piece whose target is its as-built pose keeps its row.
    home.rows.push_back(row);
    return true;
}

}  // namespace

bool HomeLayout::is_empty() const {
    return rows.empty() && !access.locked && !access.gate && !access.garage;
}

std::string format_layout(std::span<const HomeLayout> layouts) {
    std::string text(has_added_piece(layouts) ? kHeader2 : kHeader1);
    text += '\n';
    for (const HomeLayout& home : layouts) {
        text += fmt::format("home\t{:08x}\t{}\t{}\t{}\t{}\n", home.key, home.receipt_time,
                            home.access.locked ? 1 : 0, distance_field(home.access.gate),
                            distance_field(home.access.garage));
        for (const LayoutRow& row : home.rows) {
            const PieceKey& key = row.key;
            if (key.instance_id != 0) {
                if (!row.target) throw std::logic_error("removed additions have no row");
                text += fmt::format("add\t{}\t{}\t{:016x}\t{}\t{}\n", key.instance_id,
                                    point(key.room_point), key.model, point(row.target->at),
                                    number(row.target->heading_degrees));
                continue;
            }
            text += fmt::format("piece\t{}\t{:08x}\t{:016x}\t{}\t{}\t{}\t", point(key.room_point),
                                key.tag, key.model, point(key.position),
                                number(key.heading_degrees), row.attribute);
            if (row.target) {
                text += fmt::format("move\t{}\t{}\n", point(row.target->at),
                                    number(row.target->heading_degrees));
            } else {
                text += "remove\n";
            }
        }
    }
    text += kEndLine;
    text += '\n';
    return text;
}

std::optional<std::vector<HomeLayout>> parse_layout(std::string_view text) {
    // Only the final line terminator may follow "end".
    std::string_view body = text;
    if (body.ends_with("\r\n")) {
        body.remove_suffix(2);
    } else if (body.ends_with('\n')) {
        body.remove_suffix(1);
    }
    // Read one line at a time (a file of many homes is large); each line is taken for a row
    // once the next one shows that it is not the last, which must be "end".
    const TextLines lines = line_feed_pieces_of(body);
    TextLines::Iterator line = lines.begin();
    const std::string_view header = *line;
    if (header != kHeader1 && header != kHeader2) return std::nullopt;
    const bool version2 = header == kHeader2;
    if (++line == std::default_sentinel) return std::nullopt;

    std::vector<HomeLayout> homes;
    SeenRows seen;
    std::string_view last = *line;
    while (++line != std::default_sentinel) {
        const std::vector<std::string_view> fields = split(std::exchange(last, *line), '\t');
        const std::string_view kind = fields.front();
        bool ok;
        if (fields.size() == 6 && kind == "home") {
            ok = parse_home_line(fields, homes, seen);
        } else if (fields.size() == 10 && kind == "add") {
            ok = version2 && !homes.empty() && parse_add_line(fields, homes.back(), seen);
        } else if (fields.size() >= 11 && kind == "piece") {
            ok = !homes.empty() && parse_piece_line(fields, homes.back(), seen);
        } else {
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    if (last != kEndLine) return std::nullopt;
    return homes;
}

std::optional<float> parse_layout_number(std::string_view text) {
    auto value = parse_float_text(text);
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= kLargestCoordinate) {
        return std::nullopt;
    }
    return value;
}

std::optional<Vector3> parse_layout_point(std::string_view x, std::string_view y,
                                          std::string_view z) {
    auto px = parse_layout_number(x);
    auto py = parse_layout_number(y);
    auto pz = parse_layout_number(z);
    if (!px || !py || !pz) return std::nullopt;
    return Vector3{*px, *py, *pz};
}

std::optional<OpeningDistance> parse_opening_distance(std::string_view text) {
    auto value = parse_layout_number(text);
    if (!value) return std::nullopt;
    if (*value == 0) return OpeningDistance{};
    if (*value < 1 || *value > 56) return std::nullopt;
    return OpeningDistance{*value};
}

std::optional<LayoutRow> find_layout_row(std::span<const LayoutRow> rows, const PieceKey& key) {
    for (const LayoutRow& row : rows) {
        if (is_same_row(row, key)) return row;
    }
    return std::nullopt;
}

std::optional<LayoutRow> find_unique_layout_row_at(std::span<const LayoutRow> rows,
                                                   const Vector3& room_point, uint64_t model,
                                                   const Vector3& point) {
    const LayoutRow* found = nullptr;
    for (const LayoutRow& row : rows) {
        if (row.key.instance_id == 0 || row.key.room_point != room_point ||
            row.key.model != model || !row.target ||
            distance3(row.target->at, point) >= kSameSpotDistance) {
            continue;
        }
        if (found != nullptr) return std::nullopt;
        found = &row;
    }
    if (found == nullptr) return std::nullopt;
    return *found;
}

void set_layout_row(std::vector<LayoutRow>& rows, const PieceKey& piece, uint32_t attribute,
                    const std::optional<Pose>& target) {
    remove_layout_rows(rows, piece);
    LayoutRow row;
    row.key = piece;
    row.attribute = attribute;
    row.target = target;
    if (piece.instance_id != 0) {
        if (!target) return;
        row.key.position = target->at;
        row.key.heading_degrees = target->heading_degrees;
        row.key.tag = 0;
        row.attribute = 0;
    } else if (target && target->at == piece.position &&
               target->heading_degrees == piece.heading_degrees) {
        return;
    }
    rows.push_back(row);
}

void remove_layout_rows(std::vector<LayoutRow>& rows, const PieceKey& key) {
    std::erase_if(rows, [&](const LayoutRow& row) { return is_same_row(row, key); });
}

void put_home_layout(std::vector<HomeLayout>& layouts, HomeLayout layout) {
    std::erase_if(layouts, [&](const HomeLayout& home) { return home.key == layout.key; });
    if (!layout.is_empty()) layouts.push_back(std::move(layout));
}

}  // namespace marrowick
