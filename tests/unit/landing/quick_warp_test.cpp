// Quick warp inside real ticks against the game double: the request made for an owned home or
// garage and refused when anything it was made from changed, the start that waits for the game
// and refuses an old request or a changed player, and the refusals the player reads.
//
// Sections:
//   1. The home, the player and the requests
//   2. Making a request
//   3. Starting it
//   4. What the player reads
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "catalogue/catalogue.hpp"
#include "landing/landing.hpp"
#include "landing/quick_warp.hpp"
#include "language/ui_language.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "support/unit/owned_home_world.hpp"

namespace {

using marrowick::DirectoryListing;
using marrowick::QuickWarpRequest;
using marrowick::Result;
using marrowick::WarpProgress;
using ::testing::ElementsAre;

// ---- 1. The home, the player and the requests ---------------------------------------------

class QuickWarp : public testing_support::OwnedHomeWorld {
protected:
    // The activities are published through free functions of marrowick, not through the fixture's
    // world, so they are cleared here before the base tears down. One left published by a failing
    // test would get later requests refused with "Finish the current activity first."
    void TearDown() override {
        clear_activities();
        OwnedHomeWorld::TearDown();
    }
    // Undoes the four activities that the refusal table below publishes one at a time. An activity
    // added to that table needs its reset here too, or it also decides the cases after it.
    static void clear_activities() {
        marrowick::publish_purchase(marrowick::PurchasePhase::None, 0);
        marrowick::publish_return_home(false);
        marrowick::publish_styling(std::nullopt);
        marrowick::publish_yard_move(false);
    }

