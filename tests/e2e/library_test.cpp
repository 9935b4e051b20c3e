// The built library as Wyndrel sees it: its exports, its entry and its start-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::built_library_path;
using testing_support::GameFixture;
using testing_support::LoadedLibrary;

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(Library, ExportsExactlyTheEntryWithCLinkage) {
    const std::string symbols =
        run("nm -D --defined-only --format=posix '" + built_library_path() + "'");
    EXPECT_EQ(symbols.substr(0, symbols.find(' ')), "wyndrel_mod_entry") << symbols;
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), '\n'), 1) << symbols;
    EXPECT_THAT(symbols, HasSubstr("wyndrel_mod_entry T ")) << "a function, not mangled";
}

TEST(Library, CarriesItsDecodersAndTheFontRasterizerInside) {
    const std::string needed = run("ldd '" + built_library_path() + "'");
    ASSERT_THAT(needed, HasSubstr("libc.so")) << needed;
    for (const char* outside : {"freetype", "png", "jpeg", "brotli", "libz"})
        EXPECT_THAT(needed, Not(HasSubstr(outside))) << needed;
    // They are in the library, as local symbols of its own.
    const std::string symbols =
        run("nm --defined-only --format=posix '" + built_library_path() + "'");
    for (const char* inside : {"FT_Init_FreeType t ", "png_image_begin_read_from_memory t ",
                               "jpeg_read_header t ", "inflate t "}) {
        EXPECT_THAT(symbols, HasSubstr(std::string("\n") + inside)) << inside;
    }
}

TEST(Library, EntryAndStartUpThroughTheRealLibrary) {
    GameFixture game;
    LoadedLibrary library(built_library_path());
    ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    auto lines = game.host.log_texts();
    EXPECT_THAT(lines, Contains("owners' records in " + game.save_folder));
    EXPECT_THAT(lines,
                Contains(fmt::format("game image (PE 6af783d4) at {:#x}", game.image->address())));
    EXPECT_TRUE(std::filesystem::exists(game.mod_folder + "/marrowick.log"));

    // The callbacks work, and after unload they find no host.
    const auto& callbacks = game.host.callbacks();
    EXPECT_EQ(callbacks.on_key(nullptr, 0x41, 1, 0), 0) << "no panel holds the keyboard";
    callbacks.on_frame_input(nullptr, 0, 0);
    callbacks.on_unload(nullptr);
    callbacks.on_frame_input(nullptr, 0, 0);
    EXPECT_TRUE(game.host.capture_calls().empty());
}

// Two copies of the library in one process, as a launcher that loads two mods folders makes
// them: the first runs on, the second stops at once, whatever its file is called.
struct SecondCopy {
    const char* name;
    const char* second_file;
};

void PrintTo(const SecondCopy& value, std::ostream* out) {
    *out << value.name;
}

class LibrarySecondCopy : public ::testing::TestWithParam<SecondCopy> {};

TEST_P(LibrarySecondCopy, StopsWhileTheFirstRunsOn) {
    GameFixture game;
    const std::string first = game.root.mkdir("first") + "/libmarrowick.so";
    const std::string second = game.root.mkdir("second") + "/" + GetParam().second_file;
    std::filesystem::copy_file(built_library_path(), first);
    std::filesystem::copy_file(built_library_path(), second);

    LoadedLibrary one(first);
    ASSERT_EQ(one.enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    const size_t first_lines = game.host.log_texts().size();
    ASSERT_EQ(game.host.log_texts().back(),
              "script tick installed: runs after the game's script update");

    sim::HostCallbacks other_callbacks{};
    other_callbacks.size = 64;
    LoadedLibrary two(second);
    ASSERT_EQ(two.enter(&game.host.table(), &other_callbacks), 1) << "each copy has its own slot";
    const std::string stop =
        "Marrowick stopped: another copy of Marrowick already runs in this game. Keep one copy: "
        "look in every mods folder your launcher loads.";
    ASSERT_TRUE(game.host.wait_for_log([&](const std::string& line) { return line == stop; }, 20));
    auto lines = game.host.log_texts();
    const std::vector<std::string> second_lines(lines.begin() + first_lines, lines.end());
    EXPECT_THAT(second_lines, ElementsAre(StartsWith("marrowick "), stop))
        << "the second copy stops before it touches the profile";

    // The first copy's tick goes on.
    game.game->thread.run_frames(3);
    EXPECT_EQ(game.game->scripts.leaves(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Copies, LibrarySecondCopy,
                         ::testing::Values(SecondCopy{"SameNameInAnotherFolder", "libmarrowick.so"},
                                           SecondCopy{"AnotherName", "libmarrowick-1.so"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host may unload the mod and enter it again: the library goes on as it started, its tick
// with the host given now, and start-up does not run a second time.
TEST(Library, EnteringAgainAfterAnUnloadResumesTheRunningLibrary) {
    GameFixture game;
    LoadedLibrary library(built_library_path());
    ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    game.game->thread.run_frames(2);
    ASSERT_EQ(game.game->scripts.leaves(), 2u);
    const std::vector<std::string> before = game.host.log_texts();

    game.host.callbacks().on_unload(nullptr);
    game.game->thread.run_frames(2);
    EXPECT_EQ(game.game->scripts.leaves(), 2u) << "no tick without a host";

    const uint64_t on_key = game.host.callback_slot(sim::host_callbacks::kOnKey);
    std::memset(&game.host.callbacks().empty_08, 0xAB, 56);
    ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
    const std::string resumed =
        "wyndrel: entered again after an unload: Marrowick goes on as it started";
    ASSERT_TRUE(
        game.host.wait_for_log([&](const std::string& line) { return line == resumed; }, 20));
    EXPECT_EQ(game.host.callback_slot(sim::host_callbacks::kFirstEmpty), 0u);
    EXPECT_EQ(game.host.callback_slot(sim::host_callbacks::kOnKey), on_key)
        << "the callbacks are filled again";
    game.game->thread.run_frames(2);
    EXPECT_EQ(game.game->scripts.leaves(), 4u) << "the first run's tick goes on";

    std::vector<std::string> after = game.host.log_texts();
    after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_THAT(after, ElementsAre(resumed)) << "no second start-up, no stop line";
}

// The host may unload the mod and close the library right after the entry, while the start
// thread still runs in it: the library stays mapped for the rest of the process.
TEST(Library, UnloadAndCloseRightAfterTheEntryLeaveTheLibraryMapped) {
    // The start threads outlive the test: the host they were given stays, and only its folders
    // go when the process ends.
    static GameFixture* const game = new GameFixture();
    // A start thread may still be writing its log there as the process ends: the removal is
    // tried again rather than thrown out of exit.
    std::atexit([] {
        std::error_code error;
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::filesystem::remove_all(game->root.path(), error);
            if (!error) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const std::string path = built_library_path();
    using Entry = uint8_t (*)(sim::HostTable*, sim::HostCallbacks*);
    for (int round = 0; round < 5; ++round) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<Entry>(dlsym(handle, "wyndrel_mod_entry"));
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry(&game->host.table(), &game->host.callbacks()), 1) << "round " << round;
        game->host.callbacks().on_unload(nullptr);
        ASSERT_EQ(dlclose(handle), 0);
        void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(still, nullptr) << "round " << round << ": closed under its start thread";
        if (still != nullptr) dlclose(still);
    }
}

}  // namespace
