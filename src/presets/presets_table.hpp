// presets.tsv: the looks of the interiors of owned places, each a name with the entity sets it
// turns on and off in one interior of one place, read once at start-up into one list behind a
// reader-writer lock; the queries of one place's looks and the text of a list of sets.
// Threads: `load_presets_table` the start thread; the rest any thread.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/once_cell.hpp"
#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

struct Preset {
    std::string name;               // one word, compared byte for byte
    std::vector<uint32_t> sets_on;  // in file order
    std::vector<uint32_t> sets_off;
    PropertyKey key = 0;
    uint32_t interior = 0;  // the interior id the look is for
    bool operator==(const Preset&) const = default;
};

// The rows in file order; a place's key and a look's name name one row.
struct PresetsTable {
    std::shared_mutex lock;
    std::vector<Preset> rows;
};
PresetsTable& presets_table();

// The game image's base, kept by the loader: the presets tick does nothing before it is set.
OnceCell<uint64_t>& presets_game_image();

// The rows of a whole presets.tsv text; the failure is "the first line is not `...`" or
// "line {}: " and what is wrong.
Result<std::vector<Preset>> parse_presets_text(std::string_view text);

// Start-up: records the game image, then fills the table from presets.tsv of the tables folder
// (a missing file gives an empty table): "{} presets for {} places", or the failure, which
// leaves the table as it was.
Result<std::string> load_presets_table(const std::string& tables_folder, uint64_t image_base);

// Copies of the place's rows in table order.
std::vector<Preset> find_place_presets(PropertyKey key);

// The sets that the place's looks of the interior govern: the union of their on and off lists,
// sorted, without repeats. The caller holds the table's lock.
std::vector<uint32_t> find_governed_sets(std::span<const Preset> rows, PropertyKey key,
                                         uint32_t interior);

// "none", or each hash as eight lower-case hexadecimal digits, joined by one blank.
std::string format_set_list(std::span<const uint32_t> hashes);

}  // namespace marrowick
