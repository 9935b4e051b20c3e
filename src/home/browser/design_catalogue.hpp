// The design catalogue: the kinds of furniture that the editor's shelf offers, each with a
// label, a category and the game models that are its variants. Built once at start-up from
// the built-in list of labels, designs.tsv (which gives models to those labels) and a fixed
// set of appliance designs; the pictures of the models lie in the pictures folder beside it.
// Threads: any thread; `load_designs` the start thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace marrowick {

// Category indices; 0 (All) is only a filter.
namespace design_category {
inline constexpr uint8_t kAll = 0;
inline constexpr uint8_t kSeating = 1;
inline constexpr uint8_t kTables = 2;
inline constexpr uint8_t kBeds = 3;
inline constexpr uint8_t kStorage = 4;
inline constexpr uint8_t kLighting = 5;
inline constexpr uint8_t kDecor = 6;
inline constexpr uint8_t kArt = 7;
inline constexpr uint8_t kAppliances = 8;
inline constexpr uint8_t kLast = kAppliances;
}  // namespace design_category

// "All", "Seating", ... "Appliances".
std::string_view design_category_name(uint8_t category);

struct Design {
    std::string search_text;         // lower case
    std::vector<uint64_t> variants;  // never empty
    std::string_view label;          // static
    uint8_t category = 0;            // 1 to 8
};

struct DesignPlace {
    uint32_t design;
    uint32_t variant;
};

struct DesignCatalogue {
    std::vector<Design> designs;
    std::string pictures_folder;
    // Every model belongs to at most one design.
    std::unordered_map<uint64_t, DesignPlace> index;
};

// One usable row of designs.tsv: a model and the label it is given.
struct DesignRow {
    uint64_t model;
    std::string label;
};

// The rows of designs.tsv's text; none when the first line is not "# marrowick designs 1".
// Rows that cannot be read are left out.
std::vector<DesignRow> parse_design_rows(std::string_view text);

// The catalogue of the built-in labels given models by the rows, then the fixed designs (the
// gym equipment only when it is available).
DesignCatalogue build_design_catalogue(std::span<const DesignRow> rows, bool gym_available,
                                       std::string pictures_folder);

// Builds the catalogue from designs.tsv and the pictures folder in the folder and, unless a
// catalogue is already set, makes it the catalogue.
void load_designs(const std::string& folder);

// The catalogue; empty for good when it is read before `load_designs`.
const DesignCatalogue& design_catalogue();

// The label of the design that holds the model.
std::optional<std::string_view> find_design_label(uint64_t model);

// The model's picture: "{:016x}.png" in the pictures folder.
std::string design_picture_path(uint64_t model);

}  // namespace marrowick
