// The coat catalogue: its row grammar, the digest that recognises the shipped catalogue, the
// native-coats fallback, the breeds that a pet file's species and coat name, and the names the
// player sees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adoption/coats/coat_catalogue.hpp"
#include "host/host_double.hpp"
#include "language/ui_language.hpp"
#include "lib/host.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::Breed;
using marrowick::PetKind;
using ::testing::ElementsAre;

constexpr uint64_t kPigSpecies = 0x1bbce74e70dfe583;

// The digest of a list of rows, the way the catalogue's authors compute it: FNV-1a 64 with the
// published basis and prime over the kind word and the two numbers' little-endian bytes.
uint64_t digest_of(std::initializer_list<std::tuple<std::string, uint64_t, uint64_t>> rows) {
    uint64_t hash = 14695981039346656037ull;
    auto add = [&](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    for (const auto& [kind, species, coat] : rows) {
        for (char c : kind)
            add(static_cast<uint8_t>(c));
        for (int k = 0; k < 8; ++k)
            add(static_cast<uint8_t>(species >> (8 * k)));
        for (int k = 0; k < 8; ++k)
            add(static_cast<uint8_t>(coat >> (8 * k)));
    }
    return hash;
}

// One dog and one cat.
const std::string kTwoRows =
    "dog\t90672f82474e460f\t0000000100000001\tLabrador\tGolden\n"
    "cat\te69175f200b551c1\t1234567800000009\tDomestic cat\tTabby\n";
const uint64_t kTwoRowsDigest = digest_of({{"dog", 0x90672f82474e460f, 0x0000000100000001},
                                           {"cat", 0xe69175f200b551c1, 0x1234567800000009}});

marrowick::Result<std::vector<Breed>> parse(const std::string& text, uint64_t digest) {
    return marrowick::parse_coat_catalogue(text, "/tables/pets", digest);
}

std::vector<std::string> display_names(const std::vector<Breed>& breeds) {
    std::vector<std::string> names;
    for (const Breed& breed : breeds)
        names.push_back(marrowick::breed_display_name(breed));
    return names;
}

TEST(CoatCatalogue, AcceptedRowsKeepTheirOrderTextsAndPictures) {
    // Comment lines anywhere, CR LF line ends, a plus sign, upper-case digits and a text of 26
    // characters, untrimmed.
    const std::string text =
        "# coats\r\n"
        "dog\t+90672F82474E460F\t0000000100000001\tLabrador\t Golden, from the south\r\n"
        "# between rows\n"
        "cat\te69175f200b551c1\t1234567800000009\tDomestic cat\tTabby\n";
    auto rows = parse(text, kTwoRowsDigest);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], (Breed{"Labrador", " Golden, from the south",
                                 "/tables/pets/90672f82474e460f-0000000100000001.jpg",
                                 0x90672f82474e460f, 0x0000000100000001, PetKind::Dog}));
    EXPECT_EQ((*rows)[1].kind, PetKind::Cat);
    EXPECT_EQ((*rows)[1].coat_key, 0x1234567800000009u);
    // With or without a final line feed the file reads the same.
    EXPECT_EQ(parse(kTwoRows.substr(0, kTwoRows.size() - 1), kTwoRowsDigest),
              parse(kTwoRows, kTwoRowsDigest));
}

