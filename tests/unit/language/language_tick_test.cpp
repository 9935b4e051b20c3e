// The language tick follows the game's language through its native, every tick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "language/language_tick.hpp"
#include "language/translations.hpp"
#include "language/ui_language.hpp"
#include "lib/host.hpp"
#include "mod/tick_all.hpp"
#include "natives/native_table.hpp"
#include "support/unit/tick_runner.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using marrowick::UiLanguage;
using ::testing::ElementsAre;
using testing_support::GameFixture;
using testing_support::run_in_tick;

// Runs the language tick against a simulated native and checks two outcomes: the current language
// and the log lines that begin with "language:". The LanguageTick fixture registers a native whose
// answer the test sets before each tick, which allows ids that no real language has. The failure
// tests use a plain GameFixture, to take the native away or to call the tick with no native table
// loaded. The last test goes through the hooked script update and whole frames instead of calling
// the tick itself.
constexpr uint64_t kLanguageNative = sim::native::kGameLanguage.hash;

// Keeps the order of the log, so the tests can compare the sequence of changes while ignoring
// lines of other origin.
std::vector<std::string> language_lines(const GameFixture& game) {
    std::vector<std::string> lines;
    for (const auto& line : game.host.log_texts()) {
        if (line.starts_with("language:")) lines.push_back(line);
    }
    return lines;
}

class LanguageTick : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler reads game_id at each call, so a test changes the answer by storing a new
        // id, without registering the native again. It passes on all 64 bits, which lets a test
        // fill the upper half.
        game.game->natives.add(
            kLanguageNative, "game_language", 0, 1,
            [this](sim::NativeContext& call) { call.results[0] = game_id.load(); });
    }
    void tick_with(uint64_t id) {
        // The id must be stored before the tick runs, because the native reads it during that
        // tick.
        game_id = id;
        ASSERT_TRUE(run_in_tick(game, [] { marrowick::language_tick(); }));
    }
    GameFixture game;
    std::atomic<uint64_t> game_id{0};
};

TEST_F(LanguageTick, FollowsTheGamesLanguageAndLogsEachChange) {
    tick_with(0);
    EXPECT_EQ(marrowick::current_language(), UiLanguage::English);
    EXPECT_TRUE(language_lines(game).empty()) << "game id 0 on the first tick says nothing";
    tick_with(0xaa176149);
    tick_with(0xaa176149);
    EXPECT_EQ(marrowick::current_language(), UiLanguage::French);
    // Logged as 00001234, and the next tick with plain 0x1234 adds no line, since the low halves
    // are equal. The unknown id 0x4321 after it does add one although the language stays English:
    // the log follows changes of the id, not of the language. So eight ticks give five lines.
    tick_with(0xFFFFFFFF00001234);  // only the low 32 bits are the id
    tick_with(0x1234);
    EXPECT_EQ(marrowick::current_language(), UiLanguage::English);
    tick_with(0x4321);
    tick_with(0x1a5a82da);
    EXPECT_EQ(marrowick::current_language(), UiLanguage::TraditionalChinese);
    tick_with(0x08659ed8);
    EXPECT_THAT(language_lines(game),
                ElementsAre("language: French (game id aa176149)",
                            "language: game id 00001234 is not one Marrowick knows; English",
                            "language: game id 00004321 is not one Marrowick knows; English",
                            "language: TraditionalChinese (game id 1a5a82da)",
                            "language: English (game id 08659ed8)"));
}

TEST(LanguageTickFailure, IsLoggedOnceForTheWholeRun) {
    GameFixture game;
    game.game->natives.remove(kLanguageNative);
    // Five ticks fail alike, yet the list below holds a single line, so a missing native does not
    // fill the log frame after frame.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(run_in_tick(game, [] { marrowick::language_tick(); }));
    EXPECT_THAT(language_lines(game),
                ElementsAre("language: no native 397CA033246E825A in this build; Marrowick stays "
                            "in English"));
    EXPECT_EQ(marrowick::current_language(), UiLanguage::English);
}

TEST(LanguageTickOutsideTheTick, IsRefusedAndTheLanguageStays) {
    GameFixture game;
    // The host is claimed so that the refusal has a log to go to, but no native table is loaded.
    marrowick::claim_host(&game.host.table());
    // Polish makes a reset visible: had the refused tick set English, the check at the end would
    // fail.
    marrowick::set_current_language(UiLanguage::Polish);
    marrowick::language_tick();
    EXPECT_THAT(game.host.log_texts(),
                ElementsAre("language: no native table is loaded; Marrowick stays in English"));
    EXPECT_EQ(marrowick::current_language(), UiLanguage::Polish);
}

// The whole dispatcher as the hook runs it: the game switches to Japanese and the next frame
// shows the player's texts in Japanese.
TEST(LanguageThroughTheTick, TheNextFrameTranslatesIntoJapanese) {
    GameFixture game;
    // The order matters: the natives file is written before the table is loaded from the mod
    // folder, and the hook is in place before any frame runs.
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    game.write_natives();
    ASSERT_TRUE(marrowick::load_native_table(game.mod_folder, game.image->address()));
    ASSERT_TRUE(marrowick::hook_script_update(game.image->address(), marrowick::tick_all));
    game.game->thread.run_frames(3);
    EXPECT_EQ(marrowick::tr("Invalid settings"), "Invalid settings");
    game.game->language.set("ja");
    // One frame has to be enough for the switch; the three before it ran in English, where tr
    // returns its own key.
    game.game->thread.run_frames(1);
    EXPECT_EQ(marrowick::current_language(), UiLanguage::Japanese);
    EXPECT_EQ(marrowick::tr("Invalid settings"), "設定が無効です");
    // The pattern is translated and the argument put in unchanged, so "disk full" stays as passed.
    EXPECT_EQ(marrowick::tr_format("Cannot save settings: {}", "disk full"),
              "設定を保存できません：disk full");
    EXPECT_TRUE(game.host.has_logged("language: Japanese (game id 8cc421eb)"));
}

}  // namespace
