// The dispatcher as the hook runs it, after every game script update.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "buy/purchase.hpp"
#include "catalogue/catalogue.hpp"
#include "game/world/world.hpp"
#include "home/bill/furniture_bill.hpp"
#include "home/home_state.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "mod/tick_all.hpp"
#include "natives/native_table.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using testing_support::GameFixture;

// A game with the natives that the ticks ask every update (the world's among them).
TEST(TickAll, IdleTicksAllocateNothing) {
    GameFixture game;
    sim::World world;
    world.install(game.game->natives);
    game.game->language.set("fr");
    game.game->natives.set_recording(false);
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    game.write_natives();
    ASSERT_TRUE(marrowick::load_native_table(game.mod_folder, game.image->address()));
    ASSERT_TRUE(marrowick::hook_script_update(game.image->address(), marrowick::tick_all));
    // The double keeps a bounded record of its own calls; run past it first.
    game.game->thread.run_frames(4200);

    uint64_t allocations = 0;
    game.game->thread.run_on_thread([&] {
        testing_support::AllocationCounter counter;
        for (int i = 0; i < 200; ++i)
            game.game->scripts.run_frame();
        allocations = counter.count();
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(game.game->scripts.leaves(), 4400u) << "every frame ran a tick";
}

TEST(TickAll, WithoutANativeTableEveryStepStillRuns) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    ASSERT_TRUE(marrowick::hook_script_update(game.image->address(), marrowick::tick_all));
    game.game->thread.run_frames(3);
    EXPECT_TRUE(
        game.host.has_logged("language: no native table is loaded; Marrowick stays in English"));
    EXPECT_EQ(game.game->scripts.leaves(), 3u);
}

// Both payments are confirmed by the money falling, so the furniture bill, which the home tick
// drives while the player is in free roam, asks nothing while a purchase waits for its fall, and
// pays once the purchase has ended.
class TickAllPayments : public testing_support::WorldTest {
protected:
    TickAllPayments() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        world.follow_frames(game.game->scripts);
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        world.inventories.open_accounts(kPayer, 1000);
        tables.write("catalogue.tsv", "# marrowick catalogue 2\n");
        tables.write("listings.tsv",
                     "# marrowick listings 1\n1a2b0001\t5\t0\t1\t2\t3\t500\tRise\n");
        tables.write("safehouses.tsv", "# marrowick safehouses 1\n");
    }
    ~TickAllPayments() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        ASSERT_TRUE(marrowick::open_purchase_ledger(game.save_folder));
        marrowick::set_ledger_path(game.save_folder);
        // The home state opens the bill for the save folder; its tick pays it.
        marrowick::init_home(game.image->address(), game.mod_folder, {});
    }
    std::vector<uint32_t> amounts_asked() const {
        std::vector<uint32_t> amounts;
        for (const sim::SpendRecord& spend : world.inventories.spends)
            amounts.push_back(spend.amount);
        return amounts;
    }

    static constexpr uint64_t kPayer = 0x1100;
    testing_support::FakeClock clock;
    testing_support::TempDir tables;
};

TEST_F(TickAllPayments, TheBillWaitsWhileAPurchaseIsUnderWay) {
    world.inventories.spend_timing = {0, true};  // the game loses the purchase's request
    run([] { marrowick::tick_all(); });
    run([] {
        auto bought = marrowick::buy_listing(0x1a2b0001, {}, marrowick::ReviewAnswer::None);
        ASSERT_TRUE(bought) << bought.error();
    });
    ASSERT_TRUE(marrowick::is_purchase_under_way());
    world.inventories.spend_timing = {0, false};
    marrowick::add_furniture_charge(game.save_folder, 0x1a2b0001, "Rise", 120);
    for (int tick = 0; tick < 40 && marrowick::is_purchase_under_way(); ++tick) {
        clock.advance(std::chrono::milliseconds(200));
        run([] { marrowick::tick_all(); });
        ASSERT_EQ(amounts_asked(), std::vector<uint32_t>{500}) << "tick " << tick;
    }
    for (int tick = 0; tick < 60 && amounts_asked().size() < 2; ++tick) {
        clock.advance(std::chrono::milliseconds(200));
        run([] { marrowick::tick_all(); });
    }
    EXPECT_EQ(amounts_asked(), (std::vector<uint32_t>{500, 120})) << "paid once it has ended";
}

}  // namespace
