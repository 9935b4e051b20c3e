/*
 * Turns home layouts into tab-separated text and back, and edits the row lists they hold. The text
 * is a header, then each home line followed by the rows of that home, then an end line; a row
 * belongs to the last home line read before it. Reading is all or nothing: one bad line rejects
 * the whole text. The row functions share one test of identity, which the parser also uses to
 * refuse duplicates, so a change to that test alters both which files load and which edits replace
 * each other.
 */
#include "home/layout/layout_file.hpp"

#include <cmath>
#include <stdexcept>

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

// An added piece is known by its instance id alone, wherever it stands now. A built piece has id 0
// and is known by room point, tag, model and its as-built position, never by its target, so it is
// still found after a move. Heading and attribute play no part. The room point must match exactly,
// while the position may differ by less than 0.04.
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

// An absent distance is written as 0, which parse_opening_distance reads back as absent.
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

// The caller passes at least four fields: x, y, z and heading.
std::optional<Pose> parse_pose(std::span<const std::string_view> fields) {
    auto at = parse_layout_point(fields[0], fields[1], fields[2]);
    auto heading = parse_layout_number(fields[3]);
    if (!at || !heading) return std::nullopt;
    return Pose{*at, *heading};
}

bool parse_home_line(std::span<const std::string_view> fields, std::vector<HomeLayout>& homes) {
    auto key = parse_hex<uint32_t>(fields[1]);
    auto receipt = parse_decimal<uint64_t>(fields[2]);
    if (!key || *key == 0 || !receipt) return false;
    if (fields[3] != "0" && fields[3] != "1") return false;
    auto gate = parse_opening_distance(fields[4]);
    auto garage = parse_opening_distance(fields[5]);
    // The valid flag tells a refused field from a distance of 0, which is accepted and means none.
    if (!gate.valid || !garage.valid) return false;
    for (const HomeLayout& home : homes) {
        if (home.key == *key) return false;
    }
    HomeLayout home;
    home.key = *key;
    home.receipt_time = *receipt;
    home.access = Access{fields[3] == "1", gate.metres, garage.metres};
    homes.push_back(std::move(home));
    return true;
}

bool parse_add_line(std::span<const std::string_view> fields, HomeLayout& home) {
    auto instance = parse_decimal<uint64_t>(fields[1]);
    auto room = parse_layout_point(fields[2], fields[3], fields[4]);
    auto model = parse_hex<uint64_t>(fields[5]);
    auto target = parse_pose(fields.subspan(6, 4));
    if (!instance || *instance == 0 || !room || !model || *model == 0 || !target) return false;
    PieceKey key;
    // An addition has no as-built pose, so its key carries the target pose, just as set_layout_row
    // stores it.
    key.position = target->at;
    key.heading = target->heading;
    key.instance_id = *instance;
    key.model = *model;
    key.room_point = *room;
    // Without this test a repeated instance id would silently replace the earlier row, because
    // set_layout_row removes matches first.
    if (find_layout_row(home.rows, key)) return false;
    set_layout_row(home.rows, key, 0, target);
    return true;
}

bool parse_piece_line(std::span<const std::string_view> fields, HomeLayout& home) {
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
    row.key.heading = *heading;
    row.key.model = *model;
    row.key.room_point = *room;
    row.key.tag = *tag;
    row.attribute = *attribute;
    if (find_layout_row(home.rows, row.key)) return false;
    // A move has the 12 common fields plus four for the pose, 16 in all; a remove has exactly 12
    // and leaves the target empty. Other lengths, such as 13, are refused.
    if (fields.size() == 16 && fields[11] == "move") {
        row.target = parse_pose(fields.subspan(12, 4));
        if (!row.target) return false;
    } else if (!(fields.size() == 12 && fields[11] == "remove")) {
        return false;
    }
    // As read: a moved piece whose target is its as-built pose keeps its row.
    home.rows.push_back(row);
    return true;
}

}  // namespace

// The receipt time does not count, so a home with no rows and default door settings is empty even
// though it has one.
bool HomeLayout::is_empty() const {
    return rows.empty() && !access.locked && !access.gate && !access.garage;
}

