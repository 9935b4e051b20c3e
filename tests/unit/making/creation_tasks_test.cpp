// Entity creation end to end through the doubles: a feature asks, one of the game's own
// scripts calls PLAYER_PED_ID, the hook asks the game in that script's context, the game
// builds the entity over some frames, and the making tick hands it on.
//
// Sections:
//   1. Vehicles and their handles
//   2. One task at a time
//   3. Objects, home pieces, tagged objects and pets
//   4. The takers
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>

#include "game/game_build.hpp"
#include "making/creation_state.hpp"
#include "making/creation_tasks.hpp"
#include "pets/pets_table.hpp"
#include "props/tracked_headings.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::CreationHandle;
using marrowick::CreationKind;
using marrowick::EntityHandle;
using marrowick::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::creation_task;
using testing_support::MakingTest;
using testing_support::show;

// Log lines give a model as sixteen hexadecimal digits padded with zeros, so the texts expected
// below spell this one 00000000b779a091.
constexpr uint64_t kCarModel = 0xB779A091;
constexpr uint64_t kCrateModel = 0x6A2C1F07;
constexpr uint64_t kDogModel = 0x14EC17EA;
// Places have one decimal per coordinate, as the log prints them, so an expected line can repeat
// the literal: 112.5 -640.7 31.1.
constexpr Vector3 kBay{112.5f, -640.7f, 31.1f};
constexpr float kBayHeading = 1.25f;
constexpr Vector3 kPorch{-1204.4f, 310.6f, 70.9f};

// A made entity's two cells as the lines give them: in decimal where it was made, in
// hexadecimal where it is not the one asked for.
std::string entity_text(EntityHandle entity) {
    return fmt::format("{} {}", entity.index, entity.tag);
}
std::string entity_hex(EntityHandle entity) {
    return fmt::format("{:#x} {:#x}", entity.index, entity.tag);
}

using Creation = MakingTest;

// ---- 1. Vehicles and their handles ------------------------------------------------------------

TEST_F(Creation, AVehicleAskedForTwiceWhileBuiltIsOneRequestAndOneHandle) {
    auto first = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(first) << first.error();
    // One frame lets a game script take the task out of the slot and ask the game, but is too
    // short for the car to be finished. The second ask therefore meets a vehicle that is requested
    // and not yet made.
    frames(1);
    ASSERT_EQ(world.creations.requests.size(), 1u) << "a game script picked the task up";
    // Creation is busy at this moment, and a different vehicle would be refused. The same model,
    // place and heading must be recognised before that refusal, and gets the handle already in
    // flight.
    auto second = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(second->is_same(*first)) << "the handle in flight is shared";
    EXPECT_EQ(second->get(), std::nullopt);

    // Running frames does not move the test clock; only this step does. That makes the duration in
    // the log exact: 1250 ms, where a test that never advances the clock reads 0 ms.
    clock.advance(std::chrono::milliseconds(1250));
    frames(4);
    ASSERT_EQ(world.creations.requests.size(), 1u) << "asked for once";
    const sim::CreationRequest& request = world.creations.requests[0];
    EXPECT_EQ(request.hash, sim::native::kCreateVehicle.hash);
    EXPECT_EQ(request.model, kCarModel);
    EXPECT_EQ(request.at, (sim::Vector3{kBay.x, kBay.y, kBay.z}));
    EXPECT_EQ(request.heading, kBayHeading);
    EXPECT_EQ(request.token, creation().token_of(program, sim::creation::kVehicleTaskType));
    sim::Entity* car = made_entity(request);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(first->get(), std::optional<EntityHandle>(car->handle));
    EXPECT_EQ(car->placements, 0u) << "a parked car is left where the game put it";
    EXPECT_EQ(creation().strong_handles_held(), 0u) << "released once made";

    const std::string vehicle = "a vehicle of model 00000000b779a091 at 112.5 -640.7 31.1";
    // ElementsAre wants the whole log, so these two lines also show that the second ask, answered
    // from the vehicle in flight, logged nothing.
    EXPECT_THAT(making_lines(),
                ElementsAre(fmt::format("making: asking the game for {} (program {:#x}, token {})",
                                        vehicle, program, request.token),
                            fmt::format("making: {}: parked car made in 1250 ms, entity {}",
                                        vehicle, entity_text(car->handle))));
    // Made and no longer in flight: the same vehicle again is another request.
    auto third = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(third) << third.error();
    EXPECT_FALSE(third->is_same(*first));
    frames(1);
    EXPECT_EQ(world.creations.requests.size(), 2u);
}

