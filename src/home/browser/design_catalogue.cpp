// Sections: the built-in labels; the fixed designs; reading designs.tsv and building the
// catalogue; the catalogue's lookups.
#include "home/browser/design_catalogue.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "natives/gym/gym_equipment.hpp"

namespace marrowick {
namespace {

namespace c = design_category;

// Compared with the whole first line of designs.tsv; a file that starts with anything else gives
// no rows at all.
constexpr std::string_view kHeader = "# marrowick designs 1";

// The position is the category number, so the order must agree with the design_category constants.
// The names also go into the designs' search texts, so renaming one changes what a search can
// match.
constexpr std::array<std::string_view, 9> kCategoryNames = {
    "All", "Seating", "Tables", "Beds", "Storage", "Lighting", "Decor", "Art", "Appliances"};

// ---- The built-in labels ----

struct ListedLabel {
    // Used only when a design is made for the label; designs.tsv itself carries no category.
    uint8_t category;
    std::string_view label;
};

// The labels that designs.tsv may give models to, in catalogue order.
constexpr ListedLabel kListedLabels[] = {
    {c::kSeating, "Armchair"},
    {c::kSeating, "Leather sofa"},
    {c::kSeating, "Wicker chair"},
    {c::kSeating, "Bamboo sofa"},
    {c::kSeating, "Office chair"},
    {c::kSeating, "Gaming chair"},
    {c::kSeating, "Lounge chair"},
    {c::kSeating, "Leather chair"},
    {c::kSeating, "Camp chair"},
    {c::kSeating, "Wood chair"},
    {c::kSeating, "Metal chair"},
    {c::kSeating, "Stool"},
    {c::kSeating, "Chair"},
    {c::kSeating, "Sofa"},
    {c::kLighting, "Desk lamp"},
    {c::kLighting, "Table lamp"},
    {c::kLighting, "Floor lamp"},
    {c::kLighting, "Chandelier"},
    {c::kLighting, "Wall light"},
    {c::kLighting, "Pendant light"},
    {c::kLighting, "Lantern"},
    {c::kLighting, "Ceiling light"},
    {c::kLighting, "Candle"},
    {c::kDecor, "Fan"},
    {c::kAppliances, "TV stand"},
    {c::kTables, "Coffee table"},
    {c::kTables, "Dining table"},
    {c::kTables, "Side table"},
    {c::kTables, "Console table"},
    {c::kTables, "Folding table"},
    {c::kTables, "Wicker table"},
    {c::kTables, "Wood table"},
    {c::kTables, "Vanity"},
    {c::kTables, "Table"},
    {c::kTables, "Office desk"},
    {c::kTables, "Desk"},
    {c::kBeds, "Double bed"},
    {c::kBeds, "Queen bed"},
    {c::kBeds, "Twin bed"},
    {c::kBeds, "Pet bed"},
    {c::kBeds, "Folding bed"},
    {c::kBeds, "Mattress"},
    {c::kBeds, "Headboard"},
    {c::kStorage, "Bookcase"},
    {c::kStorage, "Glass shelves"},
    {c::kStorage, "Wall shelf"},
    {c::kStorage, "Shelving"},
    {c::kStorage, "Wardrobe"},
    {c::kStorage, "Chest of drawers"},
    {c::kStorage, "Display case"},
    {c::kStorage, "File cabinet"},
    {c::kStorage, "Cabinet"},
    {c::kDecor, "Rug"},
    {c::kDecor, "Vase"},
    {c::kDecor, "Flowers"},
    {c::kDecor, "Figurine"},
    {c::kDecor, "Clock"},
    {c::kDecor, "Curtains"},
    {c::kDecor, "Curtain"},
    {c::kDecor, "Mirror"},
    {c::kDecor, "Books"},
    {c::kArt, "Painting"},
    {c::kArt, "Wall art"},
    {c::kArt, "Poster"},
    {c::kArt, "Photo frame"},
    {c::kArt, "Picture"},
    {c::kArt, "Frame"},
    {c::kAppliances, "Refrigerator"},
    {c::kAppliances, "Microwave"},
    {c::kAppliances, "Cooker"},
    {c::kAppliances, "Washing machine"},
    {c::kAppliances, "Laundry basket"},
    {c::kAppliances, "Television"},
    {c::kAppliances, "Game console"},
};

// ---- The fixed designs ----

// When a fixed design is offered.
enum class Offered : uint8_t { Always, WithItsRow, WithGym };

// One design whose models are written in the code. Its category and words serve the search text,
// while its label and models are what the catalogue shows and indexes.
struct FixedDesign {
    std::string_view label;
    uint8_t category;
    // An entry may list fewer than four, as the language fills the rest with 0. Their order
    // becomes the order of the variants.
    std::array<uint64_t, 4> models;  // 0 leaves a place unused
    std::string_view words;
    Offered offered;
};

// Designs with models of their own, after the listed ones. The Guest chair is offered only when
// designs.tsv has a row with its model, the gym equipment only when it can be used.
constexpr FixedDesign kFixedDesigns[] = {
    {"Guest chair",
     c::kSeating,
     {0x4c6de926ef25f81e},
     "partner visits wood chair",
     Offered::WithItsRow},
    {"Coffee maker", c::kAppliances, {0xd8364f1bcab79ba2}, "kitchen drink", Offered::Always},
    {"Sink", c::kAppliances, {0x1099432a2f76fefa}, "bathroom wash freshen basin", Offered::Always},
    {"Drinks fridge",
     c::kAppliances,
     {0xa70d57cbc99e2931, 0x7e2b3f6f28c8fcf7},
     "kitchen drink beer water refrigerator",
     Offered::Always},
    {"Cash safe",
     c::kStorage,
     {0x5b0a420bc93c830c, 0x5c5dd3fbe570ffe9},
     "stash money vault tall large floor small titanvault",
     Offered::Always},
    {"Radio", c::kAppliances, {0xcfb4ad68c80e22a4}, "music stereo station", Offered::Always},
    {"Stereo",
     c::kAppliances,
     {0xd6e689d51ef2aa32, 0x60ee0ff67cf9dd75, 0x36f08028cfc3ce3d},
     "music radio hifi station",
     Offered::Always},
    {"Boombox",
     c::kAppliances,
     {0xfa161dcb900a9258},
     "music radio portable station",
     Offered::Always},
    {"Jukebox",
     c::kAppliances,
     {0xc6bd7f71eabb3f0a, 0x539ec21fe051a59e},
     "music radio station",
     Offered::Always},
    {"Speaker",
     c::kAppliances,
     {0x725a9e27cfbbd59c, 0x52a1576d38ddbf97, 0xf3fd8229bf73aed6, 0x99ab1a4e96750252},
     "music radio hifi stereo station",
     Offered::Always},
    {"Portable speaker",
     c::kAppliances,
     {0xff912a346f0a3213, 0x0bc2d03b8f26694c, 0x4f0fc6dfc279b037, 0x876e8ac60686c9bc},
     "music radio wireless station",
     Offered::Always},
    {"Shower", c::kAppliances, {0x8ab599a425f7f1dc}, "bathroom wash clean", Offered::Always},
    {"Shower basket",
     c::kAppliances,
     {0xde261edfeeb3c4b0},
     "bathroom wash clean caddy",
     Offered::Always},
    {"Kettlebell (35 lb)",
     c::kAppliances,
     {0x97e36ecf6715b6d0},
     "gym fitness weights",
     Offered::WithGym},
    {"Treadmill", c::kAppliances, {0x8c70002e3fc3f2a3}, "gym fitness running", Offered::WithGym},
    {"Weight bench",
     c::kAppliances,
     {0xb824137e01b61cbe},
     "gym fitness weights bench press",
     Offered::WithGym},
    {"Exercise bike", c::kAppliances, {0x851692f791f98f22}, "gym fitness cycle", Offered::WithGym},
    {"Chest fly machine",
     c::kAppliances,
     {0x09e01cc0ad6cdb41},
     "gym fitness weights",
     Offered::WithGym},
};

// Must stay equal to the model of the Guest chair entry above: build_design_catalogue looks for
// this value in the rows to decide whether that entry is offered.
constexpr uint64_t kGuestChairModel = 0x4c6de926ef25f81e;

// The fixed designs' models that designs.tsv can never give to a listed label.
constexpr uint64_t kReservedModels[] = {
    kGuestChairModel,   0x5b0a420bc93c830c, 0x5c5dd3fbe570ffe9,
    0xa70d57cbc99e2931, 0x7e2b3f6f28c8fcf7,
};

// Keeps a row from moving such a model to a listed label: one that names a Drinks fridge model as
// "Refrigerator" is passed over, and the model stays with the Drinks fridge.
bool is_reserved(uint64_t model) {
    return std::find(std::begin(kReservedModels), std::end(kReservedModels), model) !=
           std::end(kReservedModels);
}

// Adds the model as the design's next variant.
void take_model(DesignCatalogue& catalogue, uint32_t design, uint64_t model) {
    // The caller makes sure that the model is not indexed yet: emplace would keep the old place
    // while the model was still added to the variants.
    std::vector<uint64_t>& variants = catalogue.designs[design].variants;
    // The size is read before push_back, so it is the position the model is about to get: 0 for
    // the first variant, 1 for the second. The index stores positions, so designs may be appended
    // but not reordered or removed afterwards.
    catalogue.index.emplace(model, DesignPlace{design, static_cast<uint32_t>(variants.size())});
    variants.push_back(model);
}

void add_fixed_design(DesignCatalogue& catalogue, const FixedDesign& fixed) {
    std::vector<uint64_t> models;
    for (uint64_t model : fixed.models) {
        // A model that a designs.tsv row has already given to a listed label stays there. If a row
        // names the Sink's model as "Cabinet", the Sink has no model left and is not offered.
        if (model != 0 && !catalogue.index.contains(model)) models.push_back(model);
    }
    if (models.empty()) return;
    Design design;
    // Lowercased once here, so a search has to lowercase its own input to match. The Sink gets
    // "appliances sink bathroom wash freshen basin".
    design.search_text = ascii_lower(
        fmt::format("{} {} {}", design_category_name(fixed.category), fixed.label, fixed.words));
    design.label = fixed.label;
    design.category = fixed.category;
    catalogue.designs.push_back(std::move(design));
    // Taken after the push, so it names the design just added, which take_model needs to exist.
    const auto position = static_cast<uint32_t>(catalogue.designs.size() - 1);
    for (uint64_t model : models)
        take_model(catalogue, position, model);
}

// load_designs has to fill this before the first lookup; otherwise design_catalogue starts it with
// an empty catalogue, in which no model has a label.
OnceCell<DesignCatalogue> catalogue_cell;

}  // namespace

std::string_view design_category_name(uint8_t category) {
    // A number past the table, such as 9, gives an empty name instead of reading beyond the array.
    return category < kCategoryNames.size() ? kCategoryNames[category] : std::string_view{};
}

// ---- Reading designs.tsv and building the catalogue ----

std::vector<DesignRow> parse_design_rows(std::string_view text) {
    // The lines are views into the text, so each row copies its label to outlive it.
    const TextLines lines = lines_of(text);
    const TextLines::Iterator first = lines.begin();
    // The end check comes first because an empty text has no line to dereference.
    if (first == std::default_sentinel || *first != kHeader) return {};
    std::vector<DesignRow> rows;
    bool header = true;
    for (std::string_view line : lines) {
        // exchange yields true on the first pass only, which skips the header line.
        if (std::exchange(header, false)) continue;
        // Only the first tab separates; any later tab stays in the label, which then equals no
        // listed label. A line without a tab is skipped and the rest of the file still counts.
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        // Read as hexadecimal, with or without a match in the lists; an unreadable number drops
        // just its own row. A model of 0 passes here and is dropped when the catalogue is built.
        auto model = parse_hex<uint64_t>(line.substr(0, tab));
        if (!model) continue;
        rows.push_back(DesignRow{*model, std::string(line.substr(tab + 1))});
    }
    return rows;
}

DesignCatalogue build_design_catalogue(std::span<const DesignRow> rows, bool gym_available,
                                       std::string pictures_folder) {
    DesignCatalogue catalogue;
    catalogue.pictures_folder = std::move(pictures_folder);
    // Labels form the outer loop, so designs come in the order of the list and variants in the
    // order of the rows. A model with two labels goes to the one listed first: with "Sofa" in row
    // 1 and "Armchair" in row 2 it becomes an Armchair.
    for (const ListedLabel& listed : kListedLabels) {
        std::optional<uint32_t> design;
        for (const Design& existing : catalogue.designs) {
            if (existing.label == listed.label) {
                // Kept as a position, since a pointer into the vector would dangle once push_back
                // makes it grow.
                design = static_cast<uint32_t>(&existing - catalogue.designs.data());
            }
        }
        for (const DesignRow& row : rows) {
            if (row.model == 0 || is_reserved(row.model) || catalogue.index.contains(row.model)) {
                continue;
            }
            // The comparison is exact, so a row labelled "armchair" adds nothing.
            if (row.label != listed.label) continue;
            // The design is made at its first accepted row, so a label without any model never
            // appears as an empty design.
            if (!design) {
                Design made;
                std::string search =
                    fmt::format("{} {}", design_category_name(listed.category), listed.label);
                // The label does not contain the short form, so a search for "tv" would otherwise
                // miss this design.
                if (listed.label == "Television") search += " tv";
                made.search_text = ascii_lower(search);
                made.label = listed.label;
                made.category = listed.category;
                catalogue.designs.push_back(std::move(made));
                design = static_cast<uint32_t>(catalogue.designs.size() - 1);
            }
            take_model(catalogue, *design, row.model);
        }
    }
    // Looks at the model alone: the row's label does not matter, and the loop above has passed the
    // row over because its model is reserved.
    const bool guest_chair = std::any_of(rows.begin(), rows.end(), [](const DesignRow& row) {
        return row.model == kGuestChairModel;
    });
    // Runs after the rows, because add_fixed_design leaves out the models that they have already
    // taken.
    for (const FixedDesign& fixed : kFixedDesigns) {
        if (fixed.offered == Offered::WithItsRow && !guest_chair) continue;
        if (fixed.offered == Offered::WithGym && !gym_available) continue;
        add_fixed_design(catalogue, fixed);
    }
    return catalogue;
}

void load_designs(const std::string& folder) {
    std::vector<DesignRow> rows;
    auto text = read_text_file_if_present(join_path(folder, "designs.tsv"), FileKind::Table);
    // A missing or unreadable file leaves the rows empty, and the catalogue is still built, from
    // the fixed designs alone.
    if (text && *text) rows = parse_design_rows(**text);
    DesignCatalogue catalogue =
        build_design_catalogue(rows, is_gym_equipment_available(), join_path(folder, "pictures"));
    // Logged before the move below, which may leave the catalogue's containers empty.
    logf("home: {} designs, {} furniture models", catalogue.designs.size(), catalogue.index.size());
    catalogue_cell.set(std::move(catalogue));
}

// ---- The catalogue's lookups ----

const DesignCatalogue& design_catalogue() {
    return catalogue_cell.get_or_init([] { return DesignCatalogue{}; });
}

std::optional<std::string_view> find_design_label(uint64_t model) {
    const DesignCatalogue& catalogue = design_catalogue();
    auto found = catalogue.index.find(model);
    if (found == catalogue.index.end()) return std::nullopt;
    // The position needs no range check, because take_model indexes a model only under a design
    // that is already in the list.
    return catalogue.designs[found->second.design].label;
}

std::string design_picture_path(uint64_t model) {
    // The name is padded to 16 lowercase digits, so 0x0bc2d03b8f26694c keeps its leading zero:
    // "0bc2d03b8f26694c.png". Whether the picture exists is not checked here.
    return join_path(design_catalogue().pictures_folder, fmt::format("{:016x}.png", model));
}

}  // namespace marrowick