    // The directory's listing of the property table's row, as the directory shows it.
    static DirectoryListing listing_of(uint32_t key) {
        for (const marrowick::Property& row : marrowick::copy_property_table()) {
            if (row.key != key) continue;
            DirectoryListing listing;
            listing.name = row.name;
            listing.price = row.price;
            // The names cross here: the listing's kind is the row's source, and the row's own kind
            // goes into extra. The request's kind follows the first, 0 for the home and 1 for the
            // garage.
            listing.kind = static_cast<uint32_t>(row.source);
            listing.extra = row.kind;
            listing.key = row.key;
            listing.item = row.item;
            listing.at = {row.x, row.y, row.z};
            // Set for whatever row is asked for, even one that is not owned, so the "no current
            // purchase" refusal below cannot come from this flag.
            listing.owned = true;
            return listing;
        }
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and an empty listing goes back to the caller.
        ADD_FAILURE() << "no row " << key;
        return {};
    }
    // The result begins as the failure "not run", so a tick that does not reach the lambda shows
    // up as that text. The ped is read before the tick, the time inside it.
    Result<QuickWarpRequest> make(const DirectoryListing& listing) {
        Result<QuickWarpRequest> made = marrowick::fail("not run");
        const marrowick::EntityHandle ped = player().handle;
        run([&] { made = marrowick::make_quick_warp_request(listing, ped, marrowick::now()); });
        return made;
    }
    // Gives "made" on success, so a request that should have been refused fails as a plain text
    // mismatch and error() is not read from a success.
    std::string refusal(const DirectoryListing& listing) {
        Result<QuickWarpRequest> made = make(listing);
        return made ? "made" : made.error();
    }
    // Runs one start inside a tick and flattens its three outcomes to text: the error, "started",
    // or "not yet" for any other progress. An empty answer means the lambda did not run. `paused`
    // is the caller's word and is separate from the pause menu gate in the world.
    std::string start(const QuickWarpRequest& request, bool paused = false, bool ready = true) {
        std::string answer;
        run([&] {
            Result<WarpProgress> started = marrowick::start_quick_warp_home(
                request, marrowick::now(), mission_flag(), paused, ready);
            if (!started) {
                answer = started.error();
            } else {
                answer = *started == WarpProgress::Started ? "started" : "not yet";
            }
        });
        return answer;
    }
    // Without this item in the character's inventory a garage request is refused with "Garage is
    // not owned".
    void give_garage_receipt() {
        world.inventories.add(kCharacter, {sim::make_guid(70), kGarageItem, 0, {}, 0, 1});
    }
};

// ---- 2. Making a request ---------------------------------------------------------------------

TEST_F(QuickWarp, ARequestKeepsTheListingTheProofAndThePlayer) {
    Result<QuickWarpRequest> made = make(listing_of(kHome));
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(made->name, "Rise");
    EXPECT_EQ(made->kind, 0u);
    EXPECT_EQ(made->key, kHome);
    EXPECT_EQ((sim::Vector3{made->x, made->y, made->z}), kEntrance);
    EXPECT_EQ(made->ownership,
              (marrowick::ListingOwnership{marrowick::PropertySource::Home, 1767225600, 385000}));
    EXPECT_EQ(made->player, player().handle);
    // Exact equality holds only while the test clock stands still between the tick and this check.
    EXPECT_EQ(made->made, clock.now());

    give_garage_receipt();
    Result<QuickWarpRequest> garage = make(listing_of(kGarage));
    ASSERT_TRUE(garage) << garage.error();
    EXPECT_EQ(garage->kind, 1u);
    EXPECT_EQ(garage->ownership.source, marrowick::PropertySource::Garage);
}

// Off by default: the reason says so, where it once blamed a changed player or home.
TEST_F(QuickWarp, QuickWarpSwitchedOffInTheSettingsIsRefusedForThatReason) {
    switch_quick_warp_off();
    EXPECT_EQ(refusal(listing_of(kHome)), "Quick warp is off in Settings.");
}

// Each round applies its change, builds the listing, then asks for the request. The loop undoes
// the activities, the data folder and the downed player, but not the switch of player, so that
// case has to stay last.
TEST_F(QuickWarp, ARequestIsRefusedWhenItsListingPlayerOrProfileIsNotAsShown) {
    struct Case {
        const char* name;
        // A function rather than a listing, so that it is built after the change and reads the
        // property table as it stands then.
        std::function<DirectoryListing()> listing;
        std::function<void()> change;
        std::string refusal;
    };
    // Takes its listing by value and alters only the price, so the copy disagrees with the table's
    // row in that one field.
    const auto with_price = [](DirectoryListing listing) {
        listing.price = 1;
        return listing;
    };
    const Case cases[] = {
        {"a home that is not owned", [] { return listing_of(0x1a2b0002); }, [] {},
         "no current purchase"},
        {"a garage without its receipt", [] { return listing_of(kGarage); }, [] {},
         "Garage is not owned"},
        {"a listing whose row changed", [&] { return with_price(listing_of(kHome)); }, [] {},
         "The player or home changed."},
        {"a purchase under way", [] { return listing_of(kHome); },
         [] { marrowick::publish_purchase(marrowick::PurchasePhase::Paying, 0x1a2b0002); },
         "Finish the current activity first."},
        {"the return home under way", [] { return listing_of(kHome); },
         [] { marrowick::publish_return_home(true); }, "Finish the current activity first."},
        {"a styling target", [] { return listing_of(kHome); },
         [] { marrowick::publish_styling(kHome); }, "Finish the current activity first."},
        {"a yard move", [] { return listing_of(kHome); },
         [] { marrowick::publish_yard_move(true); }, "Finish the current activity first."},
        {"a player who is down", [] { return listing_of(kHome); },
         [this] { player().ped_down = true; }, "Stand on foot in free roam to warp."},
        {"another profile, which owns the home too", [] { return listing_of(kHome); },
         [this] {
             // The other folder records the very same purchase, with equal time, key and price.
             // The refusal therefore comes from the change of profile and not from a missing proof
             // of ownership.
             tables.write("marrowick-owned.tsv",
                          "# marrowick owned 1: time, key, price, name\n"
                          "1767225600\t1a2b0001\t385000\tRise\n");
             ::setenv(marrowick::pick_data_dir_variable().c_str(), tables.path().c_str(), 1);
         },
         "settings profile changed"},
        {"another ped than the player's", [] { return listing_of(kHome); },
         [this] { world.entities.switch_player(); }, "The player or home changed."},
    };
    // Read once before any change: after the switch, player() is another ped, and the last case
    // needs the earlier one.
    const sim::EntityHandle me = player().handle;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.change();
        // The ped the request names is the one the player had before the change.
        Result<QuickWarpRequest> made = marrowick::fail("not run");
        const DirectoryListing listing = each.listing();
        run([&] { made = marrowick::make_quick_warp_request(listing, me, marrowick::now()); });
        EXPECT_EQ(made ? "made" : made.error(), each.refusal);
        clear_activities();
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        player().ped_down = false;
    }
}

// ---- 3. Starting it --------------------------------------------------------------------------

TEST_F(QuickWarp, ARequestStartsUpTo6SecondsAfterItWasMade) {
    Result<QuickWarpRequest> made = make(listing_of(kHome));
    ASSERT_TRUE(made) << made.error();
    // 6.1 s is just past the limit. Further down the request is dated exactly 6.0 s back, which is
    // still accepted, so the limit itself is included.
    clock.advance(marrowick::seconds_f(6.1));
    EXPECT_EQ(start(*made), "Warp cancelled. Try again in free roam.");
    made->made = clock.now() - marrowick::seconds_f(6.0);
    // The text is the same as for an old request. The age is now within the limit, and the same
    // request starts below once the caller is ready, so readiness alone decides here.
    EXPECT_EQ(start(*made, false, false), "Warp cancelled. Try again in free roam.")
        << "the caller is not ready";
    // Neither refusal may leave a landing behind, since a start during one is refused with "a
    // landing is under way".
    EXPECT_FALSE(marrowick::is_landing_under_way());

    EXPECT_EQ(start(*made), "started");
    EXPECT_TRUE(marrowick::is_landing_under_way());
    EXPECT_EQ(player().position, kEntrance);
    EXPECT_TRUE(player().frozen);
    // The distance is measured on the map only: from 0, 0 to 100, 50 it is the root of 10000 +
    // 2500, or 111.8034. Counting the climb from 1 to 11 as well would give about 112.25.
    EXPECT_THAT(lines("quick warp: "),
                ElementsAre("quick warp: 1a2b0001 land at 100.0 50.0 on owned entrance 1a2b0001, "
                            "111.8034 m from the player at 0.0 0.0 1.0: held there at 11.0, "
                            "frozen, until it is met"));
}