TEST_F(Creation, OnlyTheSameModelPlaceAndHeadingShareAVehicleInFlight) {
    // The order of the next steps matters. The car must be asked for while a script still runs,
    // then pass five seconds unfinished so that it stops blocking other tasks, and only then may
    // the scripts go, so that the vehicles asked for later stay in the slot.
    auto first = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(first) << first.error();
    frames(1);
    // Delayed, so that others may be asked for while it stays in flight.
    creation().set_tasks_finish(false);
    clock.advance(std::chrono::seconds(5));
    frames(1);
    creation().set_scripts({});
    // nextafter gives the neighbouring float, the smallest change a coordinate can have. Were
    // places compared with a tolerance, this vehicle would wrongly share the handle in flight.
    const Vector3 nearby{kBay.x, std::nextafter(kBay.y, 0.0f), kBay.z};
    // Each row differs from the car in flight in one field only: the model by 1, y by one float
    // step, or the heading by one float step. A field left out of the comparison fails on its own
    // row.
    const struct {
        uint64_t model;
        Vector3 at;
        float heading;
    } others[] = {{kCarModel + 1, kBay, kBayHeading},
                  {kCarModel, nearby, kBayHeading},
                  {kCarModel, kBay, std::nextafter(kBayHeading, 0.0f)}};
    for (const auto& other : others) {
        auto asked = ask_vehicle(other.model, other.at, other.heading);
        ASSERT_TRUE(asked) << asked.error();
        EXPECT_FALSE(asked->is_same(*first)) << "a request of its own";
        // No game script picks it up: dropped after 10 s.
        clock.advance(std::chrono::seconds(10));
        // The drop happens in the frame, not when the clock moves. Without it the slot would still
        // be taken and the next row would be refused as busy instead of getting a handle.
        frames(1);
        EXPECT_EQ(asked->get(), std::nullopt);
    }
    // The first car is still unfinished after three further waits of 10 s, so it is still in
    // flight and its handle is shared again. The dropped vehicles never reached the game, which
    // leaves the count of requests at 1.
    auto again = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(again->is_same(*first));
    EXPECT_EQ(world.creations.requests.size(), 1u);
}

TEST_F(Creation, AParkedVehicleWithoutAStrongHandleIsNotWatched) {
    creation().set_refuse_strong_handles(true);
    auto handle = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(handle) << handle.error();
    frames(5);
    EXPECT_EQ(handle->get(), std::nullopt) << "its handle is let go";
    EXPECT_EQ(making_lines().back(),
              "making: no strong handle for a vehicle of model 00000000b779a091 at 112.5 -640.7 "
              "31.1");
    // The clock has not moved in this test, so neither the five-second nor the ten-second limit
    // can have ended the busy state; giving up the watch did.
    in_tick([] { EXPECT_FALSE(marrowick::is_creation_busy()); });
}

TEST_F(Creation, AVehicleThatNobodyWaitsForIsLeftToTheGame) {
    ASSERT_EQ(show(ask(creation_task(CreationKind::Vehicle, kCarModel, kBay))), "ok");
    frames(1);
    ASSERT_EQ(world.creations.requests.size(), 1u);
    // One frame after the request creation is already free, whereas an object at the same stage
    // still counts as busy. With no handle to fill there is nothing to wait for once the game has
    // been asked.
    in_tick([] { EXPECT_FALSE(marrowick::is_creation_busy()); });
    frames(4);
    EXPECT_THAT(making_lines(), ElementsAre(::testing::StartsWith("making: asking the game for")))
        << "not watched";
    EXPECT_EQ(creation().strong_handles_held(), 0u);
}

