// The directory's records refresh inside real ticks against the game double: the listings of
// homes and garages with their texts, ownership, ledger entries and parking, the managed
// garages by the game's garage list, the priced homes and the funds; the fallback snapshot;
// the fire-damaged home's key while it is unavailable; the parts that cannot be read; and the
// summary of an owned place's saved layout, kept by the home state's layout store under the
// owner-receipt key of its purchase.
//
// Sections:
//   1. The world: a save folder, a ledger, the tables and the game's garage list
//   2. Homes and garages
//   3. What cannot be read
//   4. Saved layouts
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "directory/records_refresh.hpp"
#include "game/code_sites.hpp"
#include "home/home_state.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lots/lots_table.hpp"
#include "parking/parking_table.hpp"
#include "settings/settings.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::DirectoryListing;
using marrowick::DirectoryRecords;
using marrowick::DirectoryRecordsHandle;
using marrowick::LayoutSummary;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// ---- 1. The world ----------------------------------------------------------------------------

constexpr uint64_t kPayer = 0x1100;
// The tables and save files below spell these keys as eight hexadecimal digits without a prefix,
// so 0x1a2b0001 is the row "1a2b0001". A key changed here must be changed in those texts too.
constexpr uint32_t kRise = 0x1a2b0001;
constexpr uint32_t kCottage = 0x1a2b0002;
constexpr uint32_t kLockUp = 0x1a2b0003;  // a managed garage that takes the parking counts
constexpr uint32_t kBarn = 0x1a2b0004;    // a managed garage that keeps the game's defaults
constexpr uint32_t kYard = 0x1a2b0005;    // a managed garage the game's list does not hold
constexpr uint32_t kDepot = 0x1a2b0006;   // a large managed garage
// The same values stand in the third column of safehouses.tsv. They tie a garage to its entry in
// the game's list and to the item whose possession makes it owned.
constexpr uint32_t kLockUpItem = 0x242f09fb;
constexpr uint32_t kBarnItem = 0x82398b06;
constexpr uint32_t kYardItem = 0xa5e222d4;
constexpr uint32_t kDepotItem = 0xbb1c2bf6;

