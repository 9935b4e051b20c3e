// The pets tick over a goat of Home's yard: the lot is the square 0..30 m at ground 0, the goat's
// spot (15, 15, 0) and its circle 3 m round it; the farm file in the save folder is the watched
// read. Most tests start from the record that the load step leaves, with the game's animal
// delivered to it, and follow the record step's checks on the fake clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "adoption/coats/breeds.hpp"
#include "lib/game_image.hpp"
#include "lib/watched_files.hpp"
#include "pets/pet_files.hpp"
#include "pets/pets_table.hpp"
#include "residents/pets_tick.hpp"
#include "settings/settings.hpp"
#include "support/unit/home_state_world.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using marrowick::PetRecord;
using marrowick::PetRow;
using marrowick::PetState;
using marrowick::Vector3;
using testing::HasSubstr;

// The spot lies 15 m from each line of the lot, so along x the 3 m circle reaches from 12 to 18.
// That leaves room for a goat that is out of its circle but still inside the lot.
constexpr Vector3 kSpot{15, 15, 0};

// The table, the load check and the settings are reached through functions of the program, not
// owned by the fixture, so it clears them on both sides of a test. A test calls seed() to place
// one record, then pass() to move the fake clock and run the tick, and reads the outcome from the
// table, the log and the goat.
class PetsTick : public testing_support::HomeStateTest {
protected:
    // The row goes to the farm file and is later copied into the record by seed(), so at the first
    // check the two agree. A test that wants a mismatch edits a copy and writes that.
    PetsTick() {
        clear_table();
        row.id = marrowick::Uint128{0, 7};
        row.home_key = kHome;
        row.home_time = kBoughtAt;
        row.home_price = kPrice;
        row.breed = marrowick::farm_breed(marrowick::farm_species()[2], std::nullopt);
        row.name = "Billy";
        row.spot = kSpot;
        write_farm_file(row);
        stand_at({10, 15, 0});
    }
    // The default settings are put back because the test of the Pets switch replaces them, and the
    // next test would otherwise start with that change.
    ~PetsTick() override {
        clear_table();
        marrowick::Settings settings = marrowick::make_default_settings();
        marrowick::replace_settings(settings);
    }
    // Both locks are held to the end of the scope and taken in the order the tick uses: the table
    // first, then the load check. With next_look empty no look is scheduled, so next_look_in()
    // gives a value only once a pass has set one.
    static void clear_table() {
        marrowick::PetsTable& table = marrowick::pets_table();
        std::lock_guard lock(table.mutex);
        table.records.clear();
        table.pass_from.reset();
        marrowick::PetsLoadCheck& check = marrowick::pets_load_check();
        std::lock_guard check_lock(check.mutex);
        check.next_look.reset();
    }
    // The file is overwritten with this single row. The look at the watched files follows at once
    // so that the next pass compares its record with the new row and not with the text read
    // before.
    void write_farm_file(const PetRow& written) {
        save.write("marrowick-farm.tsv", marrowick::format_pet_row(written));
        marrowick::look_at_watched_files();
    }