TEST_F(Creation, WhileTheGameIsAskedTheTaskIsNeitherGoneNorFree) {
    // The script thread runs beside the game's thread that is inside the creation native: the
    // task has left the slot and is not yet watched. Were the slot free then, the script thread
    // would find the same vehicle nowhere and ask for it again.
    std::optional<bool> slot_free;
    world.creations.on_request = [&] {
        // The try is made on a second thread because a thread that already owns an ordinary
        // standard mutex may not try to lock it again.
        std::thread script_thread([&] {
            // try_to_lock is essential: the thread that holds the slot waits in join() below, so a
            // blocking lock here would leave the two waiting for each other.
            std::unique_lock slot(marrowick::task_slot().mutex, std::try_to_lock);
            slot_free = slot.owns_lock();
        });
        // Joining inside the callback makes the answer belong to the time of the native call, and
        // makes slot_free ready to read without further synchronisation.
        script_thread.join();
    };
    auto first = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(first) << first.error();
    frames(1);
    // The optional tells a held slot from a callback that never ran: the first gives false, the
    // second leaves nullopt, which fails the comparison too.
    EXPECT_EQ(slot_free, std::optional<bool>(false))
        << "the slot stays held until the vehicle is watched";
    auto again = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(again->is_same(*first));
}

// ---- 2. One task at a time --------------------------------------------------------------------

TEST_F(Creation, ASecondTaskWhileOneIsBusyIsRefused) {
    const std::string busy = "error: another vehicle or object is being asked for";
    // With no game script to call the handler, the task stays in the slot, so the first refusals
    // come from a waiting task and the later one from a task being built.
    creation().set_scripts({});
    ASSERT_EQ(show(ask(creation_task(CreationKind::Object, kCrateModel, kPorch))), "ok");
    in_tick([] { EXPECT_TRUE(marrowick::is_creation_busy()); });
    EXPECT_EQ(show(ask_vehicle(kCarModel, kBay, kBayHeading)), busy) << "waiting in the slot";
    EXPECT_EQ(show(ask(creation_task(CreationKind::Object, kCrateModel, kPorch))), busy);

    // Picked up and being built: still busy until it is made.
    creation().set_scripts({block});
    frames(1);
    ASSERT_EQ(world.creations.requests.size(), 1u);
    EXPECT_EQ(show(ask(creation_task(CreationKind::Pet, kDogModel, kPorch))), busy)
        << "being built";
    // Together with the frame above this makes four, the number that the tests here give an
    // ordinary creation to be asked for, built and handed on.
    frames(3);
    in_tick([] { EXPECT_FALSE(marrowick::is_creation_busy()); });
    EXPECT_EQ(show(ask(creation_task(CreationKind::Pet, kDogModel, kPorch))), "ok");
}

