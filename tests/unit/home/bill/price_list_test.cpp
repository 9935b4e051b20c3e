// The built-in furniture price list and the price of one piece: the size factor, the price
// steps, the percentage, and the model boxes asked of the game once per model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <set>

#include "home/bill/price_list.hpp"
#include "lib/folders.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::apply_furniture_percent;
using marrowick::list_furniture_price;
using marrowick::ModelExtents;
using marrowick::round_furniture_price;

constexpr uint64_t kModelExtentsNative = sim::native::kModelExtents.hash;

// A box of the given sides standing on the origin.
ModelExtents box(float dx, float dy, float dz) {
    return ModelExtents{{-dx / 2, -dy / 2, 0}, {dx / 2, dy / 2, dz}};
}

TEST(PriceList, TheHundredRowsInTheirOrder) {
    auto list = marrowick::built_in_price_list();
    ASSERT_EQ(list.size(), 100u);
    std::set<std::string_view> kinds;
    for (const auto& entry : list)
        kinds.insert(entry.kind);
    EXPECT_EQ(kinds.size(), 100u) << "every kind once";
    EXPECT_EQ(list[0].kind, "Armchair");
    EXPECT_EQ(list[72].kind, "Television");
    EXPECT_EQ(list[72].base_price, 700u);
    EXPECT_FLOAT_EQ(list[72].reference_footprint, 0.85f);
    EXPECT_EQ(list[86].kind, "Kettlebell (35 lb)");
    EXPECT_EQ(list[99].kind, "Food tray");
    EXPECT_EQ(list[99].base_price, 20u);
    EXPECT_FLOAT_EQ(list[99].reference_footprint, 0.1f);

    ASSERT_NE(marrowick::find_price_list_entry("Chest fly machine"), nullptr);
    EXPECT_EQ(marrowick::find_price_list_entry("Chest fly machine")->base_price, 1800u);
    EXPECT_EQ(marrowick::find_price_list_entry("armchair"), nullptr) << "case-sensitive";
    EXPECT_EQ(marrowick::find_price_list_entry("Armchair "), nullptr);
}

TEST(PriceList, TheListPriceOfAPiece) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        const char* kind;
        std::optional<ModelExtents> extents;
        uint32_t price;
    };
    const Case cases[] = {
        // (0.9 / 0.75)^0.6 = 1.116: 502 is rounded to the step of 10.
        {"an armchair of 1.0 x 0.5 x 0.9", "Armchair", box(1.0f, 0.5f, 0.9f), 500},
        {"the two largest sides make the footprint", "Armchair", box(0.9f, 1.0f, 0.5f), 500},
        {"no box", "Armchair", std::nullopt, 450},
        {"an unlisted kind without a box", "Hammock", std::nullopt, 100},
        {"an unlisted kind at 0.5 m2", "Hammock", box(1, 0.5f, 0.2f), 100},
        {"a side of 20 m", "Sofa", box(20, 1, 1), 1200},
        {"a flat box", "Sofa", box(2, 1, 0), 1200},
        {"a box turned inside out", "Sofa", ModelExtents{{1, 1, 1}, {0, 0, 0}}, 1200},
        {"a box that is not a number", "Sofa", box(nan, 1, 1), 1200},
        // 0.5 x 15 = 7.5: halfway between two steps of 5, rounded up.
        {"a factor of at least 0.5", "Candle", box(0.01f, 0.01f, 0.01f), 10},
        // 2.5 x 110 = 275: halfway between two steps of 10, rounded up.
        {"a factor of at most 2.5", "Chair", box(2, 2, 1), 280},
        {"the least price", "Dog toy", box(0.01f, 0.01f, 0.01f), 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list_furniture_price(c.kind, c.extents), c.price) << c.what;
    }
}

