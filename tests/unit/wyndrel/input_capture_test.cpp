// The overlay's input capture: who holds it, what the callbacks queue, and what the host is
// told once a frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/host.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/callbacks.hpp"
#include "wyndrel/input_capture.hpp"
#include "wyndrel/panic_guard.hpp"

namespace {

using marrowick::CaptureMode;
using marrowick::InputEvent;
using sim::CaptureCall;
using ::testing::ElementsAre;
using testing_support::GameFixture;

constexpr CaptureMode kKeysAndMouse{1, 1, 1, 0};

class Capture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    GameFixture game;
};

TEST_F(Capture, OneOwnerAtATime) {
    EXPECT_TRUE(marrowick::begin_input_capture(7, kKeysAndMouse));
    EXPECT_FALSE(marrowick::begin_input_capture(8, kKeysAndMouse));
    EXPECT_TRUE(marrowick::queue_key_event(0x41, 1, 0));
    EXPECT_THAT(marrowick::take_input_events(8), ::testing::IsEmpty()) << "not the owner";
    // The owner beginning again starts over with an empty queue.
    EXPECT_TRUE(marrowick::begin_input_capture(7, kKeysAndMouse));
    EXPECT_THAT(marrowick::take_input_events(7), ::testing::IsEmpty());
    marrowick::end_input_capture(8);
    EXPECT_FALSE(marrowick::begin_input_capture(8, kKeysAndMouse)) << "8 could not end it";
    marrowick::end_input_capture(7);
    EXPECT_TRUE(marrowick::begin_input_capture(8, kKeysAndMouse));
}

TEST_F(Capture, KeysAreQueuedAndPacked) {
    EXPECT_EQ(marrowick::on_key(nullptr, 0x41, 1, 0), 0) << "no capture: the game keeps the key";
    ASSERT_TRUE(marrowick::begin_input_capture(1, kKeysAndMouse));
    EXPECT_EQ(marrowick::on_key(nullptr, 0x141, 0x101, 0x12345), 1);
    EXPECT_THAT(marrowick::take_input_events(1), ElementsAre(InputEvent{0x0000234500014100}));
    marrowick::set_input_capture_mode(1, CaptureMode{0, 1, 1, 0});
    EXPECT_EQ(marrowick::on_key(nullptr, 0x41, 1, 0), 0) << "keyboard not held";
    EXPECT_THAT(marrowick::take_input_events(1), ::testing::IsEmpty());
}

TEST_F(Capture, TheQueueHoldsAtMost256AndKeysStayConsumed) {
    ASSERT_TRUE(marrowick::begin_input_capture(1, kKeysAndMouse));
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_TRUE(marrowick::queue_key_event(i, 1, 0));
    EXPECT_TRUE(marrowick::queue_key_event(0x20, 1, 0)) << "the 257th is consumed";
    auto events = marrowick::take_input_events(1);
    ASSERT_EQ(events.size(), 256u);
    EXPECT_EQ((events.back() >> 8) & 0xFF, 255u) << "the 257th was dropped";
}

TEST_F(Capture, MouseButtonsAndWheel) {
    marrowick::queue_mouse_event(0x2, 0);  // remembered even without a capture
    ASSERT_TRUE(marrowick::begin_input_capture(1, kKeysAndMouse));
    EXPECT_EQ(marrowick::on_mouse(nullptr, 0x3, 0, 0, 0), 1);
    EXPECT_EQ(marrowick::on_mouse(nullptr, 0x2, 0, 0, 0), 1);
    EXPECT_EQ(marrowick::on_mouse(nullptr, 0x5, 0, 0, -120), 1);
    EXPECT_THAT(
        marrowick::take_input_events(1),
        ElementsAre(marrowick::make_button_event(0, true), marrowick::make_button_event(0, false),
                    marrowick::make_button_event(0, true), marrowick::make_button_event(1, false),
                    marrowick::make_button_event(2, true), InputEvent{0xFFFFFF8800000002}));
    marrowick::set_input_capture_mode(1, CaptureMode{1, 0, 0, 0});
    EXPECT_EQ(marrowick::on_mouse(nullptr, 0x0, 0, 0, 5), 0);
    EXPECT_THAT(marrowick::take_input_events(1), ::testing::IsEmpty());
}

TEST_F(Capture, TheHostIsToldOnlyWhatChanged) {
    marrowick::on_frame_input(nullptr, 0, 0);
    EXPECT_THAT(game.host.capture_calls(), ::testing::IsEmpty());

    ASSERT_TRUE(marrowick::begin_input_capture(1, CaptureMode{1, 1, 1, 1}));
    marrowick::on_frame_input(nullptr, 0, 0);
    marrowick::on_frame_input(nullptr, 0, 0);
    marrowick::set_input_capture_mode(1, CaptureMode{1, 0, 0, 1});
    marrowick::on_frame_input(nullptr, 0, 0);
    marrowick::end_input_capture(1);
    marrowick::on_frame_input(nullptr, 0, 0);
    marrowick::on_frame_input(nullptr, 0, 0);

    EXPECT_THAT(game.host.capture_calls(),
                ElementsAre(CaptureCall{"capture", {1}}, CaptureCall{"flags", {9, 1, 1}},
                            CaptureCall{"cursor", {1}}, CaptureCall{"text", {1}},
                            CaptureCall{"flags", {9, 1, 1}}, CaptureCall{"flags", {1, 0, 1}},
                            CaptureCall{"cursor", {0}}, CaptureCall{"capture", {0}},
                            CaptureCall{"text", {0}}));
}

TEST_F(Capture, EachModeByteCountsAsZeroOrOne) {
    ASSERT_TRUE(marrowick::begin_input_capture(1, CaptureMode{2, 0xFF, 2, 0xFF}));
    marrowick::on_frame_input(nullptr, 0, 0);
    marrowick::set_input_capture_mode(1, CaptureMode{1, 1, 1, 1});  // the same switches
    marrowick::on_frame_input(nullptr, 0, 0);
    marrowick::set_input_capture_mode(1, CaptureMode{0x10, 0, 0x80, 0});
    marrowick::on_frame_input(nullptr, 0, 0);
    EXPECT_TRUE(marrowick::queue_key_event(0x41, 1, 0));

    EXPECT_THAT(game.host.capture_calls(),
                ElementsAre(CaptureCall{"capture", {1}}, CaptureCall{"flags", {9, 1, 1}},
                            CaptureCall{"cursor", {1}}, CaptureCall{"text", {1}},
                            CaptureCall{"flags", {9, 1, 1}}, CaptureCall{"flags", {1, 0, 1}},
                            CaptureCall{"text", {0}}));
}

TEST_F(Capture, WithoutHostServicesNothingIsCalled) {
    for (auto service : {sim::Service::CaptureInput, sim::Service::CaptureFlags,
                         sim::Service::ShowCursor, sim::Service::TextInput}) {
        game.host.remove(service);
    }
    ASSERT_TRUE(marrowick::begin_input_capture(1, CaptureMode{1, 1, 1, 1}));
    marrowick::report_input_capture();
    marrowick::release_host();
    marrowick::report_input_capture();
    EXPECT_THAT(game.host.capture_calls(), ::testing::IsEmpty());
}

TEST_F(Capture, APanicInACallbackIsLoggedAndAnswersZero) {
    uint8_t answer = marrowick::run_guarded(
        "a key", uint8_t{0}, []() -> uint8_t { throw std::runtime_error("broken"); });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(game.host.has_logged("wyndrel: a key panicked"));
}

}  // namespace