TEST_F(Creation, WhileTheGameIsAskedTheScriptThreadFindsCreationBusyWithoutWaiting) {
    using marrowick::CreationPending;
    using marrowick::TaggedCreation;
    // The script thread's callers meet the game's thread inside the creation native, which holds
    // the slot: they answer at once, the slot taken as busy, and ask for nothing more.
    struct Answers {
        bool busy = false;
        std::string asked;
        TaggedCreation tagged;
        bool cancelled = true;
    };
    // The future is declared outside the callback because the destructor of one from std::async
    // waits for its thread. Destroyed inside the callback, it would keep the game's thread there,
    // still holding the slot that a faulty caller might be waiting for.
    std::future<Answers> script_thread;
    bool answered_in_time = false;
    world.creations.on_request = [&] {
        script_thread = std::async(std::launch::async, [&] {
            Answers answers;
            answers.busy = marrowick::is_creation_busy();
            answers.asked = show(marrowick::start_creation_task(
                base(), creation_task(CreationKind::Pet, kDogModel, kPorch)));
            answers.tagged = marrowick::take_tagged_creation(41);
            answers.cancelled = marrowick::cancel_pet_creation();
            return answers;
        });
        // The wait has a limit, so a caller that does block on the slot ends as a failed
        // expectation. The callback then returns, the slot is released and the thread can finish.
        answered_in_time =
            script_thread.wait_for(testing_support::kPatience) == std::future_status::ready;
    };
    ASSERT_EQ(show(ask(creation_task(CreationKind::TaggedObject, kCrateModel, kPorch, 0, 41))),
              "ok");
    frames(1);
    // An invalid future means that the callback never ran; calling get() on it would be undefined,
    // hence the assertion before it.
    ASSERT_TRUE(script_thread.valid()) << "the game was asked";
    EXPECT_TRUE(answered_in_time) << "the script thread waited for the game's thread";
    const Answers answers = script_thread.get();
    EXPECT_TRUE(answers.busy);
    EXPECT_EQ(answers.asked, "error: another vehicle or object is being asked for");
    // A caller that cannot look into the slot answers pending for tag 41, not unknown. Unknown
    // would tell the asker that its object is lost while it is being made.
    EXPECT_EQ(answers.tagged, TaggedCreation(CreationPending{}));
    EXPECT_FALSE(answers.cancelled);

    // Cleared before more frames run, since another request would start a second thread and
    // replace the future already read.
    world.creations.on_request = nullptr;
    frames(4);
    ASSERT_EQ(world.creations.requests.size(), 1u) << "the refused pet is never asked for";
    sim::Entity* made = made_entity(world.creations.requests[0]);
    ASSERT_NE(made, nullptr);
    in_tick([&] {
        EXPECT_EQ(marrowick::take_tagged_creation(41), TaggedCreation(EntityHandle(made->handle)));
    });
}

TEST_F(Creation, AVehicleDelayedPastFiveSecondsIsWatchedOnAndNoLongerBusy) {
    creation().set_tasks_finish(false);
    auto handle = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(handle) << handle.error();
    frames(1);
    // 4999 ms and the 1 ms added below probe the limit from both sides: still busy at 4999, free
    // from 5000.
    clock.advance(std::chrono::milliseconds(4999));
    frames(1);
    in_tick([] { EXPECT_TRUE(marrowick::is_creation_busy()); });
    clock.advance(std::chrono::milliseconds(1));
    frames(3);
    in_tick([] { EXPECT_FALSE(marrowick::is_creation_busy()); });
    EXPECT_EQ(show(ask(creation_task(CreationKind::Object, kCrateModel, kPorch))), "ok");

    // Watched without a time limit: made a minute later, the handle is filled.
    clock.advance(std::chrono::minutes(1));
    creation().set_tasks_finish(true);
    frames(4);
    ASSERT_TRUE(handle->get());
    const std::string vehicle = "a vehicle of model 00000000b779a091 at 112.5 -640.7 31.1";
    auto lines = making_lines();
    // The delay is reported exactly once, although frames go on running while the vehicle is
    // watched.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "making: " + vehicle + " delayed (status 3), still watching"),
              1);
    // The time counts from the request across the delay: 4999 + 1 + 60000 = 65000 ms.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("parked car made in 65000 ms") !=
                                       std::string::npos;
                            }),
              1);
}

TEST_F(Creation, TasksThatNeedAStrongHandleAreRefusedWhenItsRoutinesDiffer) {
    // The release routine's last byte differs.
    *game.image->at(sim::creation::kStrongHandleRelease + 15) ^= 0xFF;
    const std::string differ = "error: creation task helpers do not match";
    EXPECT_EQ(show(ask_vehicle(kCarModel, kBay, kBayHeading)), differ) << "with a handle";
    for (CreationKind kind :
         {CreationKind::TaggedObject, CreationKind::HomePiece, CreationKind::Pet}) {
        EXPECT_EQ(show(ask(creation_task(kind, kCrateModel, kPorch))), differ)
            << static_cast<int>(kind);
    }
    // The redirection would patch one byte past the start of the inner CALL, where the relative
    // target follows the opcode. No patch at that address means that the refusal came before the
    // game's code was touched.
    for (const sim::PatchCall& patch : game.host.patch_calls())
        EXPECT_NE(patch.address, base() + sim::creation::kPlayerPedInnerCall + 1)
            << "refused before the hook";
    EXPECT_EQ(show(ask(creation_task(CreationKind::Object, kCrateModel, kPorch))), "ok");
    EXPECT_EQ(show(ask(creation_task(CreationKind::Vehicle, kCarModel, kBay))),
              "error: another vehicle or object is being asked for")
        << "a vehicle without a handle needs no strong handle either";
}