    // The record as the load step leaves it, asked for `age` ago, with the goat made at its spot
    // (none when `made` is false).
    void seed(marrowick::Duration age = std::chrono::seconds(1), bool made = true,
              bool visible = true) {
        uint64_t flag = 0;
        // The flag is read inside a tick and dereferenced without a check, so the game double has
        // to provide it.
        in_tick([&] { flag = *marrowick::find_mission_flag(base()); });
        PetRecord record;
        record.home_key = kHome;
        record.home_time = kBoughtAt;
        record.home_price = kPrice;
        record.owner = world.entities.player_handle();
        record.resident.save_folder = save.path();
        record.resident.row = row;
        // The requested model is the species of the row, and the goat below is given the same one,
        // so the delivered animal matches its request.
        record.request = marrowick::CreationTask{
            marrowick::CreationKind::Pet, 0, 0, row.breed.species, kSpot, 0};
        record.made_at = kSpot;
        record.wander_centre = kSpot;
        record.wander_radius = 3;
        // The request is dated back and the clock stays where it is: with an age of 6.1 s the
        // result is already 6.1 s old at a pass of 0 seconds.
        record.requested_at = marrowick::now() - age;
        // Due now, so the first pass checks the record without any time going by.
        record.next_check = marrowick::now();
        // An hour is far beyond the time any of these tests plays, so idling never mixes with the
        // checks they follow.
        record.next_idle = marrowick::now() + std::chrono::hours(1);
        record.mission_flag = flag;
        if (made) {
            sim::Entity goat;
            goat.model = sim::word_answer(static_cast<uint32_t>(row.breed.species));
            goat.position = {kSpot.x, kSpot.y, kSpot.z};
            // The goat starts out as the creating script's. A test can then tell that verification
            // took it over, because script_entity changes to the program's own thread.
            goat.script_entity = sim::kCreatingScript;
            goat.population = sim::kScriptedPopulation;
            // The two flags are set as opposites, so a goat made invisible is still unseen when
            // the pass looks at it.
            goat.visible = visible;
            goat.stays_unseen = !visible;
            animal = world.entities.add(goat).handle;
            // Setting the handle here stands for the delivered result. Without it the record keeps
            // waiting, which is what the test of the missing result needs.
            record.created = animal;
        }
        marrowick::PetsTable& table = marrowick::pets_table();
        std::lock_guard lock(table.mutex);
        table.records.push_back(std::move(record));
        table.pass_from.reset();
    }
    // One pass of the pets tick after the seconds.
    void pass(double seconds = 0) {
        // The clock moves before the tick, so a pass of 0 seconds runs at the present instant and
        // pass(1) runs one second later.
        clock.advance(marrowick::seconds_f(seconds));
        in_tick(marrowick::pets_tick);
    }
    size_t records() {
        marrowick::PetsTable& table = marrowick::pets_table();
        std::lock_guard lock(table.mutex);
        return table.records.size();
    }
    // The access is checked: with an empty table at(0) throws and the test fails, so ask for the
    // state only while a record is left.
    PetState state() {
        marrowick::PetsTable& table = marrowick::pets_table();
        std::lock_guard lock(table.mutex);
        return table.records.at(0).state;
    }
    // The time left is measured on the fake clock, so it shrinks as passes advance it. Nothing is
    // returned when no look has been scheduled, which tells "no load step yet" from "due now".
    std::optional<marrowick::Duration> next_look_in() {
        marrowick::PetsLoadCheck& check = marrowick::pets_load_check();
        std::lock_guard lock(check.mutex);
        if (!check.next_look) return std::nullopt;
        return *check.next_look - marrowick::now();
    }
    std::vector<std::string> pets_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("pets: ")) lines.push_back(line);
        }
        return lines;
    }
    // Counts lines, not occurrences, over the whole log of the test. A test with several cases
    // therefore has to compare with an earlier count or keep a running total.
    size_t count_containing(const std::string& text) const {
        const std::vector<std::string> lines = pets_lines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    // Valid only after seed() has made an animal, since the result of the search is dereferenced
    // unchecked.
    sim::Entity& goat() { return *world.entities.find(animal); }

    // The row as bought: its values are in the farm file and in the seeded record, and changed
    // rows start as copies of it.
    PetRow row;
    sim::EntityHandle animal;
};

// ---- The creation's result --------------------------------------------------------------------

TEST_F(PetsTick, AResultIsVerifiedUntilSixSecondsAfterTheRequestAndStaleAfter) {
    struct Case {
        double age;
        PetState state;
        const char* line;
    };
    // The stale case comes first on purpose. Each seed() replaces the handle behind goat(), so
    // after the loop goat() is the verified animal that the remaining checks look at.
    for (const Case& c : {Case{6.1, PetState::Blocked, "pets: stale creation"},
                          Case{5.9, PetState::Verified, "pets: created for 1a2b0001"}}) {
        SCOPED_TRACE(c.age);
        clear_table();
        seed(marrowick::seconds_f(c.age));
        pass();
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(count_containing(c.line), 1u);
    }
    // The verified goat is the program's script's own, calm and wandering in its circle.
    EXPECT_TRUE(goat().claimed);
    EXPECT_EQ(goat().script_entity, marrowick::script_thread_id());
    EXPECT_TRUE(goat().blocking_events);
    ASSERT_FALSE(goat().wanders.empty());
    EXPECT_FLOAT_EQ(goat().wanders.back().radius, 3.0f);
    EXPECT_EQ(count_containing("pets: resident wandering within 3.0 m of [15.0, 15.0, 0.0]"), 1u);
}

// The first pass finds the 6.1 s old result stale, and the eight half-second passes then cover
// four more seconds of checks. Those report a second outcome, and each of the two lines still
// appears once.
TEST_F(PetsTick, ARepeatedOutcomeIsLoggedOnceAndTheChecksBetweenKeepIt) {
    seed(std::chrono::milliseconds(6100));
    pass();
    for (int half = 0; half < 8; ++half)
        pass(0.5);
    EXPECT_EQ(count_containing("pets: stale creation"), 1u);
    EXPECT_EQ(count_containing("pets: identity or owner changed, trial blocked"), 1u);
    EXPECT_EQ(goat().deleted, false) << "a blocked animal is left alone";
}

