// The design catalogue: designs.tsv's rows, which models the built-in labels get, the fixed
// designs, and the shipped data set against the double's world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "game/world/models.hpp"
#include "home/browser/design_catalogue.hpp"
#include "host/host_double.hpp"
#include "lib/host.hpp"
#include "natives/gym/gym_equipment.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::build_design_catalogue;
using marrowick::Design;
using marrowick::DesignCatalogue;
using marrowick::DesignRow;
using marrowick::parse_design_rows;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The source tree's folder, set by the build as a macro. The last test of this file reads
// data/designs.tsv and data/pictures below it.
const std::string kSourceDir = MARROWICK_SOURCE_DIR;

// Models with rules of their own in the tests below: a row for kGuestChair brings in the fixed
// Guest chair, a row for kCashSafe cannot move it to a listed label, and rows for kRadio and
// kStereoFirst do take them away from their fixed designs.
constexpr uint64_t kGuestChair = 0x4c6de926ef25f81e;
constexpr uint64_t kCashSafe = 0x5b0a420bc93c830c;
constexpr uint64_t kCashSafeSmall = 0x5c5dd3fbe570ffe9;
constexpr uint64_t kRadio = 0xcfb4ad68c80e22a4;
constexpr uint64_t kStereoFirst = 0xd6e689d51ef2aa32;

// The fixed designs that are always offered, in order.
const std::vector<std::string> kAlwaysFixed = {
    "Coffee maker", "Sink",    "Drinks fridge", "Cash safe",        "Radio",  "Stereo",
    "Boombox",      "Jukebox", "Speaker",       "Portable speaker", "Shower", "Shower basket"};
// With gym = true these follow kAlwaysFixed, in this order.
const std::vector<std::string> kGym = {"Kettlebell (35 lb)", "Treadmill", "Weight bench",
                                       "Exercise bike", "Chest fly machine"};

// The labels are copied into strings, so the result may outlive the catalogue; several tests pass
// a temporary one, as in labels(build({})).
std::vector<std::string> labels(const DesignCatalogue& catalogue) {
    std::vector<std::string> out;
    for (const Design& design : catalogue.designs)
        out.emplace_back(design.label);
    return out;
}

// The pointer leads into catalogue.designs and holds as long as that catalogue lives; nullptr
// means that no design has exactly this label. With a temporary catalogue it must be used within
// the same expression.
const Design* find(const DesignCatalogue& catalogue, std::string_view label) {
    for (const Design& design : catalogue.designs) {
        if (design.label == label) return &design;
    }
    return nullptr;
}

// Returns a catalogue of its own instead of loading the one kept for the process, so a test can
// build several with different rows.
DesignCatalogue build(const std::vector<DesignRow>& rows, bool gym = false) {
    return build_design_catalogue(rows, gym, "/mods/pictures");
}

// Holds the expected order: listed designs come before the fixed ones. The parameter is a copy, so
// it can be extended and returned.
std::vector<std::string> with_fixed(std::vector<std::string> listed) {
    listed.insert(listed.end(), kAlwaysFixed.begin(), kAlwaysFixed.end());
    return listed;
}

// Thirteen lines follow the header and five give a row. Dropped are an empty number, a minus sign,
// a plus sign without digits, a line without a tab, a digit that is not hexadecimal, a number too
// large for 64 bits, a note and a blank line. A leading plus, capital digits, CR LF line ends and
// an empty label are accepted.
TEST(DesignCatalogue, TheRowsOfDesignsTsv) {
    const std::string text =
        "# marrowick designs 1\r\n"
        "00000000000000a1\tArmchair\r\n"
        "+B2\tSofa\n"
        "c3\tDining table\textra words\n"
        "\tArmchair\n"
        "-d4\tArmchair\n"
        "+\tArmchair\n"
        "e5f\n"
        "1g\tArmchair\n"
        "10000000000000000\tArmchair\n"
        "ffffffffffffffff\t\n"
        "# a note\n"
        "\n"
        "f6\tTable lamp";
    auto rows = parse_design_rows(text);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].model, 0xa1u);
    EXPECT_EQ(rows[0].label, "Armchair");
    EXPECT_EQ(rows[1].model, 0xb2u);
    EXPECT_EQ(rows[2].label, "Dining table\textra words") << "the label is the rest of the line";
    EXPECT_EQ(rows[3].model, 0xffffffffffffffffu);
    EXPECT_EQ(rows[3].label, "");
    EXPECT_EQ(rows[4].label, "Table lamp") << "a last line without a line feed";

    // The first four carry a row that would be good under the right header, so an empty result
    // must come from the header: another version, a blank after or before it, or none at all. The
    // last is an empty file.
    for (const char* header :
         {"# marrowick designs 2\na1\tArmchair\n", "# marrowick designs 1 \na1\tArmchair\n",
          " # marrowick designs 1\na1\tArmchair\n", "a1\tArmchair\n", ""}) {
        EXPECT_TRUE(parse_design_rows(header).empty()) << header;
    }
}

