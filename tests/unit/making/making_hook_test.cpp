// The creation hook: its installation on PLAYER_PED_ID's handler, and the game scripts' calls
// in which it asks the game, or leaves the call alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "game/code_writer.hpp"
#include "game/game_build.hpp"
#include "making/creation_state.hpp"
#include "making/creation_tasks.hpp"
#include "natives/ped_wrappers.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::CreationKind;
using marrowick::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::creation_task;
using testing_support::MakingTest;
using testing_support::show;

constexpr uint64_t kModel = 0x5D1A0E33;
constexpr Vector3 kGate{845.1f, -2210.8f, 29.4f};

// The handler's first bytes as the log shows them.
std::string dump(const sim::GameImage& image) {
    std::string text;
    for (uint64_t i = 0; i < 48; ++i) {
        if (i > 0) text += ' ';
        text += fmt::format("{:02x}", *image.at(sim::creation::kPlayerPedHandler + i));
    }
    return text;
}

// mov rcx, rdi written the other way (48 8B CF for 48 89 F9): the handler does the same, its
// bytes differ.
void reencode_handler(sim::GameImage& image) {
    sim::CodeWriter(image, sim::creation::kPlayerPedHandler + 23).bytes({0x48, 0x8B, 0xCF});
}

// The inner CALL points at another routine, which goes on to the game's own.
void redirect_inner_call(sim::GameImage& image) {
    const uint64_t other = image.alloc_stub(16);
    sim::CodeWriter(image, other).jmp_abs(image.address(sim::creation::kPlayerPedRoutine));
    sim::CodeWriter(image, sim::creation::kPlayerPedInnerCall).call_rel32(other);
}

struct HandlerCase {
    const char* name;
    std::function<void(sim::GameImage&)> change;
    // The line logged (its placeholder the handler's bytes) and whether the task is taken.
    const char* line;
    bool taken;
};

void PrintTo(const HandlerCase& c, std::ostream* out) {
    *out << c.name;
}

const HandlerCase kHandlerCases[] = {
    {"ChangedAndCallingElsewhere",
     [](sim::GameImage& image) {
         reencode_handler(image);
         redirect_inner_call(image);
     },
     "making: PLAYER_PED_ID's handler reads {}", false},
    {"Unreadable",
     [](sim::GameImage& image) {
         image.make_unreadable(sim::creation::kPlayerPedHandler & ~uint64_t{0xFFF}, 0x1000);
     },
     "making: PLAYER_PED_ID's handler reads unreadable memory", false},
    {"ChangedButCallingTheGamesRoutine", reencode_handler,
     "making: PLAYER_PED_ID's handler was changed by something else ({}); its call to the "
     "player's ped is the game's own and is used",
     true},
    // Another mod redirected only the inner CALL: the call it goes to now is the one kept.
    {"ItsInnerCallRedirectedByAnother", redirect_inner_call, nullptr, true},
};