// ---- 3. Objects, home pieces, tagged objects and pets -----------------------------------------

// Made entities go to the receivers that their creators registered for their kinds.
class Unreceived : public MakingTest {
protected:
    Unreceived() : MakingTest(testing_support::Receivers::None) {}
};

TEST_F(Unreceived, AKindThatNoCreatorReceivesIsNotAskedFor) {
    EXPECT_EQ(show(ask(creation_task(CreationKind::Pet, kDogModel, kPorch))),
              "error: nothing receives a pet once it is made");
    EXPECT_EQ(show(ask(creation_task(CreationKind::HomePiece, kCrateModel, kPorch))),
              "error: nothing receives an object once it is made");
    // A refusal must leave the slot empty; otherwise the vehicle asked for below would be refused
    // as busy.
    in_tick([] { EXPECT_FALSE(marrowick::is_creation_busy()); });
    frames(4);
    EXPECT_THAT(world.creations.requests, IsEmpty());
    // A vehicle that nobody waits for needs no receiver; one with a handle registers its own.
    EXPECT_EQ(show(ask(creation_task(CreationKind::Vehicle, kCarModel, kBay))), "ok");
    frames(4);
    auto handle = ask_vehicle(kCarModel, kBay, kBayHeading);
    ASSERT_TRUE(handle) << handle.error();
    frames(4);
    EXPECT_TRUE(handle->get());
    // The two requests are the two vehicles. The refused pet and home piece never reached the
    // game.
    EXPECT_EQ(world.creations.requests.size(), 2u);
}

TEST_F(Creation, AnObjectIsTurnedPlacedAndKeptUntilTaken) {
    const float heading = 2.5f;
    ASSERT_EQ(show(ask(creation_task(CreationKind::Object, kCrateModel, kPorch, heading))), "ok");
    frames(4);
    ASSERT_EQ(world.creations.requests.size(), 1u);
    const sim::CreationRequest& request = world.creations.requests[0];
    EXPECT_EQ(request.hash, sim::native::kCreateObject.hash);
    EXPECT_EQ(request.token, creation().token_of(program, sim::creation::kObjectTaskType));
    sim::Entity* crate = made_entity(request);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->position, (sim::Vector3{kPorch.x, kPorch.y, kPorch.z})) << "put at its place";
    EXPECT_NEAR(crate->heading, heading, 1e-5f) << "turned to its heading";
    // Headings are given in radians and tracked in whole tenths of a degree: 2.5 rad is 143.24
    // degrees, kept as 1432.
    EXPECT_EQ(marrowick::find_tracked_heading(crate->handle), 1432) << "143.2 degrees";
    EXPECT_EQ(making_lines().back(),
              fmt::format("making: an object of model 000000006a2c1f07 at -1204.4 310.6 70.9: "
                          "made in 0 ms, entity {}",
                          entity_text(crate->handle)));

    in_tick([&] {
        // Takers compare the place exactly, so the asker must pass the same floats it asked with.
        // Even one float step in z finds nothing, and the misses leave the object in place for the
        // real taker below.
        const Vector3 off_by_a_digit{kPorch.x, kPorch.y, std::nextafter(kPorch.z, 100.0f)};
        EXPECT_EQ(marrowick::take_object_creation(kCrateModel, off_by_a_digit), std::nullopt);
        EXPECT_EQ(marrowick::take_object_creation(kCrateModel + 1, kPorch), std::nullopt);
        EXPECT_EQ(marrowick::take_home_creation(), std::nullopt) << "not a home piece";
        EXPECT_EQ(marrowick::take_object_creation(kCrateModel, kPorch),
                  std::optional<EntityHandle>(crate->handle));
        EXPECT_EQ(marrowick::take_object_creation(kCrateModel, kPorch), std::nullopt) << "taken";
    });
}