// The rows are deliberately out of order: Table lamp comes first in the file but second in the
// result. "Hammock" is not in the built-in list and gives no design.
TEST(DesignCatalogue, DesignsComeInTheOrderOfTheBuiltInList) {
    const DesignCatalogue catalogue = build({{0x10, "Table lamp"},
                                             {0x11, "Armchair"},
                                             {0x12, "Rug"},
                                             {0x13, "Armchair"},
                                             {0x14, "armchair"},
                                             {0x15, "Hammock"},
                                             {0x16, "Dining table"},
                                             {0x17, "Television"},
                                             {0x18, "Kettlebell (35 lb)"}});
    EXPECT_THAT(labels(catalogue),
                ElementsAreArray(
                    with_fixed({"Armchair", "Table lamp", "Dining table", "Rug", "Television"})));
    const Design& armchair = *find(catalogue, "Armchair");
    EXPECT_THAT(armchair.variants, ElementsAre(0x11u, 0x13u)) << "in file order";
    EXPECT_EQ(armchair.category, marrowick::design_category::kSeating);
    // The search text is the category's name, then the label in lower case, then extra words for
    // some labels, such as "tv" for Television.
    EXPECT_EQ(armchair.search_text, "seating armchair");
    EXPECT_EQ(find(catalogue, "Television")->search_text, "appliances television tv");
    EXPECT_EQ(find(catalogue, "Dining table")->search_text, "tables dining table");
    EXPECT_EQ(find(catalogue, "Coffee maker")->search_text,
              "appliances coffee maker kitchen drink");
    // An index entry is a pair of positions: model 0x13 is designs[0].variants[1], the second
    // armchair of the first design.
    EXPECT_EQ(catalogue.index.at(0x13).design, 0u);
    EXPECT_EQ(catalogue.index.at(0x13).variant, 1u);
    EXPECT_FALSE(catalogue.index.contains(0x14)) << "labels are matched exactly";
    EXPECT_FALSE(catalogue.index.contains(0x18)) << "a fixed design's label takes no rows";
}

TEST(DesignCatalogue, WhichDesignAModelGoesTo) {
    // One model for two labels: the label that comes first in the built-in list takes it.
    const DesignCatalogue shared = build({{0x20, "Sofa"}, {0x20, "Armchair"}});
    // The Sofa row comes first in the file, yet Armchair wins. Sofa is left without a model, and a
    // label without models makes no design.
    EXPECT_THAT(find(shared, "Armchair")->variants, ElementsAre(0x20u));
    EXPECT_EQ(find(shared, "Sofa"), nullptr);

    // The reserved models never go to a listed label.
    const DesignCatalogue reserved = build({{kCashSafe, "Cabinet"}, {0, "Cabinet"}});
    // Both rows name reserved models, 0 among them, so Cabinet gets nothing, while the safe keeps
    // both of its models.
    EXPECT_EQ(find(reserved, "Cabinet"), nullptr);
    EXPECT_THAT(find(reserved, "Cash safe")->variants, ElementsAre(kCashSafe, kCashSafeSmall));

    // Other fixed designs lose the models that a listed label took, and go when none remain.
    const DesignCatalogue taken = build({{kRadio, "Table lamp"}, {kStereoFirst, "Table"}});
    // The table lamp takes the radio's model and Radio disappears. Stereo also loses one model but
    // has two left, so it stays.
    EXPECT_THAT(find(taken, "Table lamp")->variants, ElementsAre(kRadio));
    EXPECT_EQ(find(taken, "Radio"), nullptr);
    EXPECT_EQ(find(taken, "Stereo")->variants.size(), 2u);
    // The taken model must lead to the design that won it. Subtracting the start of the vector
    // turns the pointer from find into the position that the index stores.
    EXPECT_EQ(taken.index.at(kStereoFirst).design,
              static_cast<uint32_t>(find(taken, "Table") - taken.designs.data()));
}

TEST(DesignCatalogue, TheGuestChairAndTheGymAreOfferedOnlyUnderTheirConditions) {
    EXPECT_THAT(labels(build({})), ElementsAreArray(kAlwaysFixed));
    // One row with the guest chair's model is enough to offer the design, which then stands before
    // the other fixed ones.
    const DesignCatalogue guest = build({{kGuestChair, "Wood chair"}});
    EXPECT_THAT(labels(guest), ElementsAreArray(with_fixed({"Guest chair"})))
        << "whatever the row's label, and without a Wood chair design";
    EXPECT_EQ(find(guest, "Guest chair")->search_text,
              "seating guest chair partner visits wood chair");

    std::vector<std::string> all = kAlwaysFixed;
    all.insert(all.end(), kGym.begin(), kGym.end());
    EXPECT_THAT(labels(build({}, true)), ElementsAreArray(all));
    EXPECT_EQ(find(build({}, true), "Kettlebell (35 lb)")->search_text,
              "appliances kettlebell (35 lb) gym fitness weights");
}

