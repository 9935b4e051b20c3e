#include "placing/furniture_table.hpp"

#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/text.hpp"
#include "props/table_rows.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "furniture.tsv";
constexpr std::string_view kHeader = "# marrowick furniture 1";

struct FurnitureTable {
    std::shared_mutex lock;
    std::vector<FurnitureRow> rows;
};

FurnitureTable& furniture_table() {
    static auto* table = new FurnitureTable();
    return *table;
}

}  // namespace

Result<std::vector<FurnitureRow>> parse_furniture_text(std::string_view text) {
    if (!has_table_header(text, kHeader)) return failf("the first line is not `{}`", kHeader);
    std::vector<FurnitureRow> rows;
    Status read = read_table_rows(text, [&](const TableRow& row) -> Status {
        const std::vector<std::string_view>& columns = row.columns;
        if (columns.size() < 3) {
            return failf("line {}: not a model, a kind and a label", row.line);
        }
        auto model = parse_hex<uint64_t>(columns[0]);
        if (!model) return failf("line {}: `{}` is not a model key", row.line, columns[0]);
        rows.push_back({*model, std::string(columns[1]), std::string(columns[2])});
        return {};
    });
    if (!read) return fail(read.error());
    return rows;
}

Result<std::string> load_furniture_table(const std::string& tables_folder, uint64_t image_base) {
    // The presets' objects wait for the image, whether or not the table loads.
    preset_objects_game_image().set(image_base);
    auto text = read_table_text(join_path(tables_folder, kFileName));
    if (!text) return fail(text.error());
    std::vector<FurnitureRow> rows;
    if (*text) {
        auto parsed = parse_furniture_text(**text);
        if (!parsed) return failf("{}: {}", kFileName, parsed.error());
        rows = std::move(*parsed);
    }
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
            if (row.model == model) return row.label;
        }
    }
    return fmt::format("piece {:06x}", model & 0xFFFFFF);
}

}  // namespace marrowick