// The constructor writes the tables and sets up the game's side, SetUp loads them, and a test then
// writes its save files before it calls refresh. Homes are owned through marrowick-owned.tsv,
// garages through an item in the payer's inventory, so a test picks own or hold by the kind of
// place.
class RecordsRefresh : public testing_support::WorldTest {
protected:
    // The variable has to name the save folder before SetUp loads the settings and opens the
    // ledger. The last argument replaces a value that the environment already holds.
    RecordsRefresh() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        marrowick::claim_host(&game.host.table());
        // The first protagonist pays from inventory 0x1100, which starts with 1000. Both numbers
        // return in the funds that the refresh reports.
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        world.inventories.open_accounts(kPayer, 1000);
        tables.write("catalogue.tsv", "# marrowick catalogue 2\n");
        // The seventh column is the price, and an empty one differs from zero. The Cottage at 0
        // counts as a priced home, while the last row, without a price, is listed but left out of
        // the priced homes.
        tables.write("listings.tsv",
                     "# marrowick listings 1\n"
                     "1a2b0001\t5\t0\t1\t-21\t8\t500\tRise\n"
                     "1a2b0002\t5\t0\t20\t2\t3\t0\tCottage\n"
                     "1a2b0007\t5\t0\t40\t2\t3\t\tUnpriced\n");
        tables.write("safehouses.tsv",
                     "# marrowick safehouses 1\n"
                     "1a2b0003\t4\t242f09fb\t100\t2\t3\t950\tLock-Up\n"
                     "1a2b0004\t4\t82398b06\t200\t2\t3\t960\tBarn\n"
                     "1a2b0005\t4\ta5e222d4\t300\t2\t3\t970\tYard\n"
                     "1a2b0006\t4\tbb1c2bf6\t400\t2\t3\t980\tDepot\n");
        // One row is one bay: Rise gets one space and the Lock-Up three. The Barn, the Yard and
        // the Depot have no rows, so whatever spaces they show must come from elsewhere.
        tables.write("parking.tsv",
                     "# marrowick parking 1\n"
                     "1a2b0001\t1\t-30\t8\tdrive\tbay=3x6@0\n"
                     "1a2b0003\t100\t10\t3\ta\tbay=3x6@0\n"
                     "1a2b0003\t104\t10\t3\tb\tbay=3x6@0\n"
                     "1a2b0003\t108\t10\t3\tc\tbay=3x6@0\n");
        // Rise has three corners and the Cottage two. An outline needs more than two, which
        // separates them in the pets' outlined keys.
        tables.write("lots.tsv",
                     "# marrowick lots 1\n"
                     "1a2b0001\tcorner\t-10\t-40\t8\n"
                     "1a2b0001\tcorner\t10\t-40\t8\n"
                     "1a2b0001\tcorner\t10\t0\t8\n"
                     "1a2b0002\tcorner\t10\t0\t8\n"
                     "1a2b0002\tcorner\t30\t0\t8\n");
        // The player is far from every bay: no counts of vehicles present.
        world.entities.player().position = {5000, 5000, 10};
        // The second argument of make_property_slot is the flag that decides who counts the
        // spaces: 1 keeps the game's defaults, 0 takes the parking table. The Yard is left out on
        // purpose as the garage without an entry.
        game.game->sites.set_property_slots(
            {sim::make_property_slot(kBarnItem, 1), sim::make_property_slot(kLockUpItem, 0),
             sim::make_property_slot(kDepotItem, 0)},
            3, 8);
    }
    // The environment belongs to the whole process, so without this a later test in the same run
    // would still see this test's save folder.
    ~RecordsRefresh() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    // Loading stands here and not in the constructor because ASSERT macros need a function that
    // returns void. A fatal failure here also keeps the test body from running on half-loaded
    // tables.
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::open_purchase_ledger(game.save_folder));
        marrowick::set_ledger_path(game.save_folder);
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        ASSERT_TRUE(marrowick::load_parking_table(tables.path(), game.image->address()));
        ASSERT_TRUE(marrowick::load_lots_table(tables.path()));
    }

    // Opening the stream truncates the file, so a second call replaces the rows. Empty rows leave
    // the header alone: a readable file that owns nothing, unlike a damaged one. The temporary
    // stream closes at the end of the statement, so the text is on disk before a refresh reads it.
    void own(const std::string& rows) const {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n" + rows;
    }
    // Appends, so that the ledger opened in SetUp keeps its earlier contents. The fixed 1100 is
    // kPayer in hexadecimal and must change along with it. The item is passed as text already in
    // hexadecimal, while the price is written in decimal.
    void add_ledger_line(std::string_view key, std::string_view item, uint32_t price,
                         std::string_view event) const {
        std::ofstream(game.save_folder + "/marrowick-ledger.tsv", std::ios::app) << fmt::format(
            "1\t{}\t{}\t{}\t{}\t1100\t{}\t\n", game.save_folder, key, item, price, event);
    }
    // Puts the item into the payer's inventory, which is how a garage becomes owned. The GUID
    // matters to the layout tests, since the garage's receipt key is hashed from it.
    void hold(uint32_t item, const sim::Guid& guid) {
        world.inventories.add(kPayer, {guid, item, 0, {}, 0, 1});
    }
    // The refresh runs inside a tick and its handle is carried out through the captured variable,
    // so the checks run after the tick has ended. Without homes passed in, the listings get their
    // fallback texts.
    DirectoryRecordsHandle refresh(const marrowick::HomesMap& homes = {}) {
        DirectoryRecordsHandle records;
        run([&] { records = marrowick::refresh_directory_records(homes); });
        return records;
    }
    // Returns a pointer into the records, or null for a key that is not listed. The caller must
    // keep the records alive for as long as it uses the pointer.
    static const DirectoryListing* find(const DirectoryRecords& records, uint32_t key) {
        for (const DirectoryListing& listing : records.listings) {
            if (listing.key == key) return &listing;
        }
        return nullptr;
    }
    // Filters everything logged since the test began, not just the last refresh. A test that
    // refreshes twice has to allow for lines from both.
    std::vector<std::string> lines_starting(std::string_view word) const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(word)) lines.push_back(line);
        }
        return lines;
    }

    // As a member it is constructed before the constructor's body runs, which already writes the
    // tables into it.
    testing_support::TempDir tables;
};

