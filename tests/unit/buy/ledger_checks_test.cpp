// What the purchase reads beside the payment ledger: the buyer's funds, and the entries of homes
// written as owned before their purchase was recorded as complete.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "buy/ledger_checks.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using ::testing::ElementsAre;
using testing_support::read_text;
using testing_support::show;

constexpr uint64_t kPayer = 0x1100;

class LedgerChecks : public testing_support::WorldTest {
protected:
    LedgerChecks() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        marrowick::claim_host(&game.host.table());
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        checking = world.inventories.open_accounts(kPayer, 1000);
    }
    ~LedgerChecks() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::open_purchase_ledger(game.save_folder));
        marrowick::set_ledger_path(game.save_folder);
    }
    std::string ledger() const { return game.save_folder + "/marrowick-ledger.tsv"; }
    void add_line(std::string_view key, std::string_view item, uint32_t price,
                  std::string_view event) const {
        std::ofstream(ledger(), std::ios::app) << fmt::format(
            "1\t{}\t{}\t{}\t{}\t1100\t{}\t\n", game.save_folder, key, item, price, event);
    }
    void write_owned(const std::string& rows) const {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n" + rows;
    }
    std::string funds() {
        std::string shown;
        run([&] {
            auto read = marrowick::read_buyer_funds();
            shown = read ? fmt::format("{:x} ${} ${}", read->payer, read->balance, read->credit)
                         : "error: " + read.error();
        });
        return shown;
    }

    sim::Guid checking{};
};

TEST_F(LedgerChecks, TheBuyersFunds) {
    write_owned("# credit\t250\n");
    EXPECT_EQ(funds(), "1100 $1000 $250");
    struct Case {
        int64_t balance;
        std::string funds;
    };
    const Case cases[] = {
        {0, "1100 $0 $250"},
        {4294967295, "1100 $4294967295 $250"},
        {4294967296, "error: invalid checking balance"},
        {-1, "error: invalid checking balance"},
    };
    for (const Case& c : cases) {
        world.inventories.find(kPayer, checking)->quantity = c.balance;
        EXPECT_EQ(funds(), c.funds) << c.balance;
    }
    world.inventories.played = 0x1234;
    EXPECT_EQ(funds(), "error: unknown payer");
    world.inventories.played = sim::kFirstProtagonist;
    write_owned("# credit\tlots\n");
    world.inventories.find(kPayer, checking)->quantity = 5;
    EXPECT_EQ(funds(), "error: invalid home credit");
}

TEST_F(LedgerChecks, AHomeOwnedBeforeItsAddedLineIsClosedAtStartUp) {
    write_owned("5\t1a2b0001\t500\tRise\n5\t1a2b0002\t300\tMill\n");
    add_line("1a2b0001", "00000000", 500, "asked to pay");
    add_line("1a2b0001", "00000000", 500, "paid");  // the owned row came next, then a crash
    add_line("1a2b0002", "00000000", 250, "paid");  // another price than the row's
    add_line("1a2b0004", "00000000", 90, "paid");   // not owned: the next purchase completes it
    add_line("1a2b0003", "242f09fb", 950, "asked to add");  // a garage: its item decides
    add_line("1a2b0006", "00000000", 40, "asked to pay");   // money not known to be taken
    write_owned("5\t1a2b0001\t500\tRise\n5\t1a2b0002\t300\tMill\n5\t1a2b0006\t40\tFlat\n");
    marrowick::close_entries_of_owned_homes();
    auto open = marrowick::read_purchase_ledger();
    ASSERT_TRUE(open) << open.error();
    std::vector<uint32_t> keys;
    for (const auto& [key, entry] : *open)
        keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre(0x1a2b0002u, 0x1a2b0003u, 0x1a2b0004u, 0x1a2b0006u));
    const std::string text = read_text(ledger());
    EXPECT_TRUE(text.ends_with(
        fmt::format("\t{}\t1a2b0001\t00000000\t500\t1100\tadded\t\n", game.save_folder)))
        << text;
    EXPECT_TRUE(game.host.has_logged(
        "buy: 1a2b0001 was written as owned before its purchase was recorded as complete: it is "
        "recorded now"));
    // Nothing more to close at the next start.
    const std::string before = read_text(ledger());
    marrowick::close_entries_of_owned_homes();
    EXPECT_EQ(read_text(ledger()), before);
}

}  // namespace