// The request is 15 s old at the first pass, then 16.5 s and 17 s. Nothing is reported at 15 s,
// and the two later passes together give one line.
TEST_F(PetsTick, NoResultIsReportedMissingAfterSixteenSecondsOnce) {
    seed(std::chrono::seconds(15), false);
    pass();
    EXPECT_EQ(count_containing("missing creation result"), 0u);
    pass(1.5);
    pass(0.5);
    EXPECT_EQ(count_containing("pets: missing creation result, restart the private run"), 1u);
    EXPECT_EQ(state(), PetState::Blocked);
    // While a record waits for its result no file is loaded.
    EXPECT_FALSE(next_look_in().has_value());
}

TEST_F(PetsTick, AnAnimalMadeInvisibleIsEndedAtOnceAndTheFilesWaitFourSeconds) {
    seed(std::chrono::seconds(1), true, false);
    pass();
    EXPECT_EQ(count_containing("pets: ending trial at [15.0, 15.0, 0.0]: stopped by a load, a "
                               "mission, the editor or the Pets switch, or made unseen"),
              1u);
    EXPECT_TRUE(goat().deleted);
    EXPECT_EQ(state(), PetState::DeletionRequested);
    // The pass had set its next check before the goat was found unseen: a second later.
    pass(0.9);
    EXPECT_EQ(records(), 1u);
    pass(0.1);
    EXPECT_EQ(count_containing("pets: gone, deletion requested = true"), 1u);
    EXPECT_EQ(records(), 0u);
    // An animal made unseen holds the next look back for four seconds, against one second after a
    // changed row.
    EXPECT_EQ(next_look_in(), std::chrono::seconds(4));
}

// ---- Its file row -------------------------------------------------------------------------------

TEST_F(PetsTick, ARenameKeepsTheAnimalAndAnyOtherChangeEndsItWithAReloadOneSecondLater) {
    // The edit is a plain function pointer, so the lambdas below cannot capture anything and work
    // only on the row passed in.
    struct Case {
        const char* change;
        void (*edit)(PetRow&);
        bool ended;
    };
    const Case cases[] = {
        {"the name", [](PetRow& r) { r.name = "Betty"; }, false},
        {"the species",
         [](PetRow& r) {
             // The fixture's goat is entry 2 of the species, so entry 3 is a different animal
             // under the same id and purchase.
             r.breed = marrowick::farm_breed(marrowick::farm_species()[3], std::nullopt);
         },
         true},
        {"the spot",
         [](PetRow& r) {
             r.spot = Vector3{16, 15, 0};
         },
         true},
        {"no spot", [](PetRow& r) { r.spot.reset(); }, true},
        {"the purchase time", [](PetRow& r) { r.home_time += 1; }, true},
        {"the id",
         [](PetRow& r) {
             r.id = marrowick::Uint128{0, 8};
         },
         true},
    };
    const PetRow original = row;
    // Counts the removals so far, because the log is never emptied between cases. The rename adds
    // none and the other five cases bring it to 5.
    size_t gone = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        clear_table();
        // The unedited row goes back before the new record is seeded, or the previous case's edit
        // would end this animal at its first check.
        write_farm_file(original);
        seed();
        pass();
        ASSERT_EQ(state(), PetState::Verified);
        PetRow changed = original;
        c.edit(changed);
        write_farm_file(changed);
        const size_t ended_before = count_containing(": its record changed");
        // One second is the wait between checks, so this pass is the first that compares the
        // record with the changed row.
        pass(1);
        EXPECT_EQ(count_containing(": its record changed") - ended_before, c.ended ? 1u : 0u);
        EXPECT_EQ(goat().deleted, c.ended);
        // A kept animal has no removal to follow; its record is dropped by clear_table() at the
        // start of the next case.
        if (!c.ended) continue;
        pass(1);  // the check after the one that ended it
        EXPECT_EQ(records(), 0u);
        EXPECT_EQ(next_look_in(), std::chrono::seconds(1));
        EXPECT_EQ(count_containing("pets: gone, deletion requested = true"), ++gone);
    }
}

