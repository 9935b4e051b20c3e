// Changing the game's code: redirecting a CALL, and detouring a function's entry.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include "lib/code_patches.hpp"
#include "lib/host.hpp"
#include "support/game_fixture.hpp"

namespace {

using marrowick::detour_entry;
using marrowick::redirect_call;
using testing_support::GameFixture;

using Routine = uint64_t(__attribute__((ms_abi)) *)();

__attribute__((ms_abi)) uint64_t own_routine() {
    return 2;
}

class CodePatches : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
        // A game function that answers 1, and one at `kCaller` that calls it through a CALL
        // whose operand is 4-byte aligned.
        game.image->put_bytes(kOriginal,
                              std::array<uint8_t, 6>{0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3});
        game.image->put_bytes(kCaller, std::array<uint8_t, 4>{0x48, 0x83, 0xEC, 0x28});
        *game.image->at(kSite) = 0xE8;
        game.image->put<int32_t>(kSite + 1, static_cast<int32_t>(kOriginal - (kSite + 5)));
        game.image->put_bytes(kSite + 5, std::array<uint8_t, 5>{0x48, 0x83, 0xC4, 0x28, 0xC3});
    }
    uint64_t at(uint64_t offset) const { return game.image->address(offset); }
    uint64_t call_caller() const { return reinterpret_cast<Routine>(at(kCaller))(); }
    // Memory near nothing: more than 2 GiB away from the image.
    void place_stubs_far_away() {
        void* hint = reinterpret_cast<void*>(game.image->address() + (uint64_t{16} << 30));
        far_ = static_cast<uint8_t*>(mmap(hint, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(far_, MAP_FAILED);
        const uint64_t distance = reinterpret_cast<uint64_t>(far_) - game.image->address();
        ASSERT_GT(distance, uint64_t{4} << 30);
        game.host.set_near_region(far_, 4096);
    }

    static constexpr uint64_t kOriginal = 0x5000;
    static constexpr uint64_t kCaller = 0x6003;
    static constexpr uint64_t kSite = 0x6007;  // the operand at 0x6008
    GameFixture game;
    uint8_t* far_ = nullptr;
};

TEST_F(CodePatches, ARedirectedCallReachesTheOwnRoutine) {
    ASSERT_EQ(call_caller(), 1u);
    ASSERT_TRUE(redirect_call(at(kSite), at(kOriginal), reinterpret_cast<uint64_t>(&own_routine)));
    EXPECT_EQ(call_caller(), 2u);
    auto patches = game.host.patch_calls();
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].address, at(kSite + 1));
    const auto old_displacement = static_cast<int32_t>(kOriginal - (kSite + 5));
    std::vector<uint8_t> old_bytes(4);
    std::memcpy(old_bytes.data(), &old_displacement, 4);
    EXPECT_EQ(patches[0].old_bytes, old_bytes) << "the host checks the 4 old operand bytes";
    EXPECT_EQ(game.host.near_allocations(), 1u);

    auto again = redirect_call(at(kSite), at(kOriginal), reinterpret_cast<uint64_t>(&own_routine));
    ASSERT_FALSE(again);
    const uint64_t now_target = kSite + 5 + game.image->get<int32_t>(kSite + 1);
    EXPECT_EQ(again.error(),
              fmt::format("the call goes to {:#x}, not {:#x}: something else hooked it",
                          game.image->address() + now_target, at(kOriginal)));
}

TEST_F(CodePatches, RedirectRefusals) {
    const auto own = reinterpret_cast<uint64_t>(&own_routine);
    EXPECT_EQ(redirect_call(at(kCaller), at(kOriginal), own).error(),
              "no call instruction at the call site");
    EXPECT_EQ(redirect_call(game.game->scripts.unreadable_address(), at(kOriginal), own).error(),
              "no call instruction at the call site");
    // A CALL whose operand is not on a 4-byte boundary is refused before anything is placed.
    *game.image->at(0x7000) = 0xE8;
    game.image->put<int32_t>(0x7001, static_cast<int32_t>(kOriginal - 0x7005));
    EXPECT_EQ(redirect_call(at(0x7000), at(kOriginal), own).error(),
              "the call's operand is not aligned for an atomic store");
    EXPECT_EQ(game.host.near_allocations(), 0u);
    EXPECT_TRUE(game.host.patch_calls().empty());

    game.host.remove(sim::Service::LivePatch);
    EXPECT_EQ(redirect_call(at(kSite), at(kOriginal), own).error(), "Wyndrel has no live patch");
    EXPECT_EQ(call_caller(), 1u);
}