TEST_F(Creation, AnEntityOfAnotherModelIsReportedAndGivesNoResult) {
    world.creations.made_model = kCrateModel + 0x10;
    ASSERT_EQ(show(ask(creation_task(CreationKind::HomePiece, kCrateModel, kPorch))), "ok");
    frames(4);
    sim::Entity* made = made_entity(world.creations.requests.at(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(making_lines().back(),
              fmt::format("making: an object of model 000000006a2c1f07 at -1204.4 310.6 70.9: "
                          "done in 0 ms, error 0x0, but {} is not it",
                          entity_hex(made->handle)));
    // The entity that does not match is left where the game put it, and no taker is offered it.
    // Its strong handle is still released, as on success.
    EXPECT_EQ(made->placements, 0u);
    in_tick([] {
        EXPECT_EQ(marrowick::take_home_creation(), std::nullopt);
        EXPECT_EQ(marrowick::take_any_creation(), std::nullopt);
    });
    EXPECT_EQ(creation().strong_handles_held(), 0u);
}

TEST_F(Creation, APetGoesToThePetsTableWithItsCoat) {
    {
        // The table's lock ends with this block, before any frame runs, so that the code which
        // fills the records can take it. The two records are there for the two pets, which fill
        // them in order.
        auto& table = marrowick::pets_table();
        std::lock_guard lock(table.mutex);
        table.records.resize(2);
    }
    // Without a coat and with one: the game takes another outfit word for each.
    const uint64_t coats[] = {0, 0x2D};
    for (uint64_t coat : coats) {
        ASSERT_EQ(show(ask(creation_task(CreationKind::Pet, kDogModel, kPorch, 0.5f, 0, coat))),
                  "ok");
        // Each pet is finished before the next is asked for, because a second task would be
        // refused while the first is being built.
        frames(4);
    }
    ASSERT_EQ(world.creations.requests.size(), 2u);
    EXPECT_EQ(world.creations.requests[1].extra, 0x2Du);
    EXPECT_EQ(world.creations.requests[1].token,
              creation().token_of(program, sim::creation::kPetTaskType));
    auto& table = marrowick::pets_table();
    std::lock_guard lock(table.mutex);
    for (size_t i = 0; i < 2; ++i) {
        sim::Entity* dog = made_entity(world.creations.requests[i]);
        ASSERT_NE(dog, nullptr);
        EXPECT_EQ(dog->type, sim::kPedType);
        EXPECT_EQ(table.records[i].created, std::optional<EntityHandle>(dog->handle));
        EXPECT_EQ(dog->placements, 0u) << "the pets settle it themselves";
    }
    in_tick([] { EXPECT_EQ(marrowick::take_any_creation(), std::nullopt); });
}

// ---- 4. The takers ----------------------------------------------------------------------------

TEST_F(Creation, ATaggedObjectIsPendingUntilMadeThenTakenOnce) {
    using marrowick::CreationPending;
    using marrowick::CreationUnknown;
    using marrowick::TaggedCreation;
    creation().set_scripts({});
    ASSERT_EQ(show(ask(creation_task(CreationKind::TaggedObject, kCrateModel, kPorch, 0, 41))),
              "ok");
    in_tick([] {
        EXPECT_EQ(marrowick::take_tagged_creation(41), TaggedCreation(CreationPending{}))
            << "waiting in the slot";
        // Pending depends on the tag and not on the slot merely being occupied: 41 is waiting
        // there, yet 42 is unknown.
        EXPECT_EQ(marrowick::take_tagged_creation(42), TaggedCreation(CreationUnknown{}));
    });
    creation().set_scripts({block});
    frames(1);
    in_tick([] {
        EXPECT_EQ(marrowick::take_tagged_creation(41), TaggedCreation(CreationPending{}))
            << "being built";
    });
    frames(3);
    sim::Entity* made = made_entity(world.creations.requests.at(0));
    ASSERT_NE(made, nullptr);
    in_tick([&] {
        EXPECT_EQ(marrowick::take_any_creation(), std::nullopt) << "others never take it";
        // Model and place both fit here; the kind alone keeps a tagged object from this taker.
        EXPECT_EQ(marrowick::take_object_creation(kCrateModel, kPorch), std::nullopt);
        EXPECT_EQ(marrowick::take_tagged_creation(41), TaggedCreation(EntityHandle(made->handle)));
        // Taking removes the entry, so the tag becomes unknown again. An asker must keep the
        // entity it gets, as a second call cannot return it.
        EXPECT_EQ(marrowick::take_tagged_creation(41), TaggedCreation(CreationUnknown{}));
    });
}

TEST_F(Creation, TheTakersTakeTheFirstThatFitsAndKeepTheOrder) {
    const Vector3 second_place{kPorch.x + 3, kPorch.y, kPorch.z};
    // Each task is finished before the next is asked for, so made[i] below is the entity of
    // asked[i], and the kept entities stand in that order.
    const marrowick::CreationTask asked[] = {
        creation_task(CreationKind::HomePiece, kCrateModel, kPorch),
        creation_task(CreationKind::Object, kCrateModel, second_place),
        creation_task(CreationKind::HomePiece, kCrateModel + 1, kPorch),
        creation_task(CreationKind::Object, kCrateModel, kPorch),
        creation_task(CreationKind::TaggedObject, kCrateModel, kPorch, 0, 41),
    };
    for (const auto& task : asked) {
        ASSERT_EQ(show(ask(task)), "ok");
        frames(4);
    }
    std::vector<EntityHandle> made;
    for (const sim::CreationRequest& request : world.creations.requests)
        made.push_back(made_entity(request)->handle);
    ASSERT_EQ(made.size(), 5u);
    in_tick([&] {
        // The tagged object, the last, taken first: the others stay for their takers.
        EXPECT_EQ(marrowick::take_tagged_creation(41),
                  marrowick::TaggedCreation(EntityHandle(made[4])));
        // An object's taker takes a home piece too: the first that fits.
        EXPECT_EQ(marrowick::take_object_creation(kCrateModel, kPorch),
                  std::optional<EntityHandle>(made[0]));
        // made[0] is gone, so the first home piece left is made[2]. The object made[1] before it
        // is passed over, and the other model does not matter, as this taker compares none.
        EXPECT_EQ(marrowick::take_home_creation(), std::optional<EntityHandle>(made[2]));
        // made[1] and made[3] are left, and the earlier one comes out, together with its task,
        // from which the caller can read kind and place.
        auto any = marrowick::take_any_creation();
        // ASSERT_TRUE returns from the lambda alone, which is enough to keep an empty optional
        // from being dereferenced below.
        ASSERT_TRUE(any);
        EXPECT_EQ(any->entity, made[1]);
        EXPECT_EQ(any->task.at, second_place);
        EXPECT_EQ(any->task.kind, CreationKind::Object);
        EXPECT_EQ(marrowick::take_object_creation(kCrateModel, kPorch),
                  std::optional<EntityHandle>(made[3]));
        EXPECT_EQ(marrowick::take_any_creation(), std::nullopt);
    });
}

TEST_F(Creation, OnlyAPetWaitingInTheSlotIsCancelled) {
    creation().set_scripts({});
    ASSERT_EQ(show(ask(creation_task(CreationKind::Object, kCrateModel, kPorch))), "ok");
    in_tick([] { EXPECT_FALSE(marrowick::cancel_pet_creation()); });
    // No script picks the object up, so it is dropped after 10 s. That frees the slot for the pet,
    // which would otherwise be refused as busy.
    clock.advance(std::chrono::seconds(10));
    frames(1);
    ASSERT_EQ(show(ask(creation_task(CreationKind::Pet, kDogModel, kPorch))), "ok");
    in_tick([] {
        EXPECT_TRUE(marrowick::cancel_pet_creation());
        EXPECT_FALSE(marrowick::is_creation_busy());
        EXPECT_FALSE(marrowick::cancel_pet_creation());
    });
    // The scripts return only after the cancellation. Had the pet been left in the slot, the next
    // frame would ask the game for it.
    creation().set_scripts({block});
    frames(4);
    EXPECT_THAT(world.creations.requests, IsEmpty()) << "nothing is asked for";
}

}  // namespace
