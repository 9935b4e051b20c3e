/*
 * Turns the text of the lamps file into typed rows and back. Reading takes the version from the
 * header and then goes line by line, where the number of fields picks the kind of row; one bad
 * line rejects the whole file. Writing picks the lowest version that can hold the rows, so both
 * directions must agree on what version 1 lacks: room rows and the night mode.
 */
#include "lamps/lamp_rows.hpp"

#include <fmt/format.h>

#include <array>

#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFirstHeader = "# marrowick lamps 1";
constexpr std::string_view kSecondHeader = "# marrowick lamps 2";
constexpr std::string_view kRoomWord = "room";

constexpr char kHexDigits[] = "0123456789abcdef";

// The caller has already made sure of seven fields. Any field that does not parse refuses the row,
// except the identity, which is kept as it stands.
std::optional<LampRow> parse_lamp_fields(const std::vector<std::string_view>& fields, int version) {
    auto place = parse_hex<uint32_t>(fields[0]);
    auto model = parse_hex<uint64_t>(fields[2]);
    auto x = parse_float(fields[3]);
    auto y = parse_float(fields[4]);
    auto z = parse_float(fields[5]);
    auto mode = parse_lamp_mode_word(fields[6]);
    if (!place || !model || !x || !y || !z || !mode) return std::nullopt;
    // Version 1 has no night mode, so the word makes the row invalid there instead of being
    // accepted quietly.
    if (version == 1 && *mode == LampMode::Night) return std::nullopt;
    return LampModeRow{*place, std::string(fields[1]), *model, Vector3{*x, *y, *z}, *mode};
}

// Field 0 is the word "room", so the values start at 1, one later than in a lamp row.
std::optional<LampRow> parse_room_fields(const std::vector<std::string_view>& fields) {
    auto place = parse_hex<uint32_t>(fields[1]);
    auto room = parse_hex<uint32_t>(fields[3]);
    auto mode = parse_lamp_mode_word(fields[4]);
    if (!place || !room || !mode || *mode == LampMode::Night) return std::nullopt;
    return RoomModeRow{*place, std::string(fields[2]), *room, *mode};
}

}  // namespace

std::string_view lamp_mode_word(LampMode mode) {
    switch (mode) {
        case LampMode::Night:
            return "night";
        case LampMode::On:
            return "on";
        case LampMode::Off:
            return "off";
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return "night";
}

std::optional<LampMode> parse_lamp_mode_word(std::string_view word) {
    // Words are compared through lamp_mode_word, so both directions share one spelling. A new mode
    // must be added to this list, or its word will not parse.
    for (LampMode mode : {LampMode::Night, LampMode::On, LampMode::Off}) {
        if (word == lamp_mode_word(mode)) return mode;
    }
    return std::nullopt;
}

std::string format_place_identity(const ListingOwnership& identity) {
    if (identity.source == PropertySource::Home) {
        // The first number is hexadecimal and the second decimal: 255 and 1200 give "ff.1200".
        return fmt::format("{:x}.{}", identity.first, identity.second);
    }
    // A garage's receipt as its sixteen bytes, in the order the game stores its two words.
    std::array<uint8_t, 16> guid{};
    // Lowest byte first: a first word of 0x0102030405060708 starts the text with
    // "0807060504030201", whatever the machine's own byte order.
    for (size_t i = 0; i < 8; ++i) {
        guid[i] = static_cast<uint8_t>(identity.first >> (8 * i));
        guid[8 + i] = static_cast<uint8_t>(identity.second >> (8 * i));
    }
    return format_hex_bytes(guid);
}

std::string format_hex_bytes(std::span<const uint8_t> bytes) {
    std::string text;
    append_hex_bytes(bytes, text);
    return text;
}

// Adds to the text and keeps what is there. The high half of a byte comes first and zeros stay, so
// 0x0f gives "0f".
void append_hex_bytes(std::span<const uint8_t> bytes, std::string& text) {
    text.reserve(text.size() + bytes.size() * 2);
    for (uint8_t byte : bytes) {
        text.push_back(kHexDigits[byte >> 4]);
        text.push_back(kHexDigits[byte & 0xF]);
    }
}

bool lamp_ref_equal(const LampPlace& a, const LampPlace& b) {
    return a.key == b.key && a.identity == b.identity && a.interior == b.interior;
}

std::optional<LampRow> parse_lamps_row(std::string_view line, int version) {
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() == 7) return parse_lamp_fields(fields, version);
    if (fields.size() == 5 && fields[0] == kRoomWord && version == 2) {
        return parse_room_fields(fields);
    }
    return std::nullopt;
}

std::optional<std::vector<LampRow>> parse_lamps_rows(std::string_view text, int version) {
    std::vector<LampRow> rows;
    for (std::string_view line : line_feed_pieces_of(text)) {
        if (line.empty()) continue;
        auto row = parse_lamps_row(line, version);
        // None stands for a broken text; a text without rows gives an empty list instead, and
        // callers can tell the two apart.
        if (!row) return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

// Positions are rounded to two decimals, so 3.14159 is read back as 3.14 and the row need not
// equal the one written. The identity is written raw and must hold no tab or line feed.
std::string format_lamps_row(const LampRow& row) {
    if (const auto* lamp = std::get_if<LampModeRow>(&row)) {
        return fmt::format("{:08x}\t{}\t{:016x}\t{:.2f}\t{:.2f}\t{:.2f}\t{}\n", lamp->place,
                           lamp->identity, lamp->model, lamp->position.x, lamp->position.y,
                           lamp->position.z, lamp_mode_word(lamp->mode));
    }
    const auto& room = std::get<RoomModeRow>(row);
    return fmt::format("{}\t{:08x}\t{}\t{:08x}\t{}\n", kRoomWord, room.place, room.identity,
                       room.room, lamp_mode_word(room.mode));
}

int lamps_file_version(std::span<const LampRow> rows) {
    for (const LampRow& row : rows) {
        const auto* lamp = std::get_if<LampModeRow>(&row);
        // A null pointer means a room row, and has to be tested before the mode is read. An empty
        // list falls through to version 1.
        if (lamp == nullptr || lamp->mode == LampMode::Night) return 2;
    }
    return 1;
}

std::string format_lamps_file(std::span<const LampRow> rows) {
    std::string text(lamps_file_version(rows) == 1 ? kFirstHeader : kSecondHeader);
    text.push_back('\n');
    for (const LampRow& row : rows)
        text += format_lamps_row(row);
    return text;
}

std::optional<std::vector<LampRow>> parse_lamps_file(std::string_view text) {
    const size_t end = text.find('\n');
    std::string_view header = text.substr(0, end);
    // Accepts a header line ending in a carriage return and line feed. Without a line feed the
    // carriage return stays and the header is refused.
    if (end != std::string_view::npos && header.ends_with('\r')) header.remove_suffix(1);
    int version;
    if (header == kFirstHeader) {
        version = 1;
    } else if (header == kSecondHeader) {
        version = 2;
    } else {
        return std::nullopt;
    }
    // A header alone is a valid file without rows. Returning here also keeps npos out of end + 1,
    // which would wrap to 0 and parse the header as a row.
    if (end == std::string_view::npos) return std::vector<LampRow>{};
    return parse_lamps_rows(text.substr(end + 1), version);
}

}  // namespace marrowick