TEST_F(PetsTick, ThePetsSwitchEndsTheAnimalAndLoadsNothingWhileOff) {
    seed();
    pass();
    ASSERT_EQ(state(), PetState::Verified);
    const auto look = next_look_in();
    marrowick::Settings settings = marrowick::make_default_settings();
    // Setting this bit switches the pets off: the pass that follows ends the animal.
    settings.feature_flags |= marrowick::feature::kPetVisits;
    marrowick::replace_settings(settings);
    pass(1);
    EXPECT_EQ(count_containing(": stopped by a load, a mission, the editor or the Pets switch"),
              1u);
    EXPECT_TRUE(goat().deleted);
    // No load step ran: the next look stayed where the first pass put it.
    ASSERT_TRUE(look.has_value());
    EXPECT_EQ(next_look_in(), *look - std::chrono::seconds(1));
}

// ---- Its lot ----------------------------------------------------------------------------------

TEST_F(PetsTick, AFarmAnimalBeyondItsCircleIsSteeredAtOnceThenAfterFiveTenAndFifteenSeconds) {
    seed();
    pass();
    ASSERT_EQ(state(), PetState::Verified);
    // Verification has already made the goat wander, so the steers are counted from here and not
    // from zero.
    const size_t wanders = goat().wanders.size();
    // 21.5 - 15 is 6.5 m from the spot, and less the 3 m radius that is 3.5 m beyond the circle.
    // The lot ends at 30, so only the steering rule applies.
    goat().position = {21.5f, 15, 0};  // 3.5 m beyond its 3 m circle, inside the lot
    std::vector<int> steered_at;
    for (int second = 1; second <= 31; ++second) {
        const size_t before = count_containing("pets: steered back at");
        pass(1);
        if (count_containing("pets: steered back at") > before) steered_at.push_back(second);
    }
    // The gaps grow by five seconds: the first steer comes at second 1, then 1 + 5 = 6, 6 + 10 =
    // 16 and 16 + 15 = 31.
    EXPECT_EQ(steered_at, (std::vector<int>{1, 6, 16, 31}));
    EXPECT_EQ(goat().wanders.size() - wanders, 4u);
    EXPECT_EQ(count_containing("pets: steered back at [21.5, 15.0, 0.0], 6.5 m from its spot, 3.5 "
                               "m beyond its 3.0 m circle, 0.0 m outside the lot's lines, steer 1"),
              1u);
    // Back inside: the steers are forgotten.
    goat().position = {15, 15, 0};
    pass(1);
    // The goat was first seen outside at second 1 and is back at second 32, hence 31 s.
    EXPECT_EQ(count_containing("pets: back in its circle at [15.0, 15.0, 0.0], 31 s after"), 1u);
}

TEST_F(PetsTick, AFarmAnimalOutsideItsLotIsEndedAfterMoreThan29WholeSeconds) {
    seed();
    pass();
    ASSERT_EQ(state(), PetState::Verified);
    goat().position = {32, 15, 0};  // 2 m beyond the lot's east line
    pass(1);                        // the first look outside
    for (int second = 1; second <= 29; ++second)
        pass(1);
    // The first look outside starts the count, so the 29 passes bring it to exactly 29 s, which is
    // not yet enough. The next pass makes it 30 s and ends the animal.
    EXPECT_FALSE(goat().deleted) << "ended at 29 s";
    pass(1);
    EXPECT_TRUE(goat().deleted);
    // The distances follow from the position: 32 - 30 is 2 m out and 32 - 15 is 17 m from the
    // spot. The expected text stops at "after ", so what follows it is left open.
    EXPECT_EQ(count_containing("pets: ending trial at [32.0, 15.0, 0.0]: the animal stayed outside "
                               "the lot's lines for 30 s, 2.0 m out and 17.0 m from its spot at "
                               "the end, after "),
              1u);
}

// ---- The load check ---------------------------------------------------------------------------

TEST_F(PetsTick, TheFilesAreLookedAtEveryTwoSeconds) {
    // The fixture's row is removed so that the looks find no goat to ask for and only their timing
    // is seen.
    save.write("marrowick-farm.tsv", "");
    marrowick::look_at_watched_files();
    pass();
    EXPECT_EQ(next_look_in(), std::chrono::seconds(2));
    pass(1.9);
    // A pass before the look is due leaves its time alone: 2 s less 1.9 s is 100 ms. Had the files
    // been looked at, it would be 2 s again.
    EXPECT_EQ(next_look_in(), std::chrono::milliseconds(100));
    pass(0.1);
    EXPECT_EQ(next_look_in(), std::chrono::seconds(2));
}

