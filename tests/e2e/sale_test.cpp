// The for-sale sign through the real library: the player comes up to 14 Larkspur Rise of the
// shipped tables, the props tick puts the sign's prop up, the purchase prompt appears at the
// sign within 48 m and not while the editor is open, a press just after a directory choice or
// during the purchase does nothing, and a press buys the home from checking through the whole
// purchase; once the home is owned its prompt is retired and its sign prop taken away.
//
// The library's functions used here are found in its symbol table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

constexpr uint32_t kHome = 0x1a2b0001;  // 14 Larkspur Rise, its sign in data/signs.tsv
constexpr uint64_t kPayer = 0x51a0;
constexpr int64_t kChecking = 1500000;

using CopySignProps = marrowick::SignPropsCopy (*)();
using NoArguments = void (*)();
using IsPurchaseUnderWay = bool (*)();
using PublishHomeEditor = void (*)(bool);
using PublishDirectorySelection = void (*)(uint64_t);
using ProgramMillis = uint64_t (*)();

class SaleSign : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                              std::filesystem::copy_options::recursive);
        world.install(game.game->natives);
        world.install_sign_drawables(*game.image, game.game->props);
        world.follow_frames(game.game->scripts);
        // One of the game's scripts, in whose context the sign objects are made.
        game.game->creation.set_object_script();
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        checking = world.inventories.open_accounts(kPayer, kChecking);
        world.inventories.spend_timing = {5, false};
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(), Contains("signs: 2 custom sign positions"));
        ASSERT_THAT(game.host.log_texts(),
                    Contains("script tick installed: runs after the game's script update"));
        copy_sign_props = library.symbol<CopySignProps>(sim::kCopySignPropsSymbol);
        mark_properties_changed = library.symbol<NoArguments>(sim::kMarkPropertiesChangedSymbol);
        program_millis = library.symbol<ProgramMillis>(sim::kProgramMillisSymbol);
        is_purchase_under_way = library.symbol<IsPurchaseUnderWay>(sim::kIsPurchaseUnderWaySymbol);
        publish_home_editor = library.symbol<PublishHomeEditor>(sim::kPublishHomeEditorSymbol);
        publish_directory_selection =
            library.symbol<PublishDirectorySelection>(sim::kPublishDirectorySelectionSymbol);
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }

    // Ticks, each with a scan, until the props tick stands a shown prop at every wanted sign
    // and the scan after it has seen them, or a few seconds have passed.
    void scan() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int settled = 0;
        while (settled < 2 && std::chrono::steady_clock::now() < deadline) {
            mark_properties_changed();
            game.game->thread.run_frames(1);
            const marrowick::SignPropsCopy props = copy_sign_props();
            bool all_shown = true;
            for (const marrowick::SaleSign& sign : props.wanted) {
                all_shown = all_shown &&
                            std::any_of(props.placed.begin(), props.placed.end(),
                                        [&](const auto& p) { return p.shown && p.sign == sign; });
            }
            settled = all_shown ? settled + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void stand_at(const marrowick::Vector3& at) {
        world.entities.player().position = {at.x, at.y, at.z};
    }
    std::optional<sim::Prompt> prompt() const {
        const std::vector<sim::Prompt> live = world.prompts.live();
        if (live.empty()) return std::nullopt;
        return live.front();
    }
    std::vector<std::string> sale_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("sale: ")) lines.push_back(line);
        }
        return lines;
    }
    // Presses the prompt and runs the ticks that follow.
    void press(uint64_t frames = 1) {
        ASSERT_TRUE(prompt());
        ASSERT_TRUE(world.prompts.press(prompt()->handle));
        game.game->thread.run_frames(frames);
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::Guid checking{};
    CopySignProps copy_sign_props = nullptr;
    NoArguments mark_properties_changed = nullptr;
    ProgramMillis program_millis = nullptr;
    IsPurchaseUnderWay is_purchase_under_way = nullptr;
    PublishHomeEditor publish_home_editor = nullptr;
    PublishDirectorySelection publish_directory_selection = nullptr;
};