TEST(CoatCatalogue, ABadRowRefusesTheWholeFile) {
    const std::string cat = "cat\te69175f200b551c1\t1234567800000009\tDomestic cat\tTabby\n";
    struct Case {
        const char* why;
        std::string dog_row;
    };
    const Case cases[] = {
        {"an empty line", "\n"},
        {"four fields", "dog\t90672f82474e460f\t0000000100000001\tLabrador\n"},
        {"six fields", "dog\t90672f82474e460f\t0000000100000001\tLabrador\tGold\tx\n"},
        {"a kind in capitals", "Dog\t90672f82474e460f\t0000000100000001\tLabrador\tGold\n"},
        {"a horse", "horse\t90672f82474e460f\t0000000100000001\tLabrador\tGold\n"},
        {"species 0", "dog\t0\t0000000100000001\tLabrador\tGold\n"},
        {"a minus sign", "dog\t-90672f82474e460f\t0000000100000001\tLabrador\tGold\n"},
        {"a lone sign", "dog\t+\t0000000100000001\tLabrador\tGold\n"},
        {"65 bits", "dog\t190672f82474e460f\t0000000100000001\tLabrador\tGold\n"},
        {"upper half zero", "dog\t90672f82474e460f\t00000000ffffffff\tLabrador\tGold\n"},
        {"lower half zero", "dog\t90672f82474e460f\tffffffff00000000\tLabrador\tGold\n"},
        {"27 characters",
         "dog\t90672f82474e460f\t0000000100000001\tLabrador\t"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9abcdefghijklmnopqr\n"},
        {"only blanks", "dog\t90672f82474e460f\t0000000100000001\t \u3000 \tGold\n"},
        {"a control character", "dog\t90672f82474e460f\t0000000100000001\tLab\x7frador\tGold\n"},
        {"a C1 control", "dog\t90672f82474e460f\t0000000100000001\tLabrador\tGo\u0085ld\n"},
        {"not UTF-8", "dog\t90672f82474e460f\t0000000100000001\tLabrador\tGo\xffld\n"},
    };
    for (const Case& c : cases) {
        const std::string text = c.dog_row + cat;
        EXPECT_FALSE(parse(text, kTwoRowsDigest)) << c.why;
        // The digest of the rows that would remain cannot make it pass either.
        EXPECT_FALSE(parse(text, digest_of({{"cat", 0xe69175f200b551c1, 0x1234567800000009}})))
            << c.why;
    }
    // The longest texts pass: 26 characters, counted as characters, not bytes.
    const std::string longest =
        "dog\t90672f82474e460f\t0000000100000001\tLabrador\t"
        "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9abcdefghijklmnopqr\n";
    EXPECT_TRUE(parse(longest + cat, kTwoRowsDigest));
}

TEST(CoatCatalogue, TheDigestRepeatsAndBothKindsDecide) {
    EXPECT_TRUE(parse(kTwoRows, kTwoRowsDigest));
    EXPECT_FALSE(parse(kTwoRows, kTwoRowsDigest ^ 1)) << "another catalogue";
    // Reordered rows are another catalogue.
    const std::string swapped =
        kTwoRows.substr(kTwoRows.find('\n') + 1) + kTwoRows.substr(0, kTwoRows.find('\n') + 1);
    EXPECT_FALSE(parse(swapped, kTwoRowsDigest));
    const std::string repeated = kTwoRows + "dog\t90672f82474e460f\t0000000100000001\tLab\tAgain\n";
    EXPECT_FALSE(parse(repeated, digest_of({{"dog", 0x90672f82474e460f, 0x0000000100000001},
                                            {"cat", 0xe69175f200b551c1, 0x1234567800000009},
                                            {"dog", 0x90672f82474e460f, 0x0000000100000001}})));
    const std::string dogs =
        "dog\t90672f82474e460f\t0000000100000001\tLabrador\tGolden\n"
        "dog\t90672f82474e460f\t0000000100000002\tLabrador\tBlack\n";
    EXPECT_FALSE(parse(dogs, digest_of({{"dog", 0x90672f82474e460f, 0x0000000100000001},
                                        {"dog", 0x90672f82474e460f, 0x0000000100000002}})))
        << "no cat";
}

class LoadCoats : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&host.table())); }
    void TearDown() override { marrowick::release_host(); }

    sim::HostDouble host;
    testing_support::TempDir tables;
};

TEST_F(LoadCoats, TheShippedCatalogueIsRecognised) {
    const std::string data = std::string(MARROWICK_SOURCE_DIR) + "/data";
    marrowick::load_coats(data);
    const std::string path = data + "/pets/coats.tsv";
    ASSERT_FALSE(host.log_texts().empty());
    EXPECT_EQ(host.log_texts().back(), "pets: 6 coats in " + path);
    const auto& catalogue = marrowick::coat_catalogue();
    ASSERT_EQ(catalogue.size(), 6u + 7u);
    EXPECT_EQ(catalogue[0].kind, PetKind::Dog);
    EXPECT_EQ(catalogue[5].kind, PetKind::Cat);
    // The farm breeds follow, with pictures in the pets folder.
    EXPECT_EQ(catalogue[6].name, "Horse");
    EXPECT_EQ(catalogue[6].picture, data + "/pets/3221aca0cdc1f58d-0000000000000000.jpg");
    EXPECT_EQ(catalogue[12].name, "Peafowl");
}

TEST_F(LoadCoats, AnUnrecognisedCatalogueLeavesTheNativeCoats) {
    tables.write("pets/coats.tsv", kTwoRows);
    marrowick::load_coats(tables.path(), kTwoRowsDigest ^ 1);
    const std::string path = tables.file("pets/coats.tsv");
    EXPECT_THAT(host.log_texts(), ElementsAre("pets: missing or unrecognised coat catalogue in " +
                                              path + ". Native coats only"));
    const auto& catalogue = marrowick::coat_catalogue();
    ASSERT_EQ(catalogue.size(), 9u);
    EXPECT_EQ(catalogue[0], marrowick::default_breed(PetKind::Dog));
    EXPECT_EQ(catalogue[1], marrowick::default_breed(PetKind::Cat));
    EXPECT_EQ(catalogue[4].name, "Goat");
    EXPECT_EQ(catalogue[4].picture, tables.file("pets/cafd90900985bff8-0000000000000000.jpg"));
}

TEST_F(LoadCoats, AMissingCatalogueIsNativeCoatsOnly) {
    marrowick::load_coats(tables.path());
    EXPECT_THAT(host.log_texts(),
                ElementsAre("pets: missing or unrecognised coat catalogue in " +
                            tables.file("pets/coats.tsv") + ". Native coats only"));
    EXPECT_EQ(marrowick::coat_catalogue().size(), 9u);
}

