// The host's callbacks: each runs its work under a guard that names the callback in its log
// line and answers the host as if nothing was consumed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "lib/host.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/callbacks.hpp"
#include "wyndrel/input_capture.hpp"

namespace {

using ::testing::ElementsAre;
using testing_support::GameFixture;

[[noreturn]] void panic() {
    throw std::runtime_error("broken");
}

constexpr marrowick::CallbackWork kPanickingWork{
    [] { panic(); },
    [](const void*) { panic(); },
    [](uint32_t, uint32_t, uint32_t) -> bool { panic(); },
    [](uint32_t, int32_t) -> bool { panic(); },
};

TEST(Callbacks, EachPanicIsLoggedWithItsOwnLabelAndAnswersZero) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    // With the capture held both input callbacks would answer 1 but for the panic.
    ASSERT_TRUE(marrowick::begin_input_capture(1, {1, 1, 1, 1}));
    marrowick::replace_callback_work(&kPanickingWork);

    const int overlay_frame = 0;
    marrowick::on_frame_input(nullptr, 0, 0);
    marrowick::on_draw(nullptr, &overlay_frame, 0);
    EXPECT_EQ(marrowick::on_key(nullptr, 0x41, 1, 0), 0);
    EXPECT_EQ(marrowick::on_mouse(nullptr, 1, 0, 0, 120), 0);
    marrowick::on_draw(nullptr, nullptr, 0);  // no frame: nothing to hand over

    EXPECT_THAT(game.host.log_texts(),
                ElementsAre("wyndrel: the frame's input holds panicked",
                            "wyndrel: drawing the panels panicked", "wyndrel: a key panicked",
                            "wyndrel: the mouse panicked"));

    marrowick::replace_callback_work(nullptr);
    EXPECT_EQ(marrowick::on_key(nullptr, 0x41, 1, 0), 1) << "the own work is back";
}

}  // namespace