// The catalogue is kept for the rest of the process. This test and the two after it each expect a
// different first catalogue, so each needs a process of its own.
TEST(DesignCatalogue, LoadingSetsTheCatalogueOnce) {
    sim::HostDouble host;
    ASSERT_TRUE(marrowick::claim_host(&host.table()));
    testing_support::TempDir mods;
    mods.write("designs.tsv", "# marrowick designs 1\n1a2b\tArmchair\n" +
                                  fmt::format("{:x}\tWood chair\n", kGuestChair));
    // Must come before load_designs, which decides then whether the gym designs belong. The 19
    // designs are 12 fixed, 5 for the gym, Armchair and Guest chair.
    marrowick::set_gym_equipment_available();
    marrowick::load_designs(mods.path());
    EXPECT_TRUE(host.has_logged("home: 19 designs, 30 furniture models"));

    EXPECT_EQ(marrowick::find_design_label(0x1a2b), "Armchair");
    EXPECT_EQ(marrowick::find_design_label(kGuestChair), "Guest chair");
    EXPECT_EQ(marrowick::find_design_label(0x1a2c), std::nullopt);
    // The file name is the model as 16 hexadecimal digits with leading zeros, so 1a2b becomes
    // 0000000000001a2b.
    EXPECT_EQ(marrowick::design_picture_path(0x1a2b),
              mods.path() + "/pictures/0000000000001a2b.png");
    EXPECT_EQ(marrowick::design_picture_path(kGuestChair),
              mods.path() + "/pictures/4c6de926ef25f81e.png");

    testing_support::TempDir other;
    other.write("designs.tsv", "# marrowick designs 1\n1a2b\tSofa\n");
    // This file calls the same model a Sofa; the answer below would change if a second load
    // replaced the catalogue.
    marrowick::load_designs(other.path());
    EXPECT_EQ(marrowick::find_design_label(0x1a2b), "Armchair") << "the first catalogue stays";
    marrowick::release_host();
}

// The lookup comes first on purpose: reading fixes the catalogue as empty, and the load after it
// no longer changes that, so even the fixed designs are absent.
TEST(DesignCatalogue, ReadBeforeLoadingTheCatalogueStaysEmpty) {
    EXPECT_EQ(marrowick::find_design_label(kRadio), std::nullopt);
    testing_support::TempDir mods;
    marrowick::load_designs(mods.path());
    EXPECT_TRUE(marrowick::design_catalogue().designs.empty());
}

TEST(DesignCatalogue, AMissingOrUnreadableFileLeavesTheFixedDesigns) {
    sim::HostDouble host;
    ASSERT_TRUE(marrowick::claim_host(&host.table()));
    testing_support::TempDir mods;
    // A folder under the file's name cannot be read as text, so loading goes on with no rows at
    // all.
    mods.mkdir("designs.tsv");
    marrowick::load_designs(mods.path());
    EXPECT_THAT(labels(marrowick::design_catalogue()), ElementsAreArray(kAlwaysFixed));
    EXPECT_TRUE(host.has_logged("home: 12 designs, 23 furniture models"));
    marrowick::release_host();
}

// data/designs.tsv and data/pictures/ against the furniture that the double's world knows.
TEST(DesignCatalogue, TheShippedDataMatchTheDoublesWorld) {
    auto text = testing_support::read_text(kSourceDir + "/data/designs.tsv");
    const std::vector<DesignRow> rows = parse_design_rows(text);
    ASSERT_FALSE(rows.empty());
    // Maps each model to its label in the double's world; its size is the number of distinct
    // models, which is compared further down.
    std::map<uint64_t, std::string> world;
    for (const sim::FurnitureModel& furniture : sim::furniture_models())
        world.emplace(furniture.model, furniture.label);
    // Stops at the first row whose model the world does not know, before the catalogue is built
    // from the rows.
    for (const DesignRow& row : rows) {
        ASSERT_TRUE(world.contains(row.model)) << fmt::format("{:016x}", row.model);
    }

    // The gym designs are included, because their models count towards the world's total too.
    const DesignCatalogue catalogue =
        build_design_catalogue(rows, true, kSourceDir + "/data/pictures");
    std::set<uint64_t> offered;
    for (const Design& design : catalogue.designs) {
        for (uint64_t model : design.variants) {
            offered.insert(model);
            EXPECT_EQ(world.at(model), design.label) << fmt::format("{:016x}", model);
            EXPECT_TRUE(std::filesystem::is_regular_file(
                fmt::format("{}/{:016x}.png", catalogue.pictures_folder, model)))
                << design.label;
        }
    }
    // Each offered model was found in the world above, so equal sizes mean that both hold the same
    // models.
    EXPECT_EQ(offered.size(), world.size()) << "every model of the world is offered";
    // Each offered model was found to have its picture, so an equal number of folder entries
    // leaves no room for a stray file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(catalogue.pictures_folder),
                            std::filesystem::directory_iterator{}),
              static_cast<std::ptrdiff_t>(offered.size()))
        << "no picture without a design";
}

}  // namespace