TEST_F(SaleSign, ThePlayerComesUpToTheSignAndBuysTheHomeThroughItsPrompt) {
    // The shipped row of the home's sign, and its front point.
    const marrowick::SaleSign sign{kHome, -1203.5f, -331.25f, 37.6f, 215.5f};
    const marrowick::Vector3 front = marrowick::sign_front_point(sign);

    stand_at({front.x + 48.5f, front.y, front.z});
    scan();
    EXPECT_FALSE(prompt()) << "48.5 m away";
    EXPECT_THAT(copy_sign_props().wanted, IsEmpty());

    publish_home_editor(true);
    stand_at({front.x + 48, front.y, front.z});
    scan();
    EXPECT_FALSE(prompt()) << "the editor is open";
    EXPECT_THAT(copy_sign_props().wanted, ::testing::ElementsAre(sign));
    publish_home_editor(false);
    scan();
    ASSERT_TRUE(prompt()) << "exactly 48 m away";
    ASSERT_EQ(copy_sign_props().placed.size(), 1u);
    const marrowick::PlacedSignCopy placed = copy_sign_props().placed[0];
    ASSERT_TRUE(placed.drawable) << "the props tick put the sign's prop up";
    EXPECT_EQ(world.drawables.drawable_in_use({placed.entity.index, placed.entity.tag}),
              *placed.drawable + 256)
        << "far, 48 m away";
    EXPECT_EQ(marrowick::Vector3(prompt()->at), front);
    ASSERT_FALSE(world.hud.prompts.empty());
    EXPECT_EQ(world.hud.prompts.back().text, "Buy 14 Larkspur Rise, $385,000");
    EXPECT_EQ(world.hud.prompts.back().handle, prompt()->handle);

    // The player walks up to the sign.
    world.walk_player_to({front.x + 1, front.y, front.z - 0.9f}, 2);
    game.game->thread.run_until([&] { return !world.is_player_walking(); }, 100);

    // The directory looks at the player every 180 ms at most while nothing is chosen: let it see
    // the player in free roam before the pause, or it finds the pause unusable and drops the
    // choice below at once.
    const uint64_t looked = program_millis() + 200;
    const auto settle_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (program_millis() < looked && std::chrono::steady_clock::now() < settle_deadline) {
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // A choice in the directory, as the directory makes it: in the game's pause menu, where the
    // directory keeps it fresh (a choice outside a usable pause is dropped at its next tick).
    world.gates.pause_menu = true;
    publish_directory_selection(program_millis() + 4000);
    press(3);
    EXPECT_THAT(sale_lines(), ::testing::Not(Contains(::testing::HasSubstr("pressed"))))
        << "just after a directory choice";
    publish_directory_selection(0);
    world.gates.pause_menu = false;

    press();
    EXPECT_THAT(sale_lines(),
                Contains("sale: pressed at the sign: buying 14 Larkspur Rise (0 m) for $385000 "
                         "from the played character's checking account ($1500000, inventory "
                         "51a0); all its money before: $1500000"));
    ASSERT_TRUE(is_purchase_under_way());
    const size_t pressed_lines = sale_lines().size();
    press();
    EXPECT_EQ(sale_lines().size(), pressed_lines) << "a press during its purchase is dropped";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((is_purchase_under_way() || prompt()) && std::chrono::steady_clock::now() < deadline) {
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(is_purchase_under_way());
    EXPECT_EQ(world.inventories.find(kPayer, checking)->quantity, kChecking - 385000);
    EXPECT_THAT(game.host.log_texts(),
                Contains(::testing::StartsWith("buy: 14 Larkspur Rise is owned, bought for")));
    EXPECT_FALSE(prompt()) << "withdrawn once the home is owned";
    EXPECT_THAT(sale_lines(), Contains("sale: retired sign prompt 1a2b0001"));
    EXPECT_THAT(copy_sign_props().wanted, IsEmpty());
    game.game->thread.run_frames(2);
    EXPECT_THAT(copy_sign_props().placed, IsEmpty()) << "its sign prop is taken away";
    EXPECT_THAT(game.host.log_texts(), Contains("props: retired sign 1a2b0001"));
}

}  // namespace