// ---- 2. Homes and garages --------------------------------------------------------------------

TEST_F(RecordsRefresh, HomesCarryTheirTextsOwnershipLedgerEntryAndParking) {
    own("1767225600\t1a2b0001\t500\tRise\n");
    // Item 1 at 250 becomes the purchase detail expected below: 1 in the upper 32 bits and 250, or
    // 0xfa, in the lower ones, together 0x1000000fa. The 250 differs from the Cottage's listed
    // price of 0, so the detail can only come from the ledger.
    add_ledger_line("1a2b0002", "00000001", 250, "asked to pay");
    add_ledger_line("1a2b0099", "00000000", 10, "asked to pay");  // not a listed place
    marrowick::HomesMap homes;
    // Only the Cottage gets texts. Rise has no entry, so it shows the fallback title "Home" and an
    // empty description.
    homes[kCottage] = {"Cottage title", "By the sea", "A small house.", "Shore Lane"};
    const DirectoryRecordsHandle records = refresh(homes);

    EXPECT_FALSE(records->ownership_unavailable);
    std::vector<uint32_t> keys;
    for (const DirectoryListing& listing : records->listings)
        keys.push_back(listing.key);
    EXPECT_THAT(keys, ElementsAre(kRise, kCottage, 0x1a2b0007, kLockUp, kBarn, kYard, kDepot))
        << "the homes and garages in table order";

    const DirectoryListing& rise = *find(*records, kRise);
    EXPECT_TRUE(rise.owned);
    EXPECT_EQ(rise.title, "Home");
    EXPECT_EQ(rise.description, "");
    EXPECT_EQ(rise.price, 500u);
    EXPECT_EQ(rise.purchase_state, marrowick::purchase_state::kNone);
    EXPECT_EQ(rise.spaces, 1u);
    // A pair of zeros is a count that was taken and found nothing, while an empty optional is a
    // count that was not taken. The two must not be merged.
    EXPECT_EQ(rise.reserved_and_saved, (marrowick::CountPair64{0, 0})) << "nothing parked";
    EXPECT_EQ(rise.occupied_and_present, std::nullopt) << "the player is far away";
    EXPECT_EQ(rise.layout_summary, std::nullopt) << "no home state";

    const DirectoryListing& cottage = *find(*records, kCottage);
    EXPECT_FALSE(cottage.owned);
    EXPECT_EQ(cottage.title, "Cottage title");
    EXPECT_EQ(cottage.subtitle, "By the sea");
    EXPECT_EQ(cottage.description, "A small house.");
    EXPECT_EQ(cottage.location, "Shore Lane");
    EXPECT_EQ(cottage.purchase_state, marrowick::purchase_state::kPaymentUnconfirmed);
    EXPECT_EQ(cottage.purchase_detail, 0x1000000fau) << "the item high, the price low";
    EXPECT_EQ(cottage.spaces, 0u);

    ASSERT_TRUE(records->funds);
    EXPECT_EQ(*records->funds, (marrowick::DirectoryFunds{kPayer, 1000, 0}));
    // The listed homes that are offered and priced, with their index among the listed homes,
    // their keys and names.
    EXPECT_THAT(records->priced_homes,
                ElementsAre(marrowick::PricedHome{0, 500, kRise, rise.name},
                            marrowick::PricedHome{1, 0, kCottage, cottage.name}));
    EXPECT_EQ(records->settings, *marrowick::read_settings());
    ASSERT_TRUE(records->pets);
    EXPECT_THAT(records->pets->outlined_keys, ElementsAre(kRise))
        << "owned keys with more than two corners";
    // The record is ordered key, time, price, while the file's row begins with the time and then
    // the key.
    EXPECT_THAT(records->pets->owned, ElementsAre(marrowick::OwnedRecord{kRise, 1767225600, 500}));
    ASSERT_TRUE(records->partner);
    // No partner file was written. That still gives partner records, just without a visited home;
    // only a damaged file leaves them out.
    EXPECT_EQ(records->partner->visited_home, std::nullopt);
    EXPECT_EQ(records->partner->path, marrowick::make_save_path("marrowick-partner.tsv").value());
}

