// The returns of the parking tick against the game double, inside real ticks on a fake clock:
// the refusals of a vehicle, the personal vehicle brought back to its reserved space (its gate
// of 8 s ready and 60 s still, at most 3 orders 15 s apart, the statuses logged once, the notice
// when it is back), and a saved vehicle put back only from 400 m after 8 s still.
//
// Sections:
//   1. The world: Rise's reserved space, the personal vehicle far away
//   2. The refusals
//   3. The personal vehicle's return
//   4. The saved vehicle's return
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "lib/activity_board.hpp"
#include "natives/ped_wrappers.hpp"
#include "parking/tick/vehicle_return.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/unit/owned_home_world.hpp"
#include "support/unit/queued_notices.hpp"

namespace {

using marrowick::ParkedVehicle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- 1. The world: Rise's reserved space, the personal vehicle far away ---------------------

constexpr uint64_t kCarModel = 0x77a0000012345678;
// Two different numbers, so that an item is found only in the inventory it was put in. The car and
// its item both use the second one.
constexpr uint64_t kFirstInventory = 0x1111;
constexpr uint64_t kSecondInventory = 0x2222;

class VehicleReturn : public testing_support::OwnedHomeWorld {
protected:
    VehicleReturn() {
        space.place = kHome;
        space.x = 100;
        space.y = 50;
        space.z = 10;
        space.width = 4;
        space.length = 7;
        row.place = kHome;
        row.model = kCarModel;
        row.x = 100;
        row.y = 50;
        row.z = 10;
        guid = marrowick::guid_number(sim::make_guid(1));
        row.personal = guid;
    }
    // The base class must set up its world first, as the rest of this function changes the player,
    // the camera and the inventories made there.
    void SetUp() override {
        OwnedHomeWorld::SetUp();
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kFirstInventory},
                                          {sim::kSecondProtagonist, kSecondInventory}};
        // The personal vehicle's item under a personal storage.
        world.inventories.add(kSecondInventory,
                              {sim::make_guid(1), 0x77, 0, sim::make_guid(2), 0, 1});
        world.inventories.add(kSecondInventory, {sim::make_guid(2), 0x9d966c16, 0, {}, 0, 1});
        world.probes.ground_z = 10;
        // The player 20 m from the space; the camera looks away from it.
        player().position = {100, 70, 10};
        world.camera.at = {100, 70, 11};
        // The space and the car both have a smaller y than the player, so they are behind the
        // camera and count as off screen. A test that needs them in view turns the heading to 180.
        world.camera.heading = 0;  // looking along +y
        world.camera.only_on_screen = true;
        sim::Entity car;
        car.type = sim::kVehicleType;
        car.model = kCarModel;
        car.position = {100, -30, 10};  // 100 m from the player, 80 m from the space
        // The inventory number and the item's guid together tie this car to the row's personal
        // number. Tests that need the car to be a stranger change or clear these two fields.
        car.script_number = kSecondInventory;
        car.script_name = sim::make_guid(1);
        personal = world.entities.add(car).handle;
        last_vehicle = personal;
    }
    sim::Entity& car() { return *world.entities.find(personal); }
    // The context is built anew for each look, inside the tick, because it asks for the player's
    // ped and reads the clock. Changes a test makes to last_vehicle, nearby or the player
    // therefore take effect at the next look.
    marrowick::ReturnContext context() {
        marrowick::ReturnContext c;
        if (!last_vehicle.is_none())
            c.last_vehicle = marrowick::EntityHandle{last_vehicle.index, last_vehicle.tag};
        c.nearby = nearby;
        c.image_base = game.image->address();
        auto ped = marrowick::get_player_ped();
        if (ped) c.player_ped = *ped;
        c.player = {player().position.x, player().position.y, player().position.z};
        c.reach = std::numeric_limits<float>::infinity();
        c.now = marrowick::now();
        return c;
    }
    // One return of the personal vehicle after that many seconds.
    void personal_after(double seconds) {
        // The clock moves before the tick, so the look happens at the end of the wait. A call with
        // 0 is the first look, which starts the timers kept in watch; without it a later long wait
        // would have nothing to count from.
        clock.advance(marrowick::seconds_f(seconds));
        run([&] {
            const marrowick::Status done =
                marrowick::return_personal_vehicle(watch, space, row, guid, context());
            ASSERT_TRUE(done) << done.error();
        });
    }
    std::vector<std::string> statuses() const { return lines("parking: personal"); }

    marrowick::ParkingSpace space;
    ParkedVehicle row;
    marrowick::Uint128 guid;
    sim::EntityHandle personal;
    sim::EntityHandle last_vehicle;
    std::vector<marrowick::NearbyVehicle> nearby;
    // Carries the timers, the order count and the last status from one look to the next. Tests
    // with several cases assign an empty one, or reset the fields they use, so that no case
    // inherits the waiting time of the one before.
    marrowick::SpaceWatch watch;
};

