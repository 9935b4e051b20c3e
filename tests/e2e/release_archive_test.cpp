// The release archive as a player unpacks it: it holds the mod folder's own files and nothing of
// a game's world, and with the simulated world's tables put beside them the library starts from
// that folder as it starts from the build's.
//
// The test runs only through tests/release_archive_check.cmake, which makes the archive with
// cpack, unpacks it and names both here (MARROWICK_RELEASE_ARCHIVE, MARROWICK_RELEASE_FOLDER).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::GameFixture;
using testing_support::LoadedLibrary;

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

TEST(ReleaseArchive, DISABLED_HoldsTheModFolderAndStartsAsAPlayersModFolder) {
    const fs::path archive = environment("MARROWICK_RELEASE_ARCHIVE");
    const fs::path unpacked = environment("MARROWICK_RELEASE_FOLDER");
    ASSERT_FALSE(archive.empty() || unpacked.empty())
        << "run through tests/release_archive_check.cmake";

    // One folder named as the archive: marrowick-<version>-<system>-<processor>.
    std::string name = archive.filename().string();
    ASSERT_TRUE(name.ends_with(".tar.gz")) << name;
    name.resize(name.size() - std::string_view(".tar.gz").size());
    EXPECT_THAT(name, HasSubstr("-Linux-x86_64"));
    std::vector<std::string> top;
    for (const fs::directory_entry& entry : fs::directory_iterator(unpacked))
        top.push_back(entry.path().filename().string());
    ASSERT_THAT(top, ElementsAre(name));
    const fs::path folder = unpacked / name;

    // The library, the notices' key pictures and the player's page; no table of a world.
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    EXPECT_THAT(files, ElementsAre("libmarrowick.so", "marrowick-keys.png", "marrowick.md"));
    EXPECT_EQ(read_whole(folder / "marrowick-keys.png"),
              read_whole(MARROWICK_SOURCE_DIR "/data/marrowick-keys.png"));
    EXPECT_EQ(read_whole(folder / "marrowick.md"),
              read_whole(MARROWICK_SOURCE_DIR "/docs/wyndrel.md"));

    // The player's mod folder: the archive's files, and the world's tables that the player's
    // game brings (the simulated world's, less the picture that the archive brings).
    GameFixture game;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::copy(entry.path(), fs::path(game.mod_folder) / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(MARROWICK_SOURCE_DIR "/data")) {
        if (entry.path().filename() == "marrowick-keys.png") continue;
        fs::copy(entry.path(), fs::path(game.mod_folder) / entry.path().filename(),
                 fs::copy_options::recursive);
    }
    sim::World world;
    world.install(game.game->natives);
    game.write_natives();

    LoadedLibrary library(game.mod_folder + "/libmarrowick.so");
    ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    // The first line names the archive's version: marrowick-0.2.0-rc.25-... logs "marrowick
    // 0.2.0-rc.25 (...) loaded into process ...".
    const std::string prefix = "marrowick-";
    const std::string version = name.substr(prefix.size(), name.find("-Linux") - prefix.size());
    EXPECT_TRUE(std::ranges::any_of(game.host.log_texts(), [&](const std::string& line) {
        return line.starts_with("marrowick " + version + " (") &&
               line.find("loaded into process") != std::string::npos;
    })) << version;
    EXPECT_THAT(game.host.log_texts(),
                Contains("catalogue: 1 places, 3 listings, pack homes: 2, safehouses: 2"));
    ASSERT_THAT(game.host.log_texts(),
                Contains("script tick installed: runs after the game's script update"));
    game.game->thread.run_frames(3);
    EXPECT_TRUE(fs::is_regular_file(fs::path(game.mod_folder) / "marrowick.log"));
    EXPECT_TRUE(world.problems.list().empty());
}

}  // namespace
