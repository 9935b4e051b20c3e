// The host services of the bridge: code patches, memory near the game, the save folder, and
// what is left of them after the host unloads the mod.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>

#include "lib/host.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/callbacks.hpp"
#include "wyndrel/input_capture.hpp"

namespace {

using marrowick::alloc_near_game;
using marrowick::make_host_save_folder;
using marrowick::patch_game_code;
using testing_support::GameFixture;

// Unloading drops the claimed host. Patching and allocation then return an error text, the save
// folder has only an empty result, and the double must have seen no patch call.
TEST(HostServices, NothingWorksAfterUnload) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    marrowick::on_unload(nullptr);

    std::array<uint8_t, 4> bytes{};
    auto patched = patch_game_code(game.image->address(0x2000), bytes, bytes);
    ASSERT_FALSE(patched);
    EXPECT_EQ(patched.error(), "no Wyndrel host");
    EXPECT_EQ(make_host_save_folder(), std::nullopt);
    auto placed = alloc_near_game(bytes);
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error(), "no Wyndrel host");
    EXPECT_TRUE(game.host.patch_calls().empty());
}

TEST(HostServices, PatchRefusals) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    const uint64_t site = game.image->address(0x2000);
    // The image holds zeros at this place, so four zero bytes are the right old code. The longer
    // array serves only to make the lengths differ.
    std::array<uint8_t, 4> old_bytes{};
    std::array<uint8_t, 5> longer{};

    auto differing = patch_game_code(site, old_bytes, longer);
    ASSERT_FALSE(differing);
    EXPECT_EQ(differing.error(), "a patch of another length than the code it replaces");
    EXPECT_TRUE(game.host.patch_calls().empty()) << "the length check needs no host call";

    // The lengths agree now, so the call reaches the host, which refuses because the old bytes are
    // not those in the image. The error names the address so that the log tells which patch
    // failed.
    std::array<uint8_t, 4> stale{1, 2, 3, 4};
    auto refused = patch_game_code(site, stale, old_bytes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), fmt::format("Wyndrel refused the patch at {:#x}", site));

    std::array<uint8_t, 4> fresh{0x90, 0x90, 0x90, 0xC3};
    EXPECT_TRUE(patch_game_code(site, old_bytes, fresh));
    // The bytes 90 90 90 C3 read as a little-endian 32-bit value give 0xC3909090.
    EXPECT_EQ(game.image->get<uint32_t>(0x2000), 0xC3909090u);

    // The old bytes below are the ones just written and the lengths agree, so the missing service
    // is the only reason left for the failure.
    game.host.remove(sim::Service::LivePatch);
    auto missing = patch_game_code(site, fresh, old_bytes);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Wyndrel has no live patch");
}

// Several things wrong at once: the first check in the order answers, and none calls the host.
TEST(HostServices, PatchChecksComeInTheirOrder) {
    GameFixture game;
    const uint64_t site = game.image->address(0x2000);
    std::array<uint8_t, 4> old_bytes{};
    std::array<uint8_t, 5> longer{};

    EXPECT_EQ(patch_game_code(site, old_bytes, longer).error(), "no Wyndrel host");
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    game.host.remove(sim::Service::LivePatch);
    // The lengths still differ, but the missing service is reported: the order is host, then
    // service, then length.
    EXPECT_EQ(patch_game_code(site, old_bytes, longer).error(), "Wyndrel has no live patch");
    EXPECT_TRUE(game.host.patch_calls().empty());
}

TEST(HostServices, MemoryNearTheGame) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    std::array<uint8_t, 3> code{0xCC, 0xCC, 0xC3};
    auto placed = alloc_near_game(code);
    ASSERT_TRUE(placed);
    // The memory must lie within the image's own range. It is in the test's process, so the copied
    // code can be read directly through the returned address.
    EXPECT_GE(*placed, game.image->address());
    EXPECT_LT(*placed, game.image->address() + sim::kImageSize);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(*placed)[2], 0xC3);

    // The service is present but has nothing to give. That is a different error from the service
    // being absent, which is tested after it.
    game.host.set_near_region(nullptr, 0);
    auto none = alloc_near_game(code);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "Wyndrel gave no memory near the game");
    game.host.remove(sim::Service::AllocNear);
    auto absent = alloc_near_game(code);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error(), "Wyndrel gives no memory near the game");
}

TEST(HostServices, SaveFolderIsCreatedWithItsParents) {
    GameFixture game;
    // None of a, b and profile exists yet, so success needs every level created; stat then
    // confirms that the last one is a directory.
    const std::string folder = game.root.path() + "/a/b/profile";
    game.host.set_save_folder(folder);
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    EXPECT_EQ(make_host_save_folder(), folder);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // The array has no terminating NUL, so its length has to go with it. The byte 0xFF occurs in
    // no UTF-8 text, and the name is refused instead of being made.
    const char kBad[] = {'/', 't', char(0xFF)};
    game.host.table().save_folder = kBad;
    game.host.table().save_folder_length = sizeof kBad;
    EXPECT_EQ(make_host_save_folder(), std::nullopt);
    game.host.set_save_folder(std::nullopt);
    EXPECT_EQ(make_host_save_folder(), std::nullopt);
    // A file where the folder should be: the creation fails and the answer is none.
    game.host.set_save_folder(game.root.write("taken", "x"));
    EXPECT_EQ(make_host_save_folder(), std::nullopt);
    // A NUL counts as a byte that is not UTF-8: the folder cut short at it is never made.
    game.host.set_save_folder(game.root.path() + "/cut" + std::string(1, '\0') + "/profile");
    EXPECT_EQ(make_host_save_folder(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(game.root.path() + "/cut"));
}

}  // namespace

namespace {

TEST(HostServices, EachServiceGetsTheUserDataOfItsOwnField) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    marrowick::host_log("a line");
    const uint64_t site = game.image->address(0x2000);
    std::array<uint8_t, 4> old_bytes{}, new_bytes{1, 2, 3, 4};
    EXPECT_TRUE(patch_game_code(site, old_bytes, new_bytes));
    // The capture has to begin before it is reported. The four calls expected below, in their
    // order, are what these two functions make together.
    ASSERT_TRUE(marrowick::begin_input_capture(1, marrowick::CaptureMode{1, 1, 1, 1}));
    marrowick::report_input_capture();

    EXPECT_TRUE(game.host.has_logged("a line"));
    // The patch wrote 1, 2, 3, 4, which read lowest byte first as 0x04030201.
    EXPECT_EQ(game.game->image.get<uint32_t>(0x2000), 0x04030201u);
    std::vector<std::string> services;
    for (const sim::CaptureCall& call : game.host.capture_calls())
        services.push_back(call.service);
    EXPECT_THAT(services, ::testing::ElementsAre("capture", "flags", "cursor", "text"));
    // The log, the patch and the four capture calls have all gone through the table by now, so one
    // fault list covers them together.
    EXPECT_THAT(game.host.user_data_faults(), ::testing::IsEmpty());
}

}  // namespace