TEST_F(PetsTick, TheLoadCheckIsTakenOnlyInsideThePetsTableLock) {
    in_tick([] {});
    marrowick::PetsLoadCheck& check = marrowick::pets_load_check();
    // Held by the test so that the ticking thread gets stuck at the load check. If it takes its
    // locks in the right order, it is holding the table by then.
    check.mutex.lock();
    std::atomic<bool> done{false};
    std::thread ticking([&] {
        in_tick(marrowick::pets_tick);
        done = true;
    });
    // The pass waits for the load check while it holds the table.
    bool table_held = false;
    // Real time, not the fake clock, because another thread is being waited for.
    const auto deadline = std::chrono::steady_clock::now() + testing_support::kPatience;
    while (!table_held && std::chrono::steady_clock::now() < deadline) {
        marrowick::PetsTable& table = marrowick::pets_table();
        // Getting the lock means the pass has not reached the table yet. It is given back at once
        // so that the test does not itself keep the pass out.
        if (table.mutex.try_lock()) {
            table.mutex.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            table_held = true;
        }
    }
    // These are EXPECT and not ASSERT: leaving here would skip the unlock and the join, and
    // destroying a thread that was not joined ends the process.
    EXPECT_TRUE(table_held);
    EXPECT_FALSE(done.load());
    // Has to come before the join, since the pass cannot end while the load check is held.
    check.mutex.unlock();
    ticking.join();
    EXPECT_TRUE(done.load());
}

// ---- The load step ----------------------------------------------------------------------------

TEST_F(PetsTick, TheFarmFilesGoatIsAskedForAtItsSpotAndVerifiedOnceMade) {
    in_tick([] {});
    marrowick::pets_game_image().set(base());
    // Seven metres west of the spot (15 - 8), which is the owner's distance in the expected line.
    stand_at({8, 15, 1});
    pass();
    EXPECT_EQ(count_containing("pets: resident requested for 1a2b0001 at [15.0, 15.0, 0.6], model "
                               "cafd90900985bff8, outfit 0000000000000000, chosen spot; made at "
                               "its spot (its spot); owner 7.0 m from its spot; wanders within "
                               "3.0 m of [15.0, 15.0, 0.6]"),
              1u);
    ASSERT_EQ(records(), 1u);
    // The game's script makes it over the next frames; the pet's receiver delivers it.
    frames(20);
    ASSERT_EQ(world.creations.requests.size(), 1u);
    const sim::CreationRequest& request = world.creations.requests[0];
    EXPECT_EQ(request.hash, sim::native::kCreatePed.hash);
    // Only the low 32 bits of the species are compared, as the request carries the model as a
    // 32-bit word.
    EXPECT_EQ(static_cast<uint32_t>(request.model), static_cast<uint32_t>(row.breed.species));
    EXPECT_EQ(request.extra, 0u);
    pass();
    EXPECT_EQ(state(), PetState::Verified);
    EXPECT_EQ(count_containing("pets: created for 1a2b0001"), 1u);
    // While the goat stands, the files are not asked for it again.
    pass(2.5);
    EXPECT_EQ(records(), 1u);
    EXPECT_EQ(world.creations.requests.size(), 1u);
}

// Whether one pass of the pets tick on another thread ends, within the wait, while this thread
// holds the table.
bool pass_ends_beside_a_held_table(const std::function<void()>& pass,
                                   std::chrono::steady_clock::duration wait) {
    marrowick::PetsTable& table = marrowick::pets_table();
    // A unique_lock, because the table must be released before the join. A pass that is waiting
    // for it could otherwise never end.
    std::unique_lock held(table.mutex);
    std::atomic<bool> done{false};
    std::thread ticking([&] {
        pass();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Read while the table is still held. Once it is released a waiting pass finishes too, and the
    // answer would be true either way.
    const bool ended = done.load();
    held.unlock();
    ticking.join();
    return ended;
}

// A tick with nothing due (the files looked at, no record to check) takes no lock at all: the
// game's frame never waits for the table, and the pass that is due does.
TEST_F(PetsTick, ATickWithNothingDueLeavesTheTableAlone) {
    pass();
    ASSERT_EQ(next_look_in(), std::chrono::seconds(2));
    // The long wait costs nothing when the pass gets through, as the helper returns once it is
    // done. The next call expects a blocked pass and runs its whole wait, so that one is kept to
    // 200 ms.
    EXPECT_TRUE(pass_ends_beside_a_held_table([&] { pass(1.9); }, testing_support::kPatience));
    // 1.9 s and 0.1 s add up to the two seconds at which the look is due.
    EXPECT_FALSE(pass_ends_beside_a_held_table([&] { pass(0.1); }, std::chrono::milliseconds(200)))
        << "the look at the files is due, and waits for the table";
}

}  // namespace
