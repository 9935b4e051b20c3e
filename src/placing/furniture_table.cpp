/*
 * Reads the placeable models from a tab-separated file into one shared list and answers label
 * lookups from it. Loading parses the whole text into a local list first and swaps it in under the
 * exclusive lock, so a lookup, which takes the shared lock, sees either the old rows or the new
 * ones.
 */
#include "placing/furniture_table.hpp"

#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "furniture.tsv";
constexpr std::string_view kHeader = "# marrowick furniture 1";
constexpr TableRules kTableRules{TableHeader{kHeader, true}, TextLines::Rule::LineFeedPieces};

struct FurnitureTable {
    std::shared_mutex lock;
    std::vector<FurnitureRow> rows;
};

FurnitureTable& furniture_table() {
    // Never deleted, so the lock and the rows stay valid for threads that still look up names
    // while the process exits.
    static auto* table = new FurnitureTable();
    return *table;
}

}  // namespace

Result<std::vector<FurnitureRow>> parse_furniture_text(std::string_view text) {
    std::vector<FurnitureRow> rows;
    Status read = read_table_rows(text, kTableRules, [&](std::string_view line) -> Status {
        const std::vector<std::string_view> columns = split(line, '\t');
        // Three columns are the minimum; further ones are ignored.
        if (columns.size() < 3) {
            return failf("not a model, a kind and a label");
        }
        auto model = parse_hex<uint64_t>(columns[0]);
        if (!model) return failf("`{}` is not a model key", columns[0]);
        rows.push_back({*model, std::string(columns[1]), std::string(columns[2])});
        return {};
    });
    if (!read) return fail(read.error());
    return rows;
}

Result<std::string> load_furniture_table(const std::string& tables_folder, uint64_t image_base) {
    // The presets' objects wait for the image, whether or not the table loads.
    preset_objects_game_image().set(image_base);
    auto text = read_optional_table(join_path(tables_folder, kFileName), TableText::Utf8);
    if (!text) return fail(text.error());
    std::vector<FurnitureRow> rows;
    // With no file the local list stays empty and still replaces the table, which gives "0 models
    // to place".
    if (*text) {
        auto parsed = parse_furniture_text(**text);
        if (!parsed) return failf("{}: {}", kFileName, parsed.error());
        rows = std::move(*parsed);
    }
    // Counted before the move below, which gives the rows away.
    const size_t count = rows.size();
    {
        FurnitureTable& table = furniture_table();
        std::unique_lock lock(table.lock);
        table.rows = std::move(rows);
    }
    return fmt::format("{} models to place", count);
}

std::string find_furniture_name(uint64_t model) {
    {
        FurnitureTable& table = furniture_table();
        std::shared_lock lock(table.lock);
        for (const FurnitureRow& row : table.rows) {
            // The label is copied into the result while the shared lock is still held.
            if (row.model == model) return row.label;
        }
    }
    // The mask keeps the text at six digits: 0x1234abcd gives "piece 34abcd" and 0x5 gives "piece
    // 000005".
    return fmt::format("piece {:06x}", model & 0xFFFFFF);
}

}  // namespace marrowick
