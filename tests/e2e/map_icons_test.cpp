// The map icons through the real library over the shipped tables: with one home owned and one
// garage held, the double's map holds exactly the icons of the owned home and garage and of
// every home and managed garage for sale; after the player buys a home, its for-sale icon gives
// way to an owned one at the next run.
//
// The purchase is made inside a tick through the library's own `buy_listing`, found in its
// symbol table, as the sale sign's press makes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "buy/purchase.hpp"
#include "game/code_sites.hpp"
#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
using testing_support::built_library_path;

constexpr uint64_t kPayer = 0x51a0;
constexpr uint32_t kLarkspurRise = 0x1a2b0001;
constexpr uint32_t kRidgeviewLockUpItem = 0x242f09fb;
constexpr uint32_t kPierNineItem = 0x3a65e599;

using BuyListing = marrowick::Result<std::string> (*)(uint32_t, const marrowick::PurchaseReview&,
                                                      marrowick::ReviewAnswer);
using IsPurchaseUnderWay = bool (*)();

struct Shown {
    std::string label;
    uint32_t style;
    uint32_t group;
    float x;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
        return out << shown.label << " " << std::hex << shown.style << " " << shown.group << " "
                   << std::dec << shown.x;
    }
};

constexpr uint32_t kOwnHome = 0xfa79d23f;
constexpr uint32_t kOwnGarage = 0x493fe1fe;
constexpr uint32_t kForSale = 0xe87fc040;
constexpr uint32_t kHomes = 0x9386a142;
constexpr uint32_t kGarages = 0x79b23f08;

class MapIconsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(game.save_folder);
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n"
               "1767225600\t1a2b0006\t640000\tApartment 5C, Marlow Tower\n";
        world.install(game.game->natives);
        world.follow_frames(game.game->scripts);
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        world.inventories.open_accounts(kPayer, 1500000);
        world.inventories.add(kPayer, {sim::make_guid(7), kRidgeviewLockUpItem, 0, {}, 0, 1});
        world.inventories.spend_timing = {2, false};
        game.game->sites.set_property_slots({sim::make_property_slot(kPierNineItem, 0),
                                             sim::make_property_slot(kRidgeviewLockUpItem, 0)},
                                            2, 8);
        // Work that the test hands to the next tick runs there, when the tick's first step asks
        // for the game's language.
        game.game->natives.set_handler(sim::native::kGameLanguage.hash,
                                       [this](sim::NativeContext& call) {
                                           call.results[0] = game.game->language.id();
                                           if (in_tick) std::exchange(in_tick, nullptr)();
                                       });
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(),
                    Contains("script tick installed: runs after the game's script update"));
        buy_listing = library.symbol<BuyListing>(sim::kBuyListingSymbol);
        is_purchase_under_way = library.symbol<IsPurchaseUnderWay>(sim::kIsPurchaseUnderWaySymbol);
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    // The game runs its frames until the test holds or 20 s pass (real time: the library's
    // clock is the system's, and the map's runs are 5 s apart).
    bool run_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    std::vector<Shown> shown() const {
        std::vector<Shown> icons;
        for (const sim::MapIconRecord& icon : world.map_icons.live()) {
            icons.push_back({icon.label, icon.style, icon.group, icon.at.x});
        }
        return icons;
    }
    bool logged(const std::string& line) const { return game.host.has_logged(line); }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    std::function<void()> in_tick;
    BuyListing buy_listing = nullptr;
    IsPurchaseUnderWay is_purchase_under_way = nullptr;
};

TEST_F(MapIconsEndToEnd, TheMapShowsTheOwnedAndForSalePlacesAndFollowsAPurchase) {
    std::vector<Shown> wanted{
        {"Your home: Apartment 5C, Marlow Tower", kOwnHome, kHomes, -612.30f},
        {"Your garage: Ridgeview Lock-Up", kOwnGarage, kGarages, -91.20f},
        {"For sale: 14 Larkspur Rise, $385,000", kForSale, kHomes, -1196.80f},
        {"For sale: Dunmore Lane Bungalow, $212,000", kForSale, kHomes, 318.40f},
        {"For sale: Cliffside Cottage, $298,000", kForSale, kHomes, -1840.50f},
        {"For sale: Old Mill House, $176,500", kForSale, kHomes, 2215.70f},
        {"For sale: Pier Nine Garage, $60,000", kForSale, kGarages, 1504.60f},
    };
    ASSERT_TRUE(run_until([&] { return shown().size() >= wanted.size(); }));
    EXPECT_THAT(shown(), UnorderedElementsAreArray(wanted))
        << "no icon for the place, Harbour Boathouse";
    EXPECT_TRUE(
        logged("map: blips off [], on [1a2b0003, 1a2b0006, 1a2b0001, 1a2b0002, 1a2b0004, "
               "e0010001, e0010002]"));
    const uint64_t sale_icon = [&] {
        for (const sim::MapIconRecord& icon : world.map_icons.live()) {
            if (icon.label.starts_with("For sale: 14 Larkspur Rise")) return icon.handle;
        }
        return uint64_t{0};
    }();

    std::optional<std::string> bought;
    in_tick = [&] {
        auto answer =
            buy_listing(kLarkspurRise, marrowick::PurchaseReview{}, marrowick::ReviewAnswer::None);
        bought = answer ? *answer : "error: " + answer.error();
    };
    ASSERT_TRUE(run_until([&] { return bought && !is_purchase_under_way(); }))
        << bought.value_or("no answer");
    ASSERT_THAT(game.host.log_texts(),
                Contains(::testing::StartsWith("buy: 14 Larkspur Rise is owned, bought for")));

    wanted[2] = {"Your home: 14 Larkspur Rise", kOwnHome, kHomes, -1196.80f};
    ASSERT_TRUE(run_until([&] { return logged("map: blips off [1a2b0001], on [1a2b0001]"); }));
    EXPECT_THAT(shown(), UnorderedElementsAreArray(wanted));
    EXPECT_THAT(world.map_icons.removals, ::testing::ElementsAre(sale_icon));
}

}  // namespace
