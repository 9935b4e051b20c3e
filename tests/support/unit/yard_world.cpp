/*
 * Sets up a lot with two benches, one the survey's static piece and one its neighbour, and writes
 * the tables that describe them. Setup installs a callback that runs the creation task and the
 * yard tick in every tick, so a test loads the tables, then steps the clock and watches the yard's
 * log lines and the bench copies.
 */
#include "support/unit/yard_world.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <fmt/format.h>

#include "doors/doors_table.hpp"
#include "game/game_build.hpp"
#include "making/making_tick.hpp"
#include "parking/parking_table.hpp"
#include "props/furnishings.hpp"
#include "props/made_pieces.hpp"
#include "support/unit/tick_runner.hpp"
#include "yard/moves/yard_moves.hpp"
#include "yard/outside/yard_tick.hpp"
#include "yard/yard_survey.hpp"

namespace testing_support {
namespace {

// The creation task runs first, so the yard tick sees its results within the same tick.
void making_and_yard_ticks() {
    marrowick::run_creation_task();
    marrowick::yard_tick();
}

}  // namespace

YardWorld::YardWorld() {
    // The lot is outdoors, ground at 10 m.
    world.interiors.clear();
    // Shapes are keyed by the low 32 bits of the model. The box is 0.8 long, 0.4 wide and 0.8
    // high, with its base at height 0.
    world.models.shapes[static_cast<uint32_t>(kBench)] = {{-0.4f, -0.2f, 0}, {0.4f, 0.2f, 0.8f}};
    auto bench_at = [&](sim::Vector3 at) {
        sim::Entity bench;
        bench.type = sim::kObjectType;
        bench.static_object = true;
        bench.model = kBench;
        bench.position = at;
        // A quarter turn in radians, matching the 90 degrees of both bench rows in the survey.
        bench.heading = 1.5707964f;
        bench.tint = kBenchTint;
        bench.tinted = true;
        return world.entities.add(bench).handle;
    };
    source_handle = bench_at(kSource);
    neighbour_handle = bench_at(kNeighbour);
    player().position = kOnLot;
    // A header without rows gives a table that loads but holds no doors.
    tables.write("doors.tsv", "# marrowick doors 1\n");
    tables.write("parking.tsv", "# marrowick parking 1\n1a2b0002\t300\t50\t10\tfront\tbay=6x6@0\n");
    tables.write("furnishings.tsv",
                 fmt::format("# marrowick room pieces 1\n{:x}\tfurniture\tBench\n", kBench));
    tables.write("yard.tsv", survey_text());
    // One of the game's scripts calls PLAYER_PED_ID in every frame, declaring the object type.
    sim::GameCreation& creation = game.game->creation;
    const uint64_t program = creation.make_program({sim::TypeRange{
        {0x3333, sim::creation::kObjectTaskType, sim::creation::kVehicleTaskType}}});
    creation.set_scripts({creation.make_thread_block(program)});
    creation.set_game_thread_block(creation.make_thread_block(program));
}

void YardWorld::SetUp() {
    OwnedHomeWorld::SetUp();
    // Must come before any run(): that installs the tick without a callback, and a later install
    // returns early, which would leave the yard tick uncalled.
    install_test_tick(game, making_and_yard_ticks);
}

// The static row carries kHome in hexadecimal. The neighbour stands 3 further along y (48 against
// 45) at the same height and heading.
std::string YardWorld::survey_text() {
    return fmt::format(
        "# marrowick yard 1\n"
        "static\t1a2b0001\t{:x}\t95\t45\t10\t90\t3\n"
        "neighbour\t95\t48\t10\t90\t3\n"
        "pad\t100\t45\t10\n"
        "path\t91\t59\t109\t59\t0.5\n",
        kBench);
}

void YardWorld::save_move(int64_t x_offset, int64_t y_offset) {
    // Parses the same text that yard.tsv holds, so the saved move belongs to the survey that
    // load() reads.
    auto survey = marrowick::parse_yard_survey(survey_text());
    ASSERT_TRUE(survey.has_value()) << survey.error();
    ASSERT_TRUE(marrowick::write_yard_move(*survey, move_path(), std::nullopt, x_offset, y_offset));
}

std::string YardWorld::load() {
    // These expectations are not fatal: a failure is reported and the yard is still loaded, so the
    // returned text tells its outcome too.
    EXPECT_TRUE(marrowick::load_doors(tables.path(), base()));
    EXPECT_TRUE(marrowick::load_parking_table(tables.path(), base()));
    EXPECT_TRUE(marrowick::load_furnishings(tables.path()));
    auto loaded = marrowick::load_yard(tables.path(), true, base());
    return loaded ? *loaded : "disabled (" + loaded.error() + ")";
}

void YardWorld::step(double seconds) {
    clock.advance(marrowick::seconds_f(seconds));
    // The work is empty because the installed callback does the stepping; run() only waits for a
    // tick at the new time.
    run([] {});
}

bool YardWorld::step_until(const std::string& status, int most) {
    for (int done = 0; done < most; ++done) {
        // The lines are searched before each step, so a status that is already logged returns true
        // without moving the clock.
        for (const std::string& line : yard_lines()) {
            if (line == "yard: " + status) return true;
        }
        step();
    }
    return false;
}

std::vector<sim::Entity*> YardWorld::copies() {
    std::vector<sim::Entity*> found;
    for (sim::Entity& entity : world.entities.all()) {
        // Models are compared by their low 32 bits. Deleted entities are still in the list and
        // must be skipped, and the two benches placed by the constructor are told apart by handle,
        // since they share the model.
        if (static_cast<uint32_t>(entity.model) == static_cast<uint32_t>(kBench) &&
            !entity.deleted && entity.handle != source_handle &&
            entity.handle != neighbour_handle) {
            found.push_back(&entity);
        }
    }
    return found;
}

}  // namespace testing_support
