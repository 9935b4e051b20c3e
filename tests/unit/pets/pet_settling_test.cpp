// Settling a farm animal where its owner stands: on foot, outdoors, on the home's lot, over
// ground; the point rounded as the farm file keeps it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "lots/lots_table.hpp"
#include "pets/pet_files.hpp"
#include "pets/pet_settling.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::Vector3;

constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint32_t kPlayerModel = 0x0b00b1e5;
constexpr uint32_t kCar = 0xca7;     // a car whose roof stands 1.5 m above its pivot
constexpr uint32_t kHouse = 0x4005;  // a house of 10 by 10 m, 4 m high

class PetSettling : public testing_support::WorldTest {
protected:
    PetSettling() {
        // The lot: a square of 20 m at 10 m high, its ground 10 m up.
        auto& table = marrowick::lots_table();
        std::unique_lock lock(table.lock);
        for (Vector3 corner :
             {Vector3{0, 0, 10}, Vector3{20, 0, 10}, Vector3{20, 20, 10}, Vector3{0, 20, 10}}) {
            table.rows.push_back({kHome, marrowick::LotRowKind::Corner, false, corner});
        }
        world.probes.ground_z = 10;
        world.models.shapes[kPlayerModel] = {{-0.4f, -0.4f, -1.0f}, {0.4f, 0.4f, 0.8f}};
        world.models.shapes[kCar] = {{-1, -2, 0}, {1, 2, 1.5f}};
        world.models.shapes[kHouse] = {{-5, -5, 0}, {5, 5, 4}};
        world.entities.player().model = kPlayerModel;
    }
    std::string settle(sim::Vector3 at) {
        world.entities.player().position = at;
        marrowick::Result<Vector3> spot = marrowick::fail("not run");
        run([&] { spot = marrowick::settle_pets_here(kHome); });
        if (!spot) return spot.error();
        return fmt::format("{} {} {}", spot->x, spot->y, spot->z);
    }
    void add(uint32_t model, sim::Vector3 at) {
        sim::Entity entity;
        entity.type = sim::kObjectType;
        entity.model = model;
        entity.position = at;
        world.entities.add(entity);
    }
};

TEST_F(PetSettling, TheOwnerStandsOnFootInTheYard) {
    constexpr const char* kRefused = "stand on foot in this home's yard";
    struct Case {
        const char* what;
        std::function<void()> set_up;
        sim::Vector3 at;
        const char* answer;
    };
    const Case cases[] = {
        {"on the lot", [] {}, {3.456f, 7.891f, 11}, "3.46 7.89 10"},
        {"on a slope of the ground",
         [&] { world.probes.ground_z = 10.15f; },
         {5, 5, 11},
         "5 5 10.15"},
        {"on a car's roof",
         [&] {
             add(kCar, {5, 5, 10});
         },
         {5, 5, 12.5f},
         kRefused},
        {"on the house's roof",
         [&] {
             add(kHouse, {5, 5, 10});
         },
         {5, 5, 15},
         kRefused},
        {"inside the house",
         [&] { world.entities.player().interior = 0x2a; },
         {5, 5, 11},
         kRefused},
        {"beyond the lot line", [] {}, {20.5f, 5, 11}, kRefused},
        {"on a terrace above the lot's height",
         [&] {
             world.probes.patches.push_back({4, 4, 6, 6, 40.5f});
         },
         {5, 5, 41.5f},
         kRefused},
        {"down", [&] { world.entities.player().ped_down = true; }, {5, 5, 11}, kRefused},
        {"falling, the ground far below", [] {}, {5, 5, 12.5f}, kRefused},
    };
    for (const Case& c : cases) {
        world.probes.ground_z = 10;
        world.entities.all().resize(1);
        world.entities.player().interior = 0;
        world.entities.player().ped_down = false;
        world.probes.patches.clear();
        c.set_up();
        EXPECT_EQ(settle(c.at), c.answer) << c.what;
    }
}

TEST_F(PetSettling, AFailedNativeCallIsTheAnswer) {
    break_native(sim::native::kProbeResult.hash);
    EXPECT_EQ(settle({5, 5, 11}), testing_support::broken_text(6, 1));
}

// Every settled coordinate, written with two decimals as the farm file writes it and read
// back, is the same float again; ties, negative values and large ones among them.
TEST(SettledPoint, ReadsBackAsWritten) {
    std::vector<float> values{0.125f, 2.675f, -0.005f, -1193.505f, 4095.995f, 1.0e7f + 0.5f};
    for (int i = -20000; i <= 20000; i += 7)
        values.push_back(static_cast<float>(i) * 0.0137f);
    for (float value : values) {
        const Vector3 rounded = marrowick::round_pet_spot({value, -value, value * 3});
        for (float coordinate : {rounded.x, rounded.y, rounded.z}) {
            const std::string text = fmt::format("{:.2f}", coordinate);
            float read = 0;
            std::from_chars(text.data(), text.data() + text.size(), read);
            EXPECT_EQ(read, coordinate) << value << " as " << text;
        }
        EXPECT_LE(std::fabs(rounded.x - value), 0.005f + std::fabs(value) * 1e-6f) << value;
    }
    // A tie goes the way the written text goes.
    EXPECT_EQ(marrowick::round_pet_spot({0.125f, 0, 0}).x, 0.12f);
    // What does not read back as a number keeps its value.
    const Vector3 odd = marrowick::round_pet_spot({INFINITY, -INFINITY, 1.234f});
    EXPECT_EQ(odd.x, INFINITY);
    EXPECT_EQ(odd.y, -INFINITY);
    EXPECT_EQ(odd.z, 1.23f);
    EXPECT_TRUE(std::isnan(marrowick::round_pet_spot({NAN, 0, 0}).x));
}

}  // namespace