class HandlerCheck : public MakingTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerCheck, LogsOnceAndRefusesOrGoesOn) {
    const HandlerCase& c = GetParam();
    // The game's scripts run the handler only where it still works.
    if (!c.taken) creation().set_scripts({});
    c.change(*game.image);
    const std::string shown =
        std::string(c.name) == "Unreadable" ? std::string() : dump(*game.image);
    const marrowick::CreationTask task = creation_task(CreationKind::Object, kModel, kGate);
    if (c.taken) {
        ASSERT_EQ(show(ask(task)), "ok");
        frames(4);
        in_tick([] { EXPECT_TRUE(marrowick::take_any_creation()); });
    } else {
        const std::string refused = "error: Another mod or trainer changed PLAYER_PED_ID";
        EXPECT_EQ(show(ask(task)), refused);
        EXPECT_EQ(show(ask(task)), refused) << "refused again";
        in_tick([] { EXPECT_FALSE(marrowick::is_creation_busy()); });
        for (const sim::PatchCall& patch : game.host.patch_calls())
            EXPECT_NE(patch.address, base() + sim::creation::kPlayerPedInnerCall + 1);
    }
    const std::vector<std::string> lines = making_lines();
    if (c.line == nullptr) {
        EXPECT_THAT(lines, ::testing::Each(::testing::StartsWith("making: a")));
    } else {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), fmt::format(fmt::runtime(c.line), shown)),
                  1)
            << ::testing::PrintToString(lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Making, HandlerCheck, ::testing::ValuesIn(kHandlerCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MakingHook = MakingTest;

TEST_F(MakingHook, CallsFromOurOwnTickAreLeftAlone) {
    creation().set_scripts({});
    ASSERT_EQ(show(ask(creation_task(CreationKind::Object, kModel, kGate))), "ok");
    const uint64_t before = creation().routine_calls();
    for (int i = 0; i < 3; ++i) {
        in_tick([&] {
            auto ped = marrowick::get_player_ped();
            ASSERT_TRUE(ped) << ped.error();
            EXPECT_EQ(*ped, marrowick::EntityHandle(world.entities.player_handle()))
                << "the hooked handler still answers the player's ped";
        });
    }
    EXPECT_EQ(creation().routine_calls(), before + 3) << "through the hooked inner CALL";
    EXPECT_EQ(creation().program_asks(), 0u);
    EXPECT_THAT(world.creations.requests, IsEmpty());
    in_tick([] { EXPECT_TRUE(marrowick::is_creation_busy()); });
    // The game's own script takes it.
    creation().set_scripts({block});
    frames(1);
    EXPECT_EQ(world.creations.requests.size(), 1u);
}

TEST_F(MakingHook, NeverWaitsForTheSlot) {
    ASSERT_EQ(show(ask(creation_task(CreationKind::Object, kModel, kGate))), "ok");
    const uint64_t routine_calls = creation().routine_calls();
    // The game's scripts run while another thread holds the slot.
    EXPECT_TRUE(ends_while_the_slot_is_held([&] { creation().frame(); }))
        << "the hook waited for the slot";
    EXPECT_EQ(creation().routine_calls(), routine_calls + 1) << "the game's call went on";
    EXPECT_THAT(world.creations.requests, IsEmpty());
    EXPECT_EQ(creation().program_asks(), 0u) << "it tried once and left";
    frames(1);
    EXPECT_EQ(world.creations.requests.size(), 1u);
}

TEST_F(MakingHook, AScriptWhoseProgramLacksTheTypeOrWithoutAContextIsPassedOver) {
    // Three scripts: one without a context, one whose program knows no pets, and one that knows.
    const uint64_t no_context = creation().make_thread_block(program);
    game.image->put<uint64_t>(no_context - base() + sim::thread_block::kScriptContext, 0);
    const uint64_t no_pets = creation().make_thread_block(
        creation().make_program({sim::TypeRange({sim::creation::kVehicleTaskType})}));
    creation().set_scripts({no_context, no_pets});
    ASSERT_EQ(show(ask(creation_task(CreationKind::Pet, kModel, kGate))), "ok");
    frames(3);
    EXPECT_THAT(world.creations.requests, IsEmpty());
    EXPECT_EQ(creation().program_asks(), 3u) << "only the script with a context was asked";
    creation().set_scripts({no_context, no_pets, block});
    frames(1);
    ASSERT_EQ(world.creations.requests.size(), 1u);
    EXPECT_EQ(world.creations.requests[0].token,
              creation().token_of(program, sim::creation::kPetTaskType));
}

TEST_F(MakingHook, WithoutTheHostsThreadBlockNothingIsAsked) {
    game.host.set_thread_block_source(nullptr);
    ASSERT_EQ(show(ask(creation_task(CreationKind::Object, kModel, kGate))), "ok");
    frames(3);
    EXPECT_THAT(world.creations.requests, IsEmpty());
    clock.advance(std::chrono::seconds(10));
    frames(1);
    EXPECT_THAT(making_lines(), ElementsAre(::testing::HasSubstr("was not asked for")));
}

TEST_F(MakingHook, AFailedRedirectionIsAnsweredOnceAndNotTriedAgain) {
    in_tick([] {});  // the script tick's own patch
    game.host.remove(sim::Service::LivePatch);
    const marrowick::CreationTask task = creation_task(CreationKind::Object, kModel, kGate);
    EXPECT_EQ(show(ask(task)), "error: Wyndrel has no live patch");
    EXPECT_EQ(show(ask(task)), "ok") << "stored; no game script reaches it";
    frames(3);
    EXPECT_THAT(world.creations.requests, IsEmpty());
    clock.advance(std::chrono::seconds(10));
    frames(1);
    EXPECT_THAT(making_lines(),
                ElementsAre(::testing::EndsWith(
                    "no game script whose program has its task type called in 10 s")));
}

}  // namespace