TEST_F(RecordsRefresh, AManagedGarageTakesTheParkingCountsOnlyWhenTheGamesListLetsIt) {
    own("");
    // No home is owned here, so the Lock-Up's ownership can come only from the held item. The
    // other three garages stay unowned.
    hold(kLockUpItem, sim::make_guid(3));
    const DirectoryRecordsHandle records = refresh();
    const std::string saves = "Marrowick saves cars here. No extra game registrations or delivery.";
    const std::string own_garage = "A private garage with storage and delivery through the game.";
    struct Case {
        const char* name;
        uint32_t key;
        uint64_t spaces;
        std::string description;
        bool owned;
    };
    // With flag 0 the parking rows count: three for the Lock-Up, none for the Depot. With flag 1
    // the Barn gets the game's single space although it has no rows. Without an entry the Yard
    // gets none.
    const Case cases[] = {
        {"flag 0 with counts", kLockUp, 3, saves, true},
        {"flag 1: the game's defaults", kBarn, 1, own_garage, false},
        {"no entry in the game's list", kYard, 0, "No parking", false},
        {"flag 0 without counts", kDepot, 0, "No parking", false},
    };
    for (const Case& c : cases) {
        const DirectoryListing* garage = find(*records, c.key);
        ASSERT_NE(garage, nullptr) << c.name;
        // Kind 1 marks a garage; homes have kind 0.
        EXPECT_EQ(garage->kind, 1u);
        EXPECT_EQ(garage->title, "Garage");
        EXPECT_EQ(garage->spaces, c.spaces) << c.name;
        EXPECT_EQ(garage->description, c.description) << c.name;
        EXPECT_EQ(garage->owned, c.owned) << c.name;
    }
    EXPECT_EQ(find(*records, kLockUp)->layout_summary, std::nullopt);
    EXPECT_THAT(lines_starting("safehouses: "), IsEmpty());

    // The large garage that keeps the game's defaults has two spaces.
    game.game->sites.set_property_slots({sim::make_property_slot(kDepotItem, 1)}, 1, 8);
    // The list was replaced after the first refresh, so this one has to read it again. Counts kept
    // from before would still give the Lock-Up its three spaces.
    const DirectoryRecordsHandle again = refresh();
    EXPECT_EQ(find(*again, kDepot)->spaces, 2u);
    EXPECT_EQ(find(*again, kLockUp)->spaces, 0u) << "no longer in the game's list";
}

TEST_F(RecordsRefresh, TheFireDamagedHomesKeyIsNeverOwnedWhileItIsUnavailable) {
    // The file names both homes as owned. The special home's key is ffb7abc1, and the refresh has
    // to hold it back although its row is valid.
    own("1767225600\tffb7abc1\t75000\tKey Lento\n1767225601\t1a2b0001\t500\tRise\n");
    // Being listed and being available are separate switches. The home must be listed, or find
    // would return null and there would be no ownership to check.
    marrowick::set_special_property_listing(true);
    ASSERT_FALSE(marrowick::special_property_available());
    DirectoryRecordsHandle records = refresh();
    const DirectoryListing* lento = find(*records, marrowick::kSpecialPropertyKey);
    ASSERT_NE(lento, nullptr);
    EXPECT_FALSE(lento->owned);
    EXPECT_EQ(lento->title, "Home");
    EXPECT_EQ(lento->description,
              "Purchase includes fire repairs. Chapter 3 or later recommended.");
    // Shows that only the one key is held back and the rest of the owned file still counts.
    EXPECT_TRUE(find(*records, kRise)->owned);

    // The owned file is not written again. The same row counts as soon as the home is available,
    // so the refresh must leave the row in place while it ignores it.
    marrowick::exchange_special_property_available(true);
    records = refresh();
    EXPECT_TRUE(find(*records, marrowick::kSpecialPropertyKey)->owned);
}

// ---- 3. What cannot be read ------------------------------------------------------------------