TEST(PriceList, StepsAndThePercentage) {
    struct Step {
        float raw;
        uint32_t price;
    };
    const Step steps[] = {{2, 5},        {97.4f, 95},        {99.9f, 100},   {100, 100},
                          {104.9f, 100}, {105, 110},         {999, 1000},    {1024, 1000},
                          {1025, 1050},  {9974, 9950},       {10049, 10000}, {10050, 10100},
                          {-3, 5},       {5e9f, 4294967295u}};
    for (const Step& s : steps) {
        EXPECT_EQ(round_furniture_price(s.raw), s.price) << s.raw;
    }
    struct Percent {
        uint32_t price;
        uint32_t percent;
        uint32_t result;
    };
    const Percent percents[] = {
        {100, 100, 100},
        {100, 50, 50},
        {100, 1, 1},
        {5, 1, 1},
        {5, 10, 1},
        {150, 1, 2},
        {125, 2, 3},
        {249, 1, 2},
        {500, 10000, 50000},
        {2147483647, 10000, 2147483647},
        {4294967295u, 200, 2147483647},
    };
    for (const Percent& p : percents) {
        EXPECT_EQ(apply_furniture_percent(p.price, p.percent), p.result)
            << p.price << " at " << p.percent << "%";
    }
}

// The price asked of the game's model box, with the settings of a profile folder.
class FurniturePrice : public testing_support::WorldTest {
protected:
    FurniturePrice() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
    }
    ~FurniturePrice() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void use_settings(const std::string& rows) {
        // The settings are loaded once a run; a test that changes them replaces them as the
        // Settings page does.
        auto settings = marrowick::parse_settings_lines(
            "# marrowick settings 2\n100\t100\t6\t4096\t72\n" + rows + "# end\n");
        ASSERT_TRUE(settings);
        marrowick::replace_settings(std::move(*settings));
    }
    uint32_t price(std::string_view kind, uint64_t model) {
        uint32_t answer = 0;
        run([&] { answer = marrowick::furniture_price(kind, model); });
        return answer;
    }
    size_t extents_calls() const {
        auto hashes = called();
        return static_cast<size_t>(std::count(hashes.begin(), hashes.end(), kModelExtentsNative));
    }
};

TEST_F(FurniturePrice, TheGamesBoxIsAskedOncePerModel) {
    constexpr uint32_t kArmchair = 0x51a7c4a1;
    world.models.shapes[kArmchair] = {{-0.5f, -0.25f, 0}, {0.5f, 0.25f, 0.9f}};
    EXPECT_EQ(price("Armchair", kArmchair), 500u);
    world.models.shapes.erase(kArmchair);
    EXPECT_EQ(price("Armchair", kArmchair), 500u) << "the box is kept";
    EXPECT_EQ(extents_calls(), 1u);

    // A model that the game gives no box for is priced at its base, and asked again later.
    constexpr uint32_t kSofa = 0x50fa;
    EXPECT_EQ(price("Sofa", kSofa), 1200u);
    world.models.shapes[kSofa] = {{0, 0, 0}, {4, 2, 1}};
    EXPECT_EQ(price("Sofa", kSofa), 2850u) << "(8 / 1.9)^0.6 = 2.37: 2843 to the step of 50";
    EXPECT_EQ(extents_calls(), 3u);

    // Outside the script tick the game cannot be asked: the base price, nothing kept.
    constexpr uint32_t kStool = 0x5700;
    world.models.shapes[kStool] = {{0, 0, 0}, {2, 2, 2}};
    EXPECT_EQ(marrowick::furniture_price("Stool", kStool), 70u);
    EXPECT_EQ(price("Stool", kStool), 180u) << "70 x 2.5 = 175, halfway to the next step of 10";
}

TEST_F(FurniturePrice, ThePercentageAndTheSwitch) {
    constexpr uint32_t kTable = 0x7ab1e;
    world.models.shapes[kTable] = {{0, 0, 0}, {1, 1, 0.7f}};
    EXPECT_EQ(price("Table", kTable), 300u);
    use_settings("00000f02\t50\n");
    EXPECT_EQ(price("Table", kTable), 150u);
    use_settings("00000f02\t1\n");
    EXPECT_EQ(price("Table", kTable), 3u);
    use_settings("00000f02\t0\n");
    EXPECT_EQ(price("Table", kTable), 0u);
    use_settings("00000f01\t0\n");
    EXPECT_EQ(price("Table", kTable), 0u) << "furniture prices switched off";
}

}  // namespace
