// The for-sale sign props through the real library over the shipped tables: the player goes past
// every home for sale in turn; at each the props tick puts a sign object of the sign's model at
// the home's sign with the program's drawable swapped in (the game double checks the record
// byte by byte), the sale tick puts the purchase prompt up there because the prop stands, and a
// press buys the home; once it is owned its sign prop is taken away, the game's own drawable
// back first. The library's functions used here are found in its symbol table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "props/sign_props.hpp"
#include "sale_sign/sale_sign.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint64_t kPayer = 0x51a0;
constexpr int64_t kChecking = 2500000;

// The homes for sale in data/: their keys, names and where the player stands beside each (at
// the home's listed position, within reach of its sign).
struct Home {
    uint32_t key;
    const char* name;
    sim::Vector3 at;
};
const Home kHomes[] = {
    {0x1a2b0001, "14 Larkspur Rise", {-1196.80f, -337.90f, 38.40f}},
    {0x1a2b0002, "Dunmore Lane Bungalow", {318.40f, 1774.60f, 12.90f}},
    {0x1a2b0006, "Apartment 5C, Marlow Tower", {-612.30f, 214.80f, 81.10f}},
    {0xe0010001, "Cliffside Cottage", {-1840.50f, 980.20f, 64.30f}},
    {0xe0010002, "Old Mill House", {2215.70f, 3302.40f, 44.90f}},
};

using CopySignProps = marrowick::SignPropsCopy (*)();
using NoArguments = void (*)();
using IsPurchaseUnderWay = bool (*)();

class SignProps : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                              std::filesystem::copy_options::recursive);
        world.install(game.game->natives);
        world.install_sign_drawables(*game.image, game.game->props);
        world.follow_frames(game.game->scripts);
        game.game->creation.set_object_script();
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        world.inventories.open_accounts(kPayer, kChecking);
        world.inventories.spend_timing = {3, false};
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(),
                    Contains("script tick installed: runs after the game's script update"));
        copy_sign_props = library.symbol<CopySignProps>(sim::kCopySignPropsSymbol);
        mark_properties_changed = library.symbol<NoArguments>(sim::kMarkPropertiesChangedSymbol);
        is_purchase_under_way = library.symbol<IsPurchaseUnderWay>(sim::kIsPurchaseUnderWaySymbol);
        ASSERT_TRUE(copy_sign_props && mark_properties_changed && is_purchase_under_way);
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    // Game frames, each with a scan of the sale tick, until the condition holds; false after
    // some seconds.
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            mark_properties_changed();
            game.game->thread.run_frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::optional<marrowick::PlacedSignCopy> placed_sign(uint32_t key) {
        for (const marrowick::PlacedSignCopy& placed : copy_sign_props().placed) {
            if (placed.sign.key == key) return placed;
        }
        return std::nullopt;
    }
    std::optional<sim::Prompt> prompt_at(const marrowick::SaleSign& sign) const {
        for (const sim::Prompt& prompt : world.prompts.live()) {
            if (marrowick::Vector3(prompt.at) == marrowick::sign_front_point(sign)) return prompt;
        }
        return std::nullopt;
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    CopySignProps copy_sign_props = nullptr;
    NoArguments mark_properties_changed = nullptr;
    IsPurchaseUnderWay is_purchase_under_way = nullptr;
};

TEST_F(SignProps, EveryHomeForSaleGetsItsSignPropWithTheProgramsDrawableAndLosesItWhenBought) {
    for (const Home& home : kHomes) {
        SCOPED_TRACE(home.name);
        world.entities.player().position = home.at;
        ASSERT_TRUE(frames_until([&] {
            const auto placed = placed_sign(home.key);
            return placed && placed->shown && copy_sign_props().wanted.size() == 1;
        })) << "the sign's prop stands shown";
        const marrowick::SignPropsCopy props = copy_sign_props();
        EXPECT_EQ(props.placed.size(), 1u) << "the signs of the homes passed before are gone";
        const marrowick::PlacedSignCopy placed = *placed_sign(home.key);
        EXPECT_EQ(placed.sign, props.wanted[0]);
        const sim::EntityHandle entity{placed.entity.index, placed.entity.tag};
        sim::Entity* object = world.entities.find(entity);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->model_hash, sim::sign_props::kModel);
        EXPECT_EQ(marrowick::Vector3(object->position), marrowick::sign_front_point(placed.sign));
        ASSERT_TRUE(placed.drawable);
        const uint64_t in_use = world.drawables.drawable_in_use(entity);
        EXPECT_TRUE(in_use == *placed.drawable || in_use == *placed.drawable + 256)
            << "one of the record's two levels";
        EXPECT_THAT(world.drawables.check_sign_record(*placed.drawable), IsEmpty());

        // The prompt is up because the prop stands; a press buys the home.
        ASSERT_TRUE(frames_until([&] { return prompt_at(placed.sign).has_value(); }));
        ASSERT_TRUE(world.prompts.press(prompt_at(placed.sign)->handle));
        ASSERT_TRUE(frames_until([&] {
            return !is_purchase_under_way() && !placed_sign(home.key) && !prompt_at(placed.sign);
        })) << "bought, its prompt and its prop taken away";
        EXPECT_THAT(game.host.log_texts(),
                    Contains(::testing::StartsWith(fmt::format("buy: {} is owned", home.name))));
        EXPECT_THAT(game.host.log_texts(),
                    Contains(fmt::format("props: retired sign {:08x}", home.key)));
        EXPECT_TRUE(object->deleted);
        EXPECT_EQ(world.drawables.drawable_in_use(entity), world.drawables.own().drawable)
            << "the game's own drawable back before the object went";
    }
    EXPECT_EQ(world.drawables.requests.size(), 3u) << "the textures loaded once for every sign";
    EXPECT_EQ(world.drawables.buffers.size(), 4u) << "the levels of detail made once";
    EXPECT_FALSE(copy_sign_props().disabled);
}

}  // namespace