TEST_F(RecordsRefresh, UnreadableOwnedKeysGiveTheFallbackSnapshot) {
    // The first line is not the expected header, so the file as a whole is unreadable. An empty
    // owned list would wrongly say that the player owns nothing, so the refresh gives up the
    // entire snapshot instead.
    std::ofstream(game.save_folder + "/marrowick-owned.tsv") << "not an owned file\n";
    const DirectoryRecordsHandle records = refresh();
    EXPECT_EQ(*records, DirectoryRecords{});
    EXPECT_TRUE(records->ownership_unavailable);
    EXPECT_THAT(records->listings, IsEmpty());
    EXPECT_EQ(records->funds, std::nullopt);
    EXPECT_EQ(records->pets, std::nullopt);
    EXPECT_EQ(records->partner, std::nullopt);
    // The comparison above would still hold if the defaults themselves changed, so the values are
    // spelled out here: prices at 100 percent, which is unchanged, and H as the editor key.
    const marrowick::Settings& fallback = records->settings;
    EXPECT_THAT(fallback.fixed_prices, IsEmpty());
    EXPECT_EQ(fallback.home_price_percent, 100u);
    EXPECT_EQ(fallback.sale_credit_percent, 100u);
    EXPECT_EQ(fallback.furniture_price_percent, 100u);
    EXPECT_EQ(fallback.entrance_distance, 6u);
    EXPECT_EQ(fallback.feature_flags, 0x1000u);
    EXPECT_EQ(fallback.editor_key, 'H');
}

TEST_F(RecordsRefresh, TheUnreadablePartsAreLoggedAndLeftOutOfAnOtherwiseWholeSnapshot) {
    own("1767225600\t1a2b0001\t500\tRise\n");
    // The header is right and the value is not, which makes the file damaged rather than absent.
    // The pets row below is broken in the same way.
    std::ofstream(game.save_folder + "/marrowick-partner.tsv") << "# marrowick partner 1\nsoon\n";
    std::ofstream(game.save_folder + "/marrowick-pets.tsv") << "pets1\tnot a row\n";
    // Removed after SetUp has opened the ledger, so it is the refresh that meets the loss. It
    // costs the funds alone and not the listings.
    std::filesystem::remove(game.save_folder + "/marrowick-ledger.tsv");
    const DirectoryRecordsHandle records = refresh();
    EXPECT_FALSE(records->ownership_unavailable);
    // Three homes from listings.tsv and four garages from safehouses.tsv.
    EXPECT_EQ(records->listings.size(), 7u);
    EXPECT_EQ(records->partner, std::nullopt);
    EXPECT_EQ(records->pets, std::nullopt);
    EXPECT_EQ(records->funds, std::nullopt) << "no funds without a ledger";
    EXPECT_THAT(lines_starting("partner: "),
                ElementsAre("partner: records unavailable (damaged visit preference)"));
    EXPECT_THAT(lines_starting("pets: "),
                ElementsAre("pets: records unavailable (damaged or unknown pet file)"));
}

// A pet file that the player deleted by hand beside its backup: the records name it for the
// page, and only that case does (a damaged file is another one).
TEST_F(RecordsRefresh, APetFileMissingBesideItsBackupIsNamedForThePage) {
    own("1767225600\t1a2b0001\t500\tRise\n");
    EXPECT_EQ(refresh()->pets_missing_file, std::nullopt) << "no pet files at all";
    // The backup stands alone, without marrowick-farm.tsv beside it. That is the state after the
    // player deletes the file by hand.
    std::ofstream(game.save_folder + "/marrowick-farm.bak") << "farm1\n";
    DirectoryRecordsHandle records = refresh();
    EXPECT_EQ(records->pets, std::nullopt);
    EXPECT_EQ(records->pets_missing_file, "marrowick-farm.tsv");
    EXPECT_THAT(lines_starting("pets: "),
                ElementsAre("pets: records unavailable (marrowick-farm.tsv is missing beside its "
                            "backup: rename marrowick-farm.bak to marrowick-farm.tsv to restore "
                            "the animal, or delete it to leave the slot empty)"));
    // The farm backup has to go first, or the refresh could go on naming the farm file and hide
    // the case tested next.
    std::filesystem::remove(game.save_folder + "/marrowick-farm.bak");
    // Here both the file and its backup exist and the file is damaged. The records are unavailable
    // again, but there is no missing file to name.
    std::ofstream(game.save_folder + "/marrowick-pets.tsv") << "pets1\tnot a row\n";
    std::ofstream(game.save_folder + "/marrowick-pets.bak") << "pets1\n";
    records = refresh();
    EXPECT_EQ(records->pets, std::nullopt);
    EXPECT_EQ(records->pets_missing_file, std::nullopt) << "a damaged file is not missing";
}

