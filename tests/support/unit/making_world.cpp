/*
 * Gives the game a script whose program declares the creation task types, and runs creation
 * requests inside its ticks. The asking helpers go through in_tick(), which installs the tick
 * before it runs the work, while frames() installs the same tick and lets the game's thread run.
 * Answers come back through captured references.
 */
#include "support/unit/making_world.hpp"

#include <future>
#include <mutex>

#include "game/game_build.hpp"
#include "making/creation_state.hpp"
#include "making/making_tick.hpp"
#include "pets/pets_table.hpp"
#include "props/made_pieces.hpp"
#include "support/unit/tick_runner.hpp"

namespace testing_support {

using marrowick::CreationHandle;
using marrowick::CreationTask;

CreationTask creation_task(marrowick::CreationKind kind, uint64_t model, marrowick::Vector3 at,
                           float heading, uint32_t request_id, uint64_t extra) {
    // The struct takes request_id and extra ahead of the model; the function has them last so that
    // they can have defaults.
    return CreationTask{kind, request_id, extra, model, at, heading};
}

MakingTest::MakingTest(Receivers receivers) {
    if (receivers == Receivers::Registered) {
        marrowick::register_pet_creation_receiver();
        marrowick::register_piece_creation_receivers();
    }
    // A range of other types first, so that a token is not a range's first index.
    program = creation().make_program(
        {sim::TypeRange{{0x1111, 0x2222}},
         sim::TypeRange{{0x3333, sim::creation::kObjectTaskType, sim::creation::kVehicleTaskType,
                         0x4444, sim::creation::kPetTaskType}}});
    block = creation().make_thread_block(program);
    creation().set_scripts({block});
    // Our tick runs on the game's thread inside a script's context whose program declares every
    // type: the hook must leave the tick's own calls alone all the same.
    creation().set_game_thread_block(creation().make_thread_block(program));
}

void MakingTest::in_tick(const std::function<void()>& work) {
    // Installed here and in frames(), so a test may begin with either.
    install_test_tick(game, marrowick::run_creation_task);
    run(work);
}

marrowick::Status MakingTest::ask(const CreationTask& task, std::optional<CreationHandle> handle) {
    marrowick::Status answer;
    in_tick([&] { answer = marrowick::start_creation_task(base(), task, handle); });
    return answer;
}

marrowick::Result<CreationHandle> MakingTest::ask_vehicle(uint64_t model, marrowick::Vector3 at,
                                                          float heading) {
    // This failure is what the test sees if the work never ran in the tick.
    marrowick::Result<CreationHandle> answer = marrowick::fail("not asked");
    in_tick([&] { answer = marrowick::request_vehicle_creation(base(), model, at, heading); });
    return answer;
}

void MakingTest::frames(uint64_t count) {
    install_test_tick(game, marrowick::run_creation_task);
    game.game->thread.run_frames(count);
}

bool MakingTest::ends_while_the_slot_is_held(const std::function<void()>& work) {
    // Taken before the thread starts, so the work cannot slip past the slot while it is free.
    std::unique_lock held(marrowick::task_slot().mutex);
    // The async policy matters: a deferred task would not start until get(), and wait_for() would
    // never report it ready.
    std::future<void> done = std::async(std::launch::async, work);
    const bool ended = done.wait_for(kPatience) == std::future_status::ready;
    // Must come before get(): work that waits for this lock could not finish, and both threads
    // would hang.
    held.unlock();
    done.get();
    return ended;
}

// Returns all the lines so far on each call, not just the new ones.
std::vector<std::string> MakingTest::making_lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with("making: ")) lines.push_back(line);
    }
    return lines;
}

sim::Entity* MakingTest::made_entity(const sim::CreationRequest& request) {
    if (request.task_object == 0) return nullptr;
    // task_object is used as an address in this process; the two 64-bit words at the kEntity
    // offset make up the entity's handle.
    const auto* object =
        reinterpret_cast<const uint64_t*>(request.task_object + sim::creation_task::kEntity);
    return world.entities.find(sim::EntityHandle{object[0], object[1]});
}

}  // namespace testing_support