// Tells waiting from refusing: "not yet" leaves the request usable for another try, while the
// other answers are errors. In both cases no landing may have begun.
TEST_F(QuickWarp, StartingWaitsForTheGameAndRefusesWhatChanged) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool paused;
        std::string answer;
    };
    // With the caller paused, the pause menu gate decides between waiting and "Play interrupted."
    // Without the pause, interrupted play only waits. The switch of character is not undone by the
    // loop, so it comes last.
    const Case cases[] = {
        {"paused in a usable pause menu", [this] { world.gates.pause_menu = true; }, true,
         "not yet"},
        {"paused, the menu not usable", [this] { world.gates.pause_menu = false; }, true,
         "Play interrupted."},
        {"a mission", [this] { game.game->sites.set_mission_active(true); }, false,
         "mission active or unknown"},
        {"a cutscene", [this] { world.gates.cutscene = true; }, false, "cutscene, load or pause"},
        {"the player cannot act yet", [this] { world.gates.player_control = false; }, false,
         "not yet"},
        {"play interrupted", [this] { world.gates.play_going_on = false; }, false, "not yet"},
        {"the home bought again since",
         [this] {
             // Key and price are unchanged and only the time is 3600 s later, so the request's
             // kept purchase time is what gives the new purchase away. The temporary stream closes
             // at the end of the statement, so the file is complete before the start.
             std::ofstream(game.save_folder + "/marrowick-owned.tsv")
                 << "# marrowick owned 1: time, key, price, name\n"
                    "1767229200\t1a2b0001\t385000\tRise\n";
         },
         false, "The player or home changed."},
        {"the player in the air", [this] { player().position.z = 5; }, false,
         "Stand on solid ground to warp."},
        {"a switch of character", [this] { world.entities.switch_player(); }, false,
         "The player changed."},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Result<QuickWarpRequest> made = make(listing_of(kHome));
        ASSERT_TRUE(made) << made.error();
        // Taken before the change, because after a switch of character player() no longer gives
        // the ped whose position has to be put back.
        const sim::EntityHandle me = player().handle;
        each.change();
        EXPECT_EQ(start(*made, each.paused), each.answer);
        EXPECT_FALSE(marrowick::is_landing_under_way());
        // The world as it was.
        world.gates = {};
        // The mission flag belongs to the game's sites and not to the gates, so resetting the
        // gates leaves it set.
        game.game->sites.set_mission_active(false);
        world.entities.find(me)->position = kStart;
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n1767225600\t1a2b0001\t385000\tRise\n";
    }
}

TEST_F(QuickWarp, AWarpWhileALandingIsUnderWayIsRefused) {
    Result<QuickWarpRequest> made = make(listing_of(kHome));
    ASSERT_TRUE(made) << made.error();
    // The request is made before this landing, so the refusal comes from the start. A failing
    // ASSERT leaves only the lambda, and the check below still runs.
    run([] { ASSERT_TRUE(marrowick::start_landing(0, 0, marrowick::HighestGround{})); });
    EXPECT_EQ(start(*made), "a landing is under way");
}

// ---- 4. What the player reads ----------------------------------------------------------------

TEST_F(QuickWarp, TheWarpsOwnRefusalsAreTranslatedAndOthersShownAsTheyAre) {
    marrowick::set_current_language(marrowick::UiLanguage::French);
    EXPECT_EQ(marrowick::translate_warp_refusal("Quick warp is off in Settings."),
              "La téléportation rapide est désactivée dans les paramètres.");
    EXPECT_EQ(marrowick::translate_warp_refusal("Warp cancelled. Try again in free roam."),
              "Téléportation annulée. Réessayez en exploration libre.");
    EXPECT_EQ(marrowick::translate_warp_refusal("mission active or unknown"),
              "mission active or unknown");
    // "Play interrupted." with its full stop is what a start answers. Without the stop the text
    // matches no entry and comes back as it was given.
    EXPECT_EQ(marrowick::translate_warp_refusal("Play interrupted"), "Play interrupted")
        << "only the exact text";
    // The language is shared by the whole process, so it is put back for later tests. The checks
    // above are EXPECTs, which lets a failure still reach this line.
    marrowick::set_current_language(marrowick::UiLanguage::English);
}

}  // namespace
