// The payment ledger's gates: whether prices may change (and the Settings page's save that
// asks) and whether a home may be sold while a purchase is unfinished.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "language/ui_language.hpp"
#include "ledger/ledger_gates.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "settings/settings.hpp"
#include "settings_apply/apply_settings.hpp"
#include "support/unit/world_test.hpp"

namespace {

using testing_support::show;

class LedgerGates : public testing_support::WorldTest {
protected:
    // SetUp runs after this constructor, so the variable, the folder and the host are in place
    // before settings are loaded or the ledger is opened.
    LedgerGates() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        marrowick::claim_host(&game.host.table());
    }
    ~LedgerGates() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        // Opening creates the ledger with its header, and the path is set after that. A failed
        // ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(marrowick::open_purchase_ledger(game.save_folder));
        marrowick::set_ledger_path(game.save_folder);
    }
    std::string ledger() const { return game.save_folder + "/marrowick-ledger.tsv"; }
    void add_line(std::string_view key, std::string_view item, uint32_t price,
                  std::string_view event) const {
        // Goes round append_ledger_event, so a test can write whatever history it needs. The
        // temporary stream closes at the end of the statement, which puts the line in the file
        // before the next check.
        std::ofstream(ledger(), std::ios::app) << fmt::format(
            "1\t{}\t{}\t{}\t{}\t1100\t{}\t\n", game.save_folder, key, item, price, event);
    }
};

TEST_F(LedgerGates, PricesAndSalesWaitForAnUnfinishedPurchase) {
    using marrowick::Settings;
    // Three ways to differ from the default Settings: a home price of 120 instead of 100 percent,
    // one fixed price, and a sale credit, which the gate does not count as a price.
    Settings dearer;
    dearer.home_price_percent = 120;
    Settings fixed;
    fixed.fixed_prices[0x1a2b0001] = 1;
    Settings credit;
    credit.sale_credit_percent = 50;

    EXPECT_EQ(show(marrowick::is_purchase_ledger_clear()), "true");
    EXPECT_EQ(show(marrowick::check_sale_allowed(0x1a2b0001)), "ok");

    add_line("1a2b0001", "00000000", 500, "asked to pay");
    EXPECT_EQ(show(marrowick::is_purchase_ledger_clear()), "false");
    EXPECT_EQ(show(marrowick::check_sale_allowed(0x1a2b0001)),
              "error: Review the unfinished payment before selling");
    // The sale gate looks at the one key it is given, whereas a single open entry is enough to
    // stop price changes.
    EXPECT_EQ(show(marrowick::check_sale_allowed(0x1a2b0002)), "ok");
    const std::string pending =
        "error: Finish the pending purchase on its listing before changing prices.";
    EXPECT_EQ(show(marrowick::apply_settings(Settings{}, dearer)), pending);
    EXPECT_EQ(show(marrowick::apply_settings(Settings{}, fixed)), pending);
    // The refused saves stored nothing: the percentage is still 100, not 120.
    EXPECT_EQ(marrowick::read_settings()->home_price_percent, 100u);
    // Settings that change no price go ahead.
    EXPECT_EQ(show(marrowick::apply_settings(Settings{}, credit)), "ok");
    marrowick::set_current_language(marrowick::UiLanguage::French);
    EXPECT_EQ(show(marrowick::check_sale_allowed(0x1a2b0001)),
              "error: Vérifiez le paiement inachevé avant de vendre");
    marrowick::set_current_language(marrowick::UiLanguage::English);

    // Closed, the entry holds nothing up; another save set's entries never did.
    add_line("1a2b0001", "00000000", 500, "not paid");
    std::ofstream(ledger(), std::ios::app)
        << "1\t/another/game\t1a2b0001\t00000000\t500\t1100\tasked to pay\t\n";
    EXPECT_EQ(show(marrowick::is_purchase_ledger_clear()), "true");
    EXPECT_EQ(show(marrowick::apply_settings(credit, dearer)), "ok");

    // A ledger that no longer replays holds everything up with its text.
    std::ofstream(ledger(), std::ios::app) << "cut";
    // The three letters have no line feed, so the last line is incomplete. The answer is then an
    // error, neither true nor false.
    EXPECT_EQ(show(marrowick::is_purchase_ledger_clear()),
              "error: unknown or incomplete purchase ledger");
    EXPECT_EQ(show(marrowick::check_sale_allowed(0x1a2b0002)),
              "error: unknown or incomplete purchase ledger");
    // Going from 120 back to the default 100 is a price change too, so this save asks the ledger.
    EXPECT_EQ(show(marrowick::apply_settings(dearer, credit)),
              "error: unknown or incomplete purchase ledger");
}

}  // namespace