std::string format_layout(std::span<const HomeLayout> layouts) {
    // The second header is written only when some home has an added piece, because parse_layout
    // refuses add lines under the first.
    std::string text(has_added_piece(layouts) ? kHeader2 : kHeader1);
    text += '\n';
    for (const HomeLayout& home : layouts) {
        text += fmt::format("home\t{:08x}\t{}\t{}\t{}\t{}\n", home.key, home.receipt_time,
                            home.access.locked ? 1 : 0, distance_field(home.access.gate),
                            distance_field(home.access.garage));
        for (const LayoutRow& row : home.rows) {
            const PieceKey& key = row.key;
            if (key.instance_id != 0) {
                // set_layout_row drops an addition without a target, so such a row can only have
                // been put in the list some other way.
                if (!row.target) throw std::logic_error("removed additions have no row");
                text += fmt::format("add\t{}\t{}\t{:016x}\t{}\t{}\n", key.instance_id,
                                    point(key.room_point), key.model, point(row.target->at),
                                    number(row.target->heading));
                continue;
            }
            text += fmt::format("piece\t{}\t{:08x}\t{:016x}\t{}\t{}\t{}\t", point(key.room_point),
                                key.tag, key.model, point(key.position), number(key.heading),
                                row.attribute);
            if (row.target) {
                text += fmt::format("move\t{}\t{}\n", point(row.target->at),
                                    number(row.target->heading));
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
    std::vector<std::string_view> lines = split_at_line_feeds(text);
    // Only the final line terminator may follow "end".
    if (!lines.empty() && lines.back().empty() && text.ends_with('\n')) lines.pop_back();
    // A header and an end line are enough: that text gives an empty list of homes, which differs
    // from the nullopt of a rejected text.
    if (lines.size() < 2) return std::nullopt;
    const std::string_view header = lines.front();
    if (header != kHeader1 && header != kHeader2) return std::nullopt;
    if (lines.back() != kEndLine) return std::nullopt;
    const bool version2 = header == kHeader2;

    std::vector<HomeLayout> homes;
    // Skips the header and the end line, both checked above. An empty line in between matches no
    // kind and rejects the text.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::vector<std::string_view> fields = split(lines[i], '\t');
        const std::string_view kind = fields.front();
        bool ok;
        if (fields.size() == 6 && kind == "home") {
            ok = parse_home_line(fields, homes);
        } else if (fields.size() == 10 && kind == "add") {
            ok = version2 && !homes.empty() && parse_add_line(fields, homes.back());
        } else if (fields.size() >= 11 && kind == "piece") {
            ok = !homes.empty() && parse_piece_line(fields, homes.back());
        } else {
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    return homes;
}

std::optional<float> parse_layout_number(std::string_view text) {
    auto value = parse_float_text(text);
    // The limit applies to headings and opening distances too, and 100000 itself is refused. NaN
    // needs the finite test, as it would pass the comparison.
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

OpeningDistance parse_opening_distance(std::string_view text) {
    auto value = parse_layout_number(text);
    if (!value) return {};
    if (*value == 0) return {true, std::nullopt};
    // Both ends are allowed: 1 and 56 are read, 0.5 and 57 are refused.
    if (*value < 1 || *value > 56) return {};
    return {true, *value};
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

// The old row goes first, so an edit that needs no row also clears the earlier one. The piece must
// not refer to an element of the list, as the removal shifts the elements before it is read.
void set_layout_row(std::vector<LayoutRow>& rows, const PieceKey& piece, uint32_t attribute,
                    const std::optional<Pose>& target) {
    remove_layout_rows(rows, piece);
    LayoutRow row;
    row.key = piece;
    row.attribute = attribute;
    row.target = target;
    if (piece.instance_id != 0) {
        // Removing an addition leaves no trace, whereas a built piece without a target keeps a row
        // that records its removal.
        if (!target) return;
        row.key.position = target->at;
        row.key.heading = target->heading;
        row.key.tag = 0;
        // The comparison is exact: a built piece put back precisely loses its row, but one left
        // 0.01 away keeps it.
        row.attribute = 0;
    } else if (target && target->at == piece.position && target->heading == piece.heading) {
        return;
    }
    rows.push_back(row);
}

void remove_layout_rows(std::vector<LayoutRow>& rows, const PieceKey& key) {
    std::erase_if(rows, [&](const LayoutRow& row) { return is_same_row(row, key); });
}

// The new layout goes to the end of the list, whatever place the old one had. An empty layout just
// removes the home.
void put_home_layout(std::vector<HomeLayout>& layouts, HomeLayout layout) {
    std::erase_if(layouts, [&](const HomeLayout& home) { return home.key == layout.key; });
    if (!layout.is_empty()) layouts.push_back(std::move(layout));
}

}  // namespace marrowick