TEST_F(RecordsRefresh, AGarageWhoseHeldItemCannotBeReadIsLeftOut) {
    // Ownership of a garage is read through this native, so breaking it makes the question
    // unanswerable for all four. They are dropped rather than shown as unowned. The fault is
    // deliberate, hence expect_faults.
    break_native(sim::native::kItemHeld.hash);
    expect_faults = true;
    own("");
    const DirectoryRecordsHandle records = refresh();
    for (const DirectoryListing& listing : records->listings)
        EXPECT_EQ(listing.kind, 0u);
    const std::vector<std::string> lines = lines_starting("safehouses: ");
    ASSERT_EQ(lines.size(), 4u) << "one line per garage";
    EXPECT_THAT(lines[0], StartsWith("safehouses: "));
}

// ---- 4. Saved layouts ------------------------------------------------------------------------

// The owner-receipt key of a garage whose receipt item has that GUID: FNV-1a 64 over its sixteen
// bytes as the game stores them, with the top bit set.
uint64_t garage_receipt_key(const sim::Guid& guid) {
    uint64_t hash = 0xcbf29ce484222325;
    // The XOR comes before the multiplication, which is what makes this the 1a variant; the other
    // order gives different keys. The product wraps modulo 2^64, as unsigned arithmetic does.
    for (uint8_t byte : guid) {
        hash ^= byte;
        hash *= 0x100000001b3;
    }
    // A home's receipt is its purchase time, such as 1767225600, far below 2^63. With the top bit
    // set, a garage's key cannot equal one.
    return hash | (uint64_t{1} << 63);
}

// marrowick-layout.tsv of the save folder, as the owner's edits left it: the homes' layouts of
// `homes`, each a home line with its pieces.
void write_layouts(const std::string& save_folder, const std::string& homes) {
    std::ofstream(save_folder + "/marrowick-layout.tsv")
        << "# marrowick layout 2\n" + homes + "end\n";
}

// The key is written in hexadecimal and the receipt in decimal, so the hash from
// garage_receipt_key goes in as a long decimal number.
std::string home_line(uint32_t key, uint64_t receipt, bool locked) {
    return fmt::format("home\t{:08x}\t{}\t{}\t0\t0\n", key, receipt, locked ? 1 : 0);
}

// An edit of a built piece (moved, or removed) and an added piece, each at its own spot.
std::string edit_line(int at, bool moved) {
    // A move carries four more fields, a removal none. The spot differs from call to call so that
    // the edits of one home stay separate pieces.
    return fmt::format("piece\t1\t2\t3\t0000000a\t00000000000000bb\t{}\t5\t6\t0\t9\t{}\n", at,
                       moved ? "move\t1\t2\t3\t4" : "remove");
}

std::string added_line(uint64_t instance, int at) {
    return fmt::format("add\t{}\t1\t2\t3\t00000000000000cc\t{}\t8\t9\t0\n", instance, at);
}