// ---- 2. The refusals -------------------------------------------------------------------------

TEST_F(VehicleReturn, AVehicleIsRefusedForTheFirstReasonThatHolds) {
    const sim::EntityHandle someone = world.entities.add(sim::Entity{}).handle;
    struct Case {
        const char* name;
        void (*set)(sim::Entity& car, sim::Entity& player, sim::EntityHandle someone,
                    sim::World& world);
        std::string park;    // vehicle_park_reason, "" for none
        std::string script;  // vehicle_script_reason
    };
    // Some cases set two reasons at once to fix their order: a car with a stranger as last driver
    // that is also occupied gives "another driver", and one that is occupied and wrecked gives
    // "occupied". The script reason is checked after the parking reasons, so it repeats them when
    // they hold.
    const Case cases[] = {
        {"free", [](sim::Entity&, sim::Entity&, sim::EntityHandle, sim::World&) {}, "", ""},
        {"the player drove it last",
         [](sim::Entity& c, sim::Entity& p, sim::EntityHandle, sim::World&) {
             c.last_driver = p.handle;
         },
         "", ""},
        {"someone else drove it",
         [](sim::Entity& c, sim::Entity&, sim::EntityHandle s, sim::World&) {
             c.last_driver = s;
             c.occupied = true;
         },
         "another driver", "another driver"},
        {"occupied",
         [](sim::Entity& c, sim::Entity&, sim::EntityHandle, sim::World&) {
             c.occupied = true;
             c.driveable = false;
         },
         "occupied", "occupied"},
        {"wrecked",
         [](sim::Entity& c, sim::Entity&, sim::EntityHandle, sim::World&) { c.driveable = false; },
         "not driveable", "not driveable"},
        {"wanted",
         [](sim::Entity&, sim::Entity& p, sim::EntityHandle, sim::World&) { p.wanted = 0x100; },
         "wanted", "wanted"},
        {"a script's",
         [](sim::Entity& c, sim::Entity&, sim::EntityHandle, sim::World&) {
             c.script_entity = 0x4400;
             c.population = 6;
         },
         "", "vehicle belongs to a script"},
        {"the game's vehicle script, population 8",
         [](sim::Entity& c, sim::Entity&, sim::EntityHandle, sim::World& w) {
             // A car with a script is accepted only when two things hold together: population 8
             // and this script hash. The next two cases change one of them each, and either change
             // is enough for a refusal.
             c.script_entity = 0x4400;
             c.population = 8;
             w.entities.script_word_hashes = {{0x4400, 0x5b5eeffe}};
         },
         "", ""},
        {"the game's vehicle script, another population",
         [](sim::Entity& c, sim::Entity&, sim::EntityHandle, sim::World& w) {
             c.script_entity = 0x4400;
             c.population = 7;
             w.entities.script_word_hashes = {{0x4400, 0x5b5eeffe}};
         },
         "", "vehicle belongs to a script"},
        {"another script, population 8",
         [](sim::Entity& c, sim::Entity&, sim::EntityHandle, sim::World& w) {
             c.script_entity = 0x4400;
             c.population = 8;
             w.entities.script_word_hashes = {{0x4400, 0x5b5ef000}};
         },
         "", "vehicle belongs to a script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Entity& vehicle = car();
        // The cases share one car and one player, so whatever an earlier case set is put back
        // first. Otherwise a leftover driver or wanted level would answer for the case under test.
        vehicle.last_driver = {};
        vehicle.occupied = false;
        vehicle.driveable = true;
        vehicle.script_entity = 0;
        vehicle.population = 0;
        player().wanted = 0;
        world.entities.script_word_hashes.clear();
        c.set(vehicle, player(), someone, world);
        run([&] {
            auto ped = marrowick::get_player_ped();
            ASSERT_TRUE(ped);
            const marrowick::EntityHandle handle{personal.index, personal.tag};
            auto park = marrowick::vehicle_park_reason(handle, *ped);
            ASSERT_TRUE(park) << park.error();
            EXPECT_EQ(park->value_or(""), c.park);
            auto script = marrowick::vehicle_script_reason(handle, *ped);
            ASSERT_TRUE(script) << script.error();
            EXPECT_EQ(script->value_or(""), c.script);
        });
    }
}

// Each activity is announced on the shared board and must alone be enough to hold the player. The
// "nothing" case is the control: it shows that the world itself leaves him free, so the refusals
// come from the activity.
TEST_F(VehicleReturn, ThePlayerIsNotFreeWhileAnotherActivityHoldsHim) {
    struct Case {
        const char* name;
        void (*start)();
        void (*end)();
    };
    const Case cases[] = {
        {"nothing", [] {}, [] {}},
        {"a workout", [] { marrowick::publish_workout(7); }, [] { marrowick::publish_workout(0); }},
        {"the furniture editor", [] { marrowick::publish_home_editor(true); },
         [] { marrowick::publish_home_editor(false); }},
        {"a fixture", [] { marrowick::publish_fixture_activity(true); },
         [] { marrowick::publish_fixture_activity(false); }},
        {"a landing", [] { marrowick::publish_landing(true); },
         [] { marrowick::publish_landing(false); }},
        {"a trip", [] { marrowick::publish_trip(true); }, [] { marrowick::publish_trip(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        run([&] {
            auto free = marrowick::is_player_free_for_parking(game.image->address());
            ASSERT_TRUE(free) << free.error();
            EXPECT_EQ(*free, std::string_view(c.name) == "nothing");
        });
        // The board outlives the case, so the activity has to be ended here; left on, it would
        // also hold the player in the cases that follow.
        c.end();
    }
}

// ---- 3. The personal vehicle's return --------------------------------------------------------

TEST_F(VehicleReturn, ThePersonalVehicleIsMovedAfterItStoodStillAMinuteAndIsWelcomedBack) {
    personal_after(0);
    EXPECT_FALSE(car().order) << "the spot is not ready 8 s yet, the car not still 60 s";
    // Whole seconds are compared: 59.5 s counts as 59 and is still short of 60, and the next half
    // second completes the minute. The 8 s of the ready spot have long passed by then, so the
    // standing still is what holds the order back.
    personal_after(59.5);
    EXPECT_FALSE(car().order) << "59 whole seconds still";
    personal_after(0.5);
    ASSERT_TRUE(car().order);
    EXPECT_FLOAT_EQ(car().order->to.x, 100.0f);
    EXPECT_FLOAT_EQ(car().order->to.y, 50.0f);
    EXPECT_FLOAT_EQ(car().order->to.z, 10.0f);
    EXPECT_EQ(watch.order_count, 1u);
    // Two looks after the order give a single "waiting for move" line, because a status is logged
    // when it changes and not at each look.
    personal_after(1);
    personal_after(1);
    EXPECT_THAT(statuses(), ElementsAre("parking: personal 1a2b0001 model 77a0000012345678: "
                                        "waiting for return",
                                        "parking: personal 1a2b0001 model 77a0000012345678: "
                                        "asked to move the original vehicle",
                                        "parking: personal 1a2b0001 model 77a0000012345678: "
                                        "waiting for move"));
    EXPECT_THAT(testing_support::queued_notice_lines(), IsEmpty());

    // One metre from the middle is well inside a bay 7 m long, so the vehicle counts as back
    // without standing exactly on the spot. The arrival clears the order count and the time of the
    // last order, and the notice appears because an order had been given.
    car().position = {100, 51, 10};  // it drove into its bay
    personal_after(1);
    EXPECT_THAT(testing_support::queued_notice_lines(),
                ElementsAre("Home 1a2b0001: Your personal vehicle is back in its space. / Rise"));
    EXPECT_EQ(watch.order_count, 0u);
    EXPECT_FALSE(watch.last_order);
    EXPECT_EQ(statuses().back(), "parking: personal 1a2b0001 model 77a0000012345678: in its bay");
}

TEST_F(VehicleReturn, AtMostThreeOrdersFifteenSecondsApartThenTheLimitHoldsUntilItIsBack) {
    personal_after(0);
    personal_after(60);
    ASSERT_EQ(watch.order_count, 1u);
    // The car stays where it is: it is asked again 15 s after each order, three times in all.
    std::vector<double> order_times;
    // The first order went out at 60 s, so t continues from there. With 15 s between orders the
    // next two fall at 75 and 90, and the remaining looks up to 260 s must add none.
    double t = 60;
    for (int second = 0; second < 200; ++second) {
        const uint32_t before = watch.order_count;
        personal_after(1);
        t += 1;
        if (watch.order_count != before) order_times.push_back(t);
    }
    EXPECT_THAT(order_times, ElementsAre(75.0, 90.0));
    EXPECT_EQ(watch.order_count, 3u);
    const std::vector<std::string> logged = statuses();
    // The limit status stays through the rest of the loop, well over a hundred looks, yet is
    // written once. Logging it at each look would fill the log for as long as the car stays away.
    EXPECT_EQ(logged.back(),
              "parking: personal 1a2b0001 model 77a0000012345678: return limit reached");
    EXPECT_EQ(std::count(logged.begin(), logged.end(),
                         "parking: personal 1a2b0001 model 77a0000012345678: return limit reached"),
              1)
        << "the same status is logged once";
    // Being back in the bay is what lifts the limit: the count returns to 0, so a later absence
    // can have three orders again.
    car().position = {100, 50, 10};
    personal_after(1);
    EXPECT_EQ(watch.order_count, 0u);
}

TEST_F(VehicleReturn, ACarThatMovesOrIsNearbyIsNotOrdered) {
    struct Case {
        const char* name;
        sim::Vector3 at;
        bool driven_by_a_script;
    };
    // In the first case the car is 79 m from the player but about 81.5 m from the space, so its
    // distance to the player holds it back. The origin is far enough from both, about 122 m and
    // 112 m, and is refused as a position. The last case keeps the usual far position, so the
    // driver alone decides.
    const Case cases[] = {
        {"79 m from the player", {179, 70, 10}, false},
        {"59 m from its space", {100, -9, 10}, false},
        {"at the world's origin", {0, 0, 0}, false},
        {"driven by a script", {100, -30, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch = {};
        car().position = c.at;
        car().owner_script = {c.driven_by_a_script ? 0x77u : 0u, 0};
        personal_after(0);
        // More than both waits, 8 s and 60 s, so a missing order can't be explained by a timer
        // that has not run out.
        personal_after(70);
        EXPECT_FALSE(car().order);
        EXPECT_EQ(watch.status, "out with its driver or nearby");
    }
    car().owner_script = {};
    // Moving more than 0.5 m restarts the minute of standing still.
    watch = {};
    car().position = {100, -30, 10};
    personal_after(0);
    personal_after(50);
    // A move of 0.6 m at 60 s starts the minute again from that look. The order is therefore due
    // at 120 s: the look at 119 s must give none and the next one must.
    car().position = {100.6f, -30, 10};
    personal_after(10);
    EXPECT_FALSE(car().order);
    personal_after(59);
    EXPECT_FALSE(car().order);
    personal_after(1);
    EXPECT_TRUE(car().order);
}

TEST_F(VehicleReturn, WithoutThePersonalVehicleTheItemIsSearchedAndAStandInAllowedFromAGarage) {
    last_vehicle = {};
    car().script_name = sim::make_guid(9);  // not tied to the item any more
    personal_after(0);
    EXPECT_EQ(watch.status, "waiting for original vehicle (personal inventory)");
    EXPECT_FALSE(watch.substitute_allowed);
    // The item moved into a garage's storage.
    world.inventories.items[kSecondInventory][1].kind = 0x87d55cde;
    personal_after(1);
    EXPECT_EQ(watch.status, "waiting for original vehicle (game storage 87d55cde)");
    EXPECT_TRUE(watch.substitute_allowed);
}

// ---- 4. The saved vehicle's return -----------------------------------------------------------

TEST_F(VehicleReturn, ASavedVehicleReturnsOnlyFrom400MetresAfterEightSecondsStill) {
    row.personal.reset();
    // Without the inventory link and the personal number this is an ordinary saved vehicle, which
    // the return knows only through watched_vehicle.
    car().script_number = 0;
    car().script_name = {};
    car().population = 4;
    const sim::EntityHandle other = world.entities.add(sim::Entity{}).handle;
    // Another entity becomes the last vehicle, so that the car under test is not the one the
    // player used last.
    last_vehicle = other;
    watch.watched_vehicle = marrowick::EntityHandle{personal.index, personal.tag};
    struct Case {
        float from_player;
        double still;
        float moved;  // between the two looks
        bool returned;
    };
    // The distance is to the player and the limit lies between 399 and 400.5 m. The wait needs 8
    // s, so 7.5 s is too short. A shift of 0.4 m still counts as standing still, one of 0.6 m does
    // not.
    const Case cases[] = {
        {399.0f, 20, 0, false},   {400.5f, 7.5, 0, false},
        {400.5f, 8, 0.6f, false},  // it drove on: the wait starts again
        {400.5f, 8, 0.4f, true},  {400.5f, 8, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from_player << " m, " << c.still << " s, moved " << c.moved);
        // Only the fields of the wait and of the request are cleared, as the watched vehicle must
        // stay the same from case to case. A missing_since left over from an earlier case would
        // make the wait seem complete too soon.
        car().order.reset();
        watch.missing_since.reset();
        watch.tries = 0;
        watch.last_request.reset();
        car().position = {100, 70 - c.from_player, 10};
        auto once = [&](double seconds) {
            clock.advance(marrowick::seconds_f(seconds));
            // The list is filled again at each look with the car's present position; an old entry
            // would hide the shift made between the two looks.
            nearby = {{watch.watched_vehicle.value(), kCarModel, car().position.x, car().position.y,
                       car().position.z, 0}};
            run([&] {
                const marrowick::Status done =
                    marrowick::return_saved_vehicle(watch, space, row, context());
                ASSERT_TRUE(done) << done.error();
            });
        };
        // The first look only starts the wait; the second, after the shift and the time of the
        // case, decides.
        once(0);
        car().position.x += c.moved;
        once(c.still);
        EXPECT_EQ(car().order.has_value(), c.returned);
        EXPECT_EQ(watch.tries, c.returned ? 1u : 0u);
    }
    EXPECT_EQ(lines("parking: returning saved vehicle").size(), 2u);
}

}  // namespace

namespace {

// ---- 5. The stand-in while the personal vehicle is away ---------------------------------------

TEST_F(VehicleReturn, AStandInIsAskedForWhileAllowedAndRetiredOnceTheOriginalIsFound) {
    sim::Entity made;
    made.type = sim::kVehicleType;
    made.model = kCarModel;
    made.population = 4;
    const sim::EntityHandle stand_in = world.entities.add(made).handle;
    const marrowick::EntityHandle stand_in_handle{stand_in.index, stand_in.tag};
    struct Case {
        const char* name;
        sim::Vector3 at;
        bool substitute_allowed;
        bool occupied;
        bool on_screen;
        marrowick::BayOutcomeKind outcome;
        bool retired;
    };
    using Kind = marrowick::BayOutcomeKind;
    const Case cases[] = {
        {"in its bay, the original found", {100, 50, 10}, false, false, false, Kind::Nothing, true},
        {"still allowed", {100, 50, 10}, true, false, false, Kind::WatchedInBay, false},
        {"someone sits in it", {100, 50, 10}, false, true, false, Kind::WatchedInBay, false},
        {"on screen", {100, 50, 10}, false, false, true, Kind::WatchedInBay, false},
        {"away, under 400 m", {100, -30, 10}, false, false, false, Kind::WatchedGone, false},
        {"away, over 400 m", {100, -331, 10}, false, false, false, Kind::Nothing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Entity& vehicle = *world.entities.find(stand_in);
        vehicle.deleted = false;
        vehicle.position = c.at;
        vehicle.occupied = c.occupied;
        world.camera.heading = c.on_screen ? 180 : 0;
        watch = {};
        watch.watched_vehicle = stand_in_handle;
        watch.made_vehicle = stand_in_handle;
        watch.substitute_allowed = c.substitute_allowed;
        nearby = {{stand_in_handle, kCarModel, c.at.x, c.at.y, c.at.z, 0}};
        run([&] {
            auto outcome = marrowick::resolve_personal_return(watch, space, 2, context());
            ASSERT_TRUE(outcome) << outcome.error();
            EXPECT_EQ(outcome->kind, c.outcome);
        });
        EXPECT_EQ(vehicle.deleted, c.retired);
        EXPECT_EQ(watch.watched_vehicle.has_value(), !c.retired);
    }
    EXPECT_EQ(lines("parking: retired stand-in").size(), 2u);

    // Without a watched vehicle a stand-in is asked for only while allowed, with mod items saved
    // and the bay empty.
    nearby.clear();
    // The second and third rows each take away one condition from the first, so both the
    // permission and the saved mod items are shown to be needed.
    const struct {
        bool allowed;
        size_t mod_items;
        Kind outcome;
    } empty_bay[] = {{true, 1, Kind::Empty}, {false, 1, Kind::Nothing}, {true, 0, Kind::Nothing}};
    for (const auto& c : empty_bay) {
        watch = {};
        watch.substitute_allowed = c.allowed;
        run([&] {
            auto outcome = marrowick::resolve_personal_return(watch, space, c.mod_items, context());
            ASSERT_TRUE(outcome) << outcome.error();
            EXPECT_EQ(outcome->kind, c.outcome);
        });
    }
}

// ---- 6. A switch of personal vehicle, and a car that comes back by itself ----------------------

TEST_F(VehicleReturn, AfterASwitchOfPersonalVehicleEightSecondsStillAreEnough) {
    // The player drives another personal vehicle of his own.
    world.inventories.add(kSecondInventory, {sim::make_guid(5), 0x77, 0, sim::make_guid(2), 0, 1});
    // A second car tied to its own item in the same inventory, with the player as its driver: that
    // makes it another personal vehicle of his and not just any car he took.
    sim::Entity other;
    other.type = sim::kVehicleType;
    other.model = 0x77a00000aaaa0002;
    other.position = {90, 70, 10};
    other.script_number = kSecondInventory;
    other.script_name = sim::make_guid(5);
    other.owner_script = {player().handle.index, player().handle.tag};
    personal_after(0);  // the original becomes the candidate while it is the last vehicle
    // The order matters: the original must have been seen once as the last vehicle before this one
    // replaces it, or the return would have no candidate to switch from.
    last_vehicle = world.entities.add(other).handle;
    personal_after(1);
    EXPECT_TRUE(watch.switched);
    // The timers began at the first look, so this one comes at 7 s and the next at 8 s. After a
    // switch the full minute of standing still is no longer asked for.
    personal_after(6);
    EXPECT_FALSE(car().order) << "7 s after the spot became ready and the car stood still";
    personal_after(1);
    EXPECT_TRUE(car().order);
}

// The notice belongs to a return that was ordered. Here the car reaches its bay with the order
// count still at 0, so only the status changes.
TEST_F(VehicleReturn, ACarBackInItsBayWithoutAnOrderGetsNoNotice) {
    personal_after(0);
    car().position = {100, 50, 10};
    personal_after(1);
    EXPECT_EQ(watch.status, "in its bay");
    EXPECT_THAT(testing_support::queued_notice_lines(), IsEmpty());
}

}  // namespace

namespace {

// ---- 7. The statuses while the spot is not ready ----------------------------------------------

TEST_F(VehicleReturn, ASpotThatIsNotReadyWaitsWithItsStatus) {
    struct Case {
        const char* name;
        sim::Vector3 player_at;
        bool switched;
        double wait;
        std::string status;
    };
    // The car stays at least 84 m from the player in these cases, so its distance does not hold
    // the order back. For the spot, 40 m is near enough while 45 m is too far and 4 m too close;
    // the last case has a ready spot, but only for 7 of its 8 s.
    const Case cases[] = {
        {"the player 45 m from the space", {100, 95, 10}, false, 70, "away or bay blocked"},
        {"the player 4 m from the space", {100, 54, 10}, false, 70, "away or bay blocked"},
        {"after a switch", {100, 95, 10}, true, 70, "switched personal vehicle, waiting for bay"},
        {"the player 40 m from the space, 7 s ready",
         {100, 90, 10},
         false,
         7,
         "waiting for return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch = {};
        car().order.reset();
        player().position = c.player_at;
        personal_after(0);
        // Set by hand after the first look, because the case needs only the changed status text
        // and not a second car. The assignment of an empty watch above would have cleared it
        // earlier.
        watch.switched = c.switched;
        personal_after(c.wait);
        EXPECT_FALSE(car().order);
        EXPECT_EQ(watch.status, c.status);
    }
}

}  // namespace

namespace {

// ---- 8. Vehicle returns switched off ----------------------------------------------------------

TEST_F(VehicleReturn, WithVehicleReturnsSwitchedOffNoVehicleIsMoved) {
    // The lambda returns a copy of the current settings, so the change is made on the copy and
    // takes effect when it is put in place as a whole.
    marrowick::Settings off = [] { return *marrowick::read_settings(); }();
    // This bit switches vehicle returns off when it is set, so it is added here and not removed.
    off.feature_flags |= marrowick::feature::kVehicleReturns;
    marrowick::replace_settings(off);
    personal_after(0);
    personal_after(70);
    EXPECT_FALSE(car().order);
    // The ready time must not run while returns are off; otherwise switching them on again could
    // send a vehicle at once, without its wait.
    EXPECT_FALSE(watch.ready_since);

    // The saved vehicle 400.5 m away, as in its own test, waits as well.
    row.personal.reset();
    car().script_number = 0;
    car().script_name = {};
    car().population = 4;
    car().position = {100, 70 - 400.5f, 10};
    last_vehicle = world.entities.add(sim::Entity{}).handle;
    watch = {};
    watch.watched_vehicle = marrowick::EntityHandle{personal.index, personal.tag};
    nearby = {{*watch.watched_vehicle, kCarModel, car().position.x, car().position.y,
               car().position.z, 0}};
    // With returns on, the second look would already complete the 8 s. The third shows that more
    // time changes nothing, and missing_since stays empty because no wait is begun.
    for (double seconds : {0.0, 8.0, 8.0}) {
        clock.advance(marrowick::seconds_f(seconds));
        run([&] {
            const marrowick::Status done =
                marrowick::return_saved_vehicle(watch, space, row, context());
            ASSERT_TRUE(done) << done.error();
        });
    }
    EXPECT_FALSE(car().order);
    EXPECT_FALSE(watch.missing_since);
}

}  // namespace

namespace {

// ---- 9. A second without change allocates nothing ----------------------------------------------

TEST_F(VehicleReturn, AReturnThatFindsNothingChangedAllocatesNothing) {
    auto allocations_of_a_second = [&] {
        clock.advance(marrowick::seconds_f(1));
        uint64_t count = 0;
        run([&] {
            // Built before the counter starts, so that the cost of preparing the context is not
            // counted as the return's own.
            const marrowick::ReturnContext c = context();
            const testing_support::AllocationCounter counter;
            const marrowick::Status done =
                marrowick::return_personal_vehicle(watch, space, row, guid, c);
            // Read before the assertion, so that nothing the test framework does is counted.
            count = counter.count();
            ASSERT_TRUE(done) << done.error();
        });
        return count;
    };
    // The double's records of calls and probes allocate as they grow.
    natives().set_recording(false);
    // Room for the probes of the looks that follow, so that the double's own list does not grow
    // while allocations are counted.
    world.probes.probes.reserve(64);
    // The car waits far away: the gate is shut, the status the same.
    personal_after(0);
    // The first looks may allocate, as they set the status and log it. Counting starts once a look
    // has nothing new to say.
    personal_after(1);
    EXPECT_EQ(allocations_of_a_second(), 0u) << watch.status;
    // Without the car: the item is searched every second near the space, with the same text.
    last_vehicle = {};
    car().script_name = sim::make_guid(9);
    // This look changes the status text and may allocate for it. The one counted below searches
    // the inventory again and arrives at the same text, which must cost nothing.
    personal_after(1);
    ASSERT_EQ(watch.status, "waiting for original vehicle (personal inventory)");
    EXPECT_EQ(allocations_of_a_second(), 0u);
}

}  // namespace
