// The rows of marrowick-lamps.tsv after its header: the mode the owner chose for one lamp (a
// lamp row) or for every built lamp of one room of a place (a room row, version 2 only), the
// modes' words, the identity text that names an owned place in the rows, and the comparison of
// two recorded places.
// Threads: any thread (plain functions over values and texts).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/vector3.hpp"
#include "listings/listing_checks.hpp"

namespace marrowick {

// A lamp's mode: lit in the evening and dark in the morning, lit always, or dark always.
enum class LampMode : uint8_t { Night = 0, On = 1, Off = 2 };

// "night", "on" or "off".
std::string_view lamp_mode_word(LampMode mode);
// The exact word (case matters); none for any other text.
std::optional<LampMode> parse_lamp_mode_word(std::string_view word);

// The identity text of an owned place's ownership in the rows: a home's "{:x}.{}" (purchase time,
// then price), a garage's 32 lower-case hexadecimal digits of its receipt.
std::string format_place_identity(const ListingOwnership& identity);

// Two lower-case hexadecimal digits per byte, in order.
std::string format_hex_bytes(std::span<const uint8_t> bytes);
void append_hex_bytes(std::span<const uint8_t> bytes, std::string& text);

// A place as the lamps record it (also called a lamp reference): its key, the identity of its
// ownership and the interior.
struct LampPlace {
    uint32_t key = 0;
    ListingOwnership identity;
    uint32_t interior = 0;
};

// The key first, then the identity's form and value, then the interior.
bool lamp_ref_equal(const LampPlace& a, const LampPlace& b);

// A lamp row: one lamp of a place by its model and where it stands.
struct LampModeRow {
    uint32_t place = 0;
    std::string identity;  // taken whole
    uint64_t model = 0;
    Vector3 position;
    LampMode mode = LampMode::Night;
    bool operator==(const LampModeRow&) const = default;
};

// A room row: every built lamp of one room of a place; on or off only.
struct RoomModeRow {
    uint32_t place = 0;
    std::string identity;
    uint32_t room = 0;
    LampMode mode = LampMode::On;
    bool operator==(const RoomModeRow&) const = default;
};

using LampRow = std::variant<LampModeRow, RoomModeRow>;

// One line (without its line feed) of a file of that version (1 or 2); none when it does not
// parse.
std::optional<LampRow> parse_lamps_row(std::string_view line, int version);

// Every row of the text after the header line, empty lines skipped; none when any line does
// not parse.
std::optional<std::vector<LampRow>> parse_lamps_rows(std::string_view text, int version);

// A row as the file holds it, with its line feed.
std::string format_lamps_row(const LampRow& row);

// 1 when every row is a lamp row whose mode is on or off, else 2.
int lamps_file_version(std::span<const LampRow> rows);

// The whole file: its header ("# marrowick lamps 1" or "# marrowick lamps 2") and the rows.
std::string format_lamps_file(std::span<const LampRow> rows);

// The whole file's rows: the header must be one of the two; none for anything else.
std::optional<std::vector<LampRow>> parse_lamps_file(std::string_view text);

}  // namespace marrowick