TEST_F(RecordsRefresh, AnOwnedPlaceShowsTheSavedLayoutOfItsOwnPurchase) {
    // The first column is the purchase time and doubles as the home's receipt. The Cottage was
    // bought at 1767225700 but its layout carries 1767000000, so that layout must not be shown.
    own("1767225600\t1a2b0001\t500\tRise\n1767225700\t1a2b0002\t0\tCottage\n");
    const sim::Guid receipt = sim::make_guid(3);
    hold(kLockUpItem, receipt);
    write_layouts(game.save_folder,
                  home_line(kRise, 1767225600, true) + edit_line(1, false) + added_line(6, 1) +
                      edit_line(2, true) + added_line(7, 2) + edit_line(3, false) +
                      // The Cottage's layout belongs to an earlier purchase.
                      home_line(kCottage, 1767000000, true) + added_line(8, 1) +
                      // The Lock-Up's, by its receipt; the Barn's, which nobody owns.
                      home_line(kLockUp, garage_receipt_key(receipt), false) + added_line(9, 1) +
                      home_line(kBarn, 1767225600, true) + edit_line(1, true));
    // The store reads the file here, so the layouts have to be written first. The log line then
    // proves that all four were loaded, and the ones missing from the listings were passed over by
    // the refresh.
    marrowick::init_home(game.image->address(), game.mod_folder, {});
    ASSERT_THAT(lines_starting("home: 4 saved layouts in "), testing::SizeIs(1));

    const DirectoryRecordsHandle records = refresh();
    struct Case {
        const char* what;
        uint32_t key;
        std::optional<LayoutSummary> summary;
    };
    // Rise has added pieces 6 and 7 and edits at spots 1, 2 and 3, hence 2, 3 and locked. An owned
    // place without a matching layout gets zeros, and a place that is not owned gets no summary at
    // all.
    const Case cases[] = {
        {"the layout of the purchase", kRise, LayoutSummary{2, 3, true}},
        {"no layout of the purchase", kCottage, LayoutSummary{0, 0, false}},
        {"a garage's, by its receipt", kLockUp, LayoutSummary{1, 0, false}},
        {"a garage that is not owned", kBarn, std::nullopt},
        {"a home that is not owned", 0x1a2b0007, std::nullopt},
    };
    for (const Case& c : cases) {
        const DirectoryListing* listing = find(*records, c.key);
        ASSERT_NE(listing, nullptr) << c.what;
        EXPECT_EQ(listing->layout_summary, c.summary) << c.what;
    }
}

TEST_F(RecordsRefresh, WithoutALoadedLayoutStoreAnOwnedHomeHasNoLayoutCounts) {
    own("1767225600\t1a2b0001\t500\tRise\n");
    write_layouts(game.save_folder, home_line(kRise, 1767225600, true) + added_line(6, 1));
    // The layout file is valid and matches the purchase, so the lock alone keeps it from being
    // loaded. The object must exist before init_home and holds the lock until the test ends.
    const testing_support::LockHeldElsewhere held(game.save_folder + "/marrowick-layout.lock");
    ASSERT_TRUE(held.held());
    marrowick::init_home(game.image->address(), game.mod_folder, {});
    ASSERT_THAT(lines_starting("home: editing disabled: "), testing::SizeIs(1));
    // No value, rather than zeros, because zeros would claim that the home has no saved edits. The
    // pointer from find is used within this one expression, while the temporary handle is still
    // alive.
    EXPECT_EQ(find(*refresh(), kRise)->layout_summary, std::nullopt);
}

TEST(SavedLayouts, TheFirstLayoutOfTheKeyAndReceiptCountsItsAddedPiecesAndEdits) {
    // The instance id tells the two sorts of row apart: zero is an edit of a built piece, another
    // number an added piece.
    auto row = [](uint64_t instance) {
        marrowick::LayoutRow piece;
        piece.key.instance_id = instance;
        return piece;
    };
    // Shares the key with the wanted layout but not the receipt; other_home does the reverse. Both
    // stand before it in the list, so a search that compares only one of the two would stop too
    // early.
    marrowick::HomeLayout other_receipt{{row(0)}, 1, {}, kRise};
    // Rows 7 and 9 are the two added pieces and the three zeros are edits, which gives the
    // expected 2 and 3. The later layout has the same key and receipt, and its single added piece
    // must be neither chosen nor counted.
    marrowick::HomeLayout wanted{
        {row(0), row(7), row(0), row(9), row(0)}, 2, {true, {}, {}}, kRise};
    marrowick::HomeLayout later{{row(4)}, 2, {}, kRise};
    marrowick::HomeLayout other_home{{row(4)}, 2, {}, kCottage};
    const std::vector<marrowick::HomeLayout> layouts{other_receipt, other_home, wanted, later};
    EXPECT_EQ(marrowick::summarise_saved_layouts(layouts, kRise, 2), (LayoutSummary{2, 3, true}));
    EXPECT_EQ(marrowick::summarise_saved_layouts(layouts, kRise, 3), LayoutSummary{})
        << "no layout of the purchase";
}

}  // namespace