// A CALL that goes elsewhere and whose operand is not aligned: the target is checked first, so
// the text names what hooked it.
TEST_F(CodePatches, ARedirectChecksTheTargetBeforeTheAlignment) {
    *game.image->at(0x7000) = 0xE8;
    game.image->put<int32_t>(0x7001, static_cast<int32_t>(kCaller - 0x7005));
    EXPECT_EQ(
        redirect_call(at(0x7000), at(kOriginal), reinterpret_cast<uint64_t>(&own_routine)).error(),
        fmt::format("the call goes to {:#x}, not {:#x}: something else hooked it", at(kCaller),
                    at(kOriginal)));
    EXPECT_EQ(game.host.near_allocations(), 0u);
}

TEST_F(CodePatches, AStubOutOfReachIsRefused) {
    place_stubs_far_away();
    EXPECT_EQ(
        redirect_call(at(kSite), at(kOriginal), reinterpret_cast<uint64_t>(&own_routine)).error(),
        "the jump was placed out of the call's reach");
    uint64_t way_back = 0;
    EXPECT_EQ(
        detour_entry(at(kOriginal), 5, reinterpret_cast<uint64_t>(&own_routine), &way_back).error(),
        "branch out of range");
    EXPECT_EQ(way_back, 0u);
    EXPECT_EQ(call_caller(), 1u);
}

TEST_F(CodePatches, ADetouredEntryAndItsWayBack) {
    uint64_t way_back = 0;
    ASSERT_TRUE(
        detour_entry(at(kOriginal), 5, reinterpret_cast<uint64_t>(&own_routine), &way_back));
    EXPECT_EQ(reinterpret_cast<Routine>(at(kOriginal))(), 2u);
    EXPECT_EQ(call_caller(), 2u);
    EXPECT_EQ(reinterpret_cast<Routine>(way_back)(), 1u) << "the game's own behaviour";
    auto patches = game.host.patch_calls();
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].new_bytes.size(), 8u);
    EXPECT_EQ(patches[0].new_bytes[0], 0xE9);
    EXPECT_EQ(patches[0].new_bytes[5], 0xC3) << "bytes 5 to 7 stay as they were";
    // The stub: a jump to the routine, CC CC, the displaced bytes, a jump behind them.
    const auto* stub = reinterpret_cast<const uint8_t*>(way_back - 16);
    EXPECT_EQ(stub[0], 0xFF);
    EXPECT_EQ(stub[14], 0xCC);
    EXPECT_EQ(stub[15], 0xCC);
    EXPECT_EQ(stub[16], 0xB8);
    EXPECT_EQ(stub[21], 0xFF);
    uint64_t back_target;
    std::memcpy(&back_target, stub + 27, 8);
    EXPECT_EQ(back_target, at(kOriginal + 5));
}

TEST_F(CodePatches, DetourRefusals) {
    const auto own = reinterpret_cast<uint64_t>(&own_routine);
    uint64_t way_back = 0;
    for (uint32_t length : {4u, 33u}) {
        EXPECT_EQ(detour_entry(at(kOriginal), length, own, &way_back).error(), "unavailable entry");
    }
    EXPECT_EQ(detour_entry(at(kOriginal + 4), 5, own, &way_back).error(), "unavailable entry");
    EXPECT_EQ(detour_entry(game.game->scripts.unreadable_address(), 5, own, &way_back).error(),
              "unavailable entry");
    EXPECT_EQ(game.host.near_allocations(), 0u);
    game.host.remove(sim::Service::LivePatch);
    EXPECT_EQ(detour_entry(at(kOriginal), 32, own, &way_back).error(),
              "entry changed: Wyndrel has no live patch");
    EXPECT_NE(way_back, 0u) << "the way back is written before the entry is patched";
    game.host.remove(sim::Service::AllocNear);
    EXPECT_EQ(detour_entry(at(kOriginal), 5, own, &way_back).error(),
              "Wyndrel gives no memory near the game");
}

}  // namespace
