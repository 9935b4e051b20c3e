// furnishings.tsv: the game's models of the pieces built into its interiors, each with a label
// and whether its row calls it clutter or furniture, read once at start-up into one map behind
// a reader-writer lock; and the classifier that gives a row's label its kind of furniture or
// clutter by two built-in keyword tables.
// Threads: `load_furnishings` the start thread; the rest any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/result.hpp"

namespace marrowick {

struct FurnitureKind {
    std::string_view name;  // a keyword table's kind, or "Clutter" or "Object"
    bool small = false;
    bool operator==(const FurnitureKind&) const = default;
};

struct Furnishing {
    std::string label;
    std::optional<FurnitureKind> kind;
    bool clutter = false;    // the row's kind column is "clutter"
    bool furniture = false;  // the row's kind column is "furniture"
    bool operator==(const Furnishing&) const = default;
};

using FurnishingsMap = std::unordered_map<uint64_t, Furnishing>;

// The map by model hash, filled once by the loader.
struct FurnishingsTable {
    std::shared_mutex lock;
    FurnishingsMap map;
};
FurnishingsTable& furnishings_table();

// The kind of a row's label by its kind column: "item", "decor", "light" and "furniture" look
// in the furniture keywords, "clutter" and "loose" in the clutter keywords; none for any other
// column, for a label with the word "pu", or for furniture that no keyword names.
std::optional<FurnitureKind> classify_model_name(std::string_view kind_column,
                                                 std::string_view label);

// The entries of a whole furnishings.tsv text, a later row of a model replacing an earlier
// one; the failure is "the first line is not `...`" or "line {}: " and what is wrong.
Result<FurnishingsMap> parse_furnishings_text(std::string_view text);

// Start-up: fills the map from furnishings.tsv of the tables folder (a missing file gives an
// empty map): "{} models of built pieces to offer, and {} of clutter", or the failure, which
// leaves the map as it was.
Result<std::string> load_furnishings(const std::string& tables_folder);

// The kind of a model (its whole cell), or none when the map has no entry or the entry no kind.
std::optional<FurnitureKind> find_furnishing_kind(uint64_t model);

// A copy of a model's entry.
std::optional<Furnishing> find_furnishing(uint64_t model);

}  // namespace marrowick