TEST_F(LoadCoats, AReaderBeforeStartUpKeepsItsFallback) {
    tables.write("pets/coats.tsv", kTwoRows);
    // An early reader fills the native coats, without pictures.
    EXPECT_EQ(marrowick::find_breed(kPigSpecies, "native")->picture, std::nullopt);
    marrowick::load_coats(tables.path(), kTwoRowsDigest);
    EXPECT_EQ(host.log_texts().back(), "pets: 2 coats in " + tables.file("pets/coats.tsv"));
    EXPECT_EQ(marrowick::coat_catalogue().size(), 9u);
    EXPECT_EQ(marrowick::find_breed(0x90672f82474e460f, "0000000100000001"), std::nullopt)
        << "the file waits for the next start";
    EXPECT_EQ(marrowick::find_breed(kPigSpecies, "native")->picture, std::nullopt);
}

TEST_F(LoadCoats, FindBreedReadsThePetFilesCoatColumn) {
    tables.write("pets/coats.tsv", kTwoRows);
    marrowick::load_coats(tables.path(), kTwoRowsDigest);
    // "native" names the defaults and the farm breeds, whatever the file holds.
    EXPECT_EQ(marrowick::find_breed(marrowick::kCatSpecies, "native")->name, "Domestic cat");
    EXPECT_EQ(marrowick::find_breed(marrowick::kCatSpecies, "native")->coat_key, 0u);
    EXPECT_EQ(marrowick::find_breed(marrowick::kDogSpecies, "native"),
              marrowick::default_breed(PetKind::Dog));
    auto pig = marrowick::find_breed(kPigSpecies, "native");
    ASSERT_TRUE(pig);
    EXPECT_EQ(pig->name, "Pig");
    EXPECT_EQ(pig->kind, PetKind::Farm);
    EXPECT_EQ(marrowick::find_breed(0x1234, "native"), std::nullopt);
    EXPECT_EQ(marrowick::default_breed(PetKind::Farm).name, "Horse");
    // A coat key names a catalogue row, with the file's rule for numbers.
    EXPECT_EQ(marrowick::find_breed(0xe69175f200b551c1, "1234567800000009")->coat, "Tabby");
    EXPECT_EQ(marrowick::find_breed(0xe69175f200b551c1, "+1234567800000009")->coat, "Tabby");
    EXPECT_EQ(marrowick::find_breed(0x90672f82474e460f, "1234567800000009"), std::nullopt)
        << "another species";
    for (const char* coat : {"0", "-1234567800000009", "+", "", "12345678000000090", "Native"}) {
        EXPECT_EQ(marrowick::find_breed(0xe69175f200b551c1, coat), std::nullopt) << coat;
    }
}

TEST(BreedNames, CatalogueCoatsStayAsStoredAndNativeCoatsAreTranslated) {
    const Breed golden{"Labrador", "Golden", std::nullopt, marrowick::kDogSpecies, 7, PetKind::Dog};
    const Breed odd_farm{"Llama", "Coat varies", std::nullopt, 0x99, 0, PetKind::Farm};
    const std::vector<Breed> breeds{golden, marrowick::default_breed(PetKind::Dog),
                                    marrowick::default_breed(PetKind::Cat),
                                    marrowick::find_breed(kPigSpecies, "native").value(), odd_farm};
    EXPECT_THAT(display_names(breeds),
                ElementsAre("Labrador \u00b7 Golden", "Labrador \u00b7 Coat varies",
                            "Domestic cat \u00b7 Coat varies", "Pig", "Llama"));
    marrowick::set_current_language(marrowick::UiLanguage::French);
    EXPECT_THAT(display_names(breeds),
                ElementsAre("Labrador \u00b7 Golden", "Labrador \u00b7 Pelage variable",
                            "Chat domestique \u00b7 Pelage variable", "Cochon", "Llama"));
    marrowick::set_current_language(marrowick::UiLanguage::English);
}

TEST(BreedNames, TheSevenFarmSpecies) {
    std::vector<std::string> names;
    for (const marrowick::FarmSpecies& species : marrowick::farm_species())
        names.push_back(std::string(species.name));
    EXPECT_THAT(names, ElementsAre("Horse", "Cow", "Goat", "Sheep", "Pig", "Hen", "Peafowl"));
    auto pig = marrowick::species_record(kPigSpecies);
    ASSERT_TRUE(pig);
    EXPECT_EQ(pig->stand_height, 0.6f);
    EXPECT_EQ(pig->idle.size(), 6u);
    EXPECT_EQ(pig->idle[5].word, "roll");
    EXPECT_EQ(pig->idle[5].action, 0x4aae52dbu);
    EXPECT_EQ(marrowick::species_record(0xd4b6bd5542f359a2)->clearance, 0.4f);
    EXPECT_EQ(marrowick::species_record(marrowick::kDogSpecies), std::nullopt);
}

}  // namespace
