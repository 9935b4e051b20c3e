// The yard's checks in the game double: the eleven tests of a static outdoor object in their
// order, the box a movable piece may have, the footprint's grid, the player's clearance of the
// target, the furnishings entry of the surveyed piece and the creation point's jitter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "props/furnishings.hpp"
#include "support/unit/yard_world.hpp"
#include "yard/moves/yard_checks.hpp"
#include "yard/outdoor_objects.hpp"
#include "yard/yard_survey.hpp"

namespace {

using marrowick::ModelExtents;
using marrowick::YardPose;

class YardChecks : public testing_support::YardWorld {
protected:
    // The survey is loaded and its answer checked first, because the parse result below is
    // dereferenced without a test of its own.
    void SetUp() override {
        YardWorld::SetUp();
        ASSERT_EQ(load(), "survey for 1a2b0001, saved move false");
        survey = *marrowick::parse_yard_survey(survey_text());
    }
    template <class Work>
    std::string in_tick(Work work) {
        // The work writes its result through a reference to this local, so run must have finished
        // before the return. If the work did not run, the string stays empty and matches none of
        // the expected texts.
        std::string answer;
        run([&] { answer = work(); });
        return answer;
    }
    // Turns the result into one string, so that acceptance and each reason for refusal are
    // compared in the same way.
    std::string target_check(YardPose target) {
        return in_tick([&] {
            auto box = marrowick::check_yard_target(survey, target);
            return box ? std::string("accepted") : box.error();
        });
    }
    std::string ground_check(YardPose target) {
        return in_tick([&] {
            marrowick::Status ground =
                marrowick::check_yard_ground(survey, target, source_handle, {});
            return ground ? std::string("accepted") : ground.error();
        });
    }
    // Replaces the bench's dimensions in the simulated model table, whose key is the unsigned
    // 32-bit form of the model's value.
    void bench_box(sim::Vector3 minimum, sim::Vector3 maximum) {
        world.models.shapes[static_cast<uint32_t>(kBench)] = {minimum, maximum};
    }
    marrowick::YardSurvey survey;
    const YardPose target{102, 48, 10, 90, 3};
};

TEST_F(YardChecks, AnInteriorBeforeHiddenAndEveryOtherTestInItsOrder) {
    // Each reason with what makes it and what mends it. With all made at once the first in the
    // order answers; mended one by one, each next answers in turn.
    struct Case {
        // Called with true it creates the condition, with false it mends it.
        std::function<void(sim::Entity&, bool)> set;
        const char* reason;
    };
    const Case cases[] = {
        {[](sim::Entity& e, bool on) { e.present = !on; }, "gone"},
        {[](sim::Entity& e, bool on) { e.type = on ? sim::kPedType : sim::kObjectType; },
         "not an object the game moves"},
        {[](sim::Entity& e, bool on) { e.interior = on ? 0x100 : 0; }, "in an interior"},
        {[](sim::Entity& e, bool on) { e.visible = !on; }, "hidden"},
        {[](sim::Entity& e, bool on) { e.static_object = !on; }, "not static"},
        {[](sim::Entity& e, bool on) { e.population = on ? 2 : 0; }, "population"},
        {[](sim::Entity& e, bool on) { e.mission = on; }, "a mission's"},
        {[](sim::Entity& e, bool on) { e.attached = on; }, "attached"},
        {[](sim::Entity& e, bool on) { e.door = on; }, "a door"},
        {[](sim::Entity& e, bool on) { e.script_entity = on ? 0x100 : 0; }, "a script's"},
    };
    // All conditions hold before the first check, so a test that ran too early or too late would
    // answer with the wrong reason.
    for (const Case& made : cases)
        made.set(source(), true);
    for (const Case& made : cases) {
        // The check has two layers: an error of its own, or an optional reason that is empty when
        // nothing is wrong. Both become one string, with "none" for the empty reason.
        EXPECT_EQ(in_tick([&] {
                      auto answer = marrowick::check_static_outdoor_object(source_handle);
                      return answer ? answer->value_or("none") : answer.error();
                  }),
                  made.reason);
        made.set(source(), false);
    }
    // By now each condition on the source is mended, so this refusal goes with the default-made
    // argument and not with the state of the piece.
    EXPECT_EQ(in_tick([&] {
                  auto pose = marrowick::read_movable_piece({});
                  return pose ? std::string("a pose") : pose.error();
              }),
              "pick a static outdoor object, clear of doors and scripts");
}

TEST_F(YardChecks, OnlyLowFloorStandingBoxes) {
    // The rows sit on both sides of the limits: a bottom at -0.05 passes and -0.06 does not, a top
    // at 2.2 passes and 2.21 does not. A height of 0.09 is too flat, and a box with no width is
    // invalid rather than unsupported.
    const std::pair<ModelExtents, std::string> cases[] = {
        {{{-0.4f, -0.2f, 0}, {0.4f, 0.2f, 0.8f}}, "accepted"},
        {{{-0.4f, -0.2f, -0.05f}, {0.4f, 0.2f, 0.8f}}, "accepted"},
        {{{-0.4f, -0.2f, -0.06f}, {0.4f, 0.2f, 0.8f}},
         "only low, floor-standing props are supported"},
        {{{-0.4f, -0.2f, 0}, {0.4f, 0.2f, 2.2f}}, "accepted"},
        {{{-0.4f, -0.2f, 0}, {0.4f, 0.2f, 2.21f}}, "only low, floor-standing props are supported"},
        {{{-0.4f, -0.2f, 0}, {0.4f, 0.2f, 0.09f}}, "only low, floor-standing props are supported"},
        {{{0.4f, -0.2f, 0}, {0.4f, 0.2f, 0.8f}}, "invalid dimensions"},
    };
    for (const auto& [box, expected] : cases) {
        bench_box({box.minimum.x, box.minimum.y, box.minimum.z},
                  {box.maximum.x, box.maximum.y, box.maximum.z});
        EXPECT_EQ(target_check(target), expected) << box.minimum.z << " " << box.maximum.z;
    }
    // With no entry at all for the model the answer differs from that for a bad box.
    world.models.shapes.clear();
    EXPECT_EQ(target_check(target), "missing dimensions");
}

TEST_F(YardChecks, TheFootprintGrid) {
    // The 0.31 m side gets two gaps of 0.155 m, thus three points, while the 0.2 m side is covered
    // by one gap and two points. The first point is the minimum corner and the last the maximum
    // corner.
    const ModelExtents box{{-0.155f, -0.1f, 0}, {0.155f, 0.1f, 1}};
    const auto points = marrowick::footprint_grid(box, {10, 20, 5, 0, 0});
    ASSERT_EQ(points.size(), 6u) << "0.31 by 0.2: 3 by 2 points";
    EXPECT_FLOAT_EQ(points[0].x, 10 - 0.155f);
    EXPECT_FLOAT_EQ(points[0].y, 20 - 0.1f);
    EXPECT_FLOAT_EQ(points[5].x, 10 + 0.155f);
    EXPECT_FLOAT_EQ(points[5].y, 20 + 0.1f);
    // Turned a quarter counter-clockwise, the box's x runs along the world's y.
    const auto turned = marrowick::footprint_grid(box, {10, 20, 5, 90, 0});
    // A quarter turn takes (x, y) to (-y, x), so the corner (-0.155, -0.1) becomes (0.1, -0.155)
    // before the position is added.
    EXPECT_NEAR(turned[0].x, 10 + 0.1f, 1e-5);
    EXPECT_NEAR(turned[0].y, 20 - 0.155f, 1e-5);
    EXPECT_EQ(turned[0].z, 5);
    // Even a box of one centimetre keeps its four corners, so the grid does not shrink to a single
    // point.
    EXPECT_EQ(marrowick::footprint_grid({{0, 0, 0}, {0.01f, 0.01f, 1}}, {}).size(), 4u);
}

TEST_F(YardChecks, ThePlayerClearOfTheTarget) {
    // The bench's footprint radius: the hypotenuse of 0.4 and 0.2.
    const float clear = std::hypot(0.4f, 0.2f) + 0.4f;
    // The distance is about 0.447 + 0.4 = 0.847 m from the target's centre. It is a circle around
    // the box, so the heading of 90 makes no difference; one centimetre closer is refused.
    player().position = {102 + clear, 48, 11};
    EXPECT_EQ(ground_check(target), "accepted");
    player().position = {102 + clear - 0.01f, 48, 11};
    EXPECT_EQ(ground_check(target), "step clear of the target");
}

TEST_F(YardChecks, UnevenOrOccupiedGround) {
    // The player stands away from the target, so that the ground and not the player decides the
    // answers below.
    player().position = kOnLot;
    // A patch is a rectangle given by two corners and a height: here 0.2 m square under the
    // target's centre and 0.1 m above its level. Each patch is removed before the next, so that
    // one unevenness acts at a time.
    world.probes.patches.push_back({101.9f, 47.9f, 102.1f, 48.1f, 10.1f});
    EXPECT_EQ(ground_check(target), "target occupied, uneven or obstructed overhead");
    world.probes.patches.pop_back();
    world.probes.patches.push_back({94.7f, 44.5f, 94.9f, 44.7f, 10.09f});
    EXPECT_EQ(ground_check(target), "source obstructed or uneven");
    world.probes.patches.pop_back();
    world.probes.patches.push_back({94.7f, 44.5f, 94.9f, 44.7f, 10.08f});
    EXPECT_EQ(ground_check(target), "accepted") << "a step of 0.08 m is level";
}

TEST_F(YardChecks, TheSurveyedPieceIsApprovedFurniture) {
    auto check = [&] {
        return in_tick([&] {
            auto pose = marrowick::check_surveyed_piece(source_handle, kBench, survey.source);
            return pose ? std::string("its pose") : pose.error();
        });
    };
    EXPECT_EQ(check(), "its pose");
    // The new row lists the same model as clutter. The piece in the world is unchanged, so the
    // table alone turns the answer.
    tables.write("furnishings.tsv",
                 fmt::format("# marrowick room pieces 1\n{:x}\tclutter\tBench\n", kBench));
    // The table is loaded once at start-up: a fresh process would read the row; this test swaps
    // the loaded table for it.
    ASSERT_TRUE(marrowick::load_furnishings(tables.path()));
    EXPECT_EQ(check(), "not the approved static exterior furniture");
}

TEST_F(YardChecks, TheSurveyedPiecesPoseAndTint) {
    auto check = [&] {
        return in_tick([&] {
            auto found = marrowick::find_source_piece(survey);
            return found ? std::string("found") : found.error();
        });
    };
    EXPECT_EQ(check(), "found");
    source().tint = 4;
    EXPECT_EQ(check(), "surveyed position, heading or tint changed");
    // Each change is undone before the next, because tint and position share one message and a
    // leftover would hide which of them was noticed.
    source().tint = kBenchTint;
    source().position.y += 0.04f;
    EXPECT_EQ(check(), "surveyed position, heading or tint changed");
    source().position = kSource;
    // The ground and the piece are both missing here. The ground must answer first, since a piece
    // cannot be called gone where the world around it is not loaded.
    world.probes.ground = false;
    world.probes.patches.clear();
    source().present = false;
    EXPECT_EQ(check(), "collision not loaded");
}

TEST(JitterCreationPoint, TheSameNanosecondsTheSamePoint) {
    const marrowick::Vector3 at{10, 20, 5};
    const marrowick::Vector3 zero = marrowick::jitter_point(at, 0);
    EXPECT_EQ(zero.x, 10.0f - 0.015f);
    EXPECT_EQ(zero.y, 20.0f - 0.015f);
    EXPECT_EQ(zero.z, 5.0f + 0.12f);
    EXPECT_EQ(marrowick::jitter_point(at, 123456789), marrowick::jitter_point(at, 123456789));
    // 3100 * 31 + 3100 + 100: one step of each.
    const marrowick::Vector3 one = marrowick::jitter_point(at, 3100 * 31 + 3100 + 100);
    EXPECT_FLOAT_EQ(one.x, 10.0f + 0.001f - 0.015f);
    EXPECT_FLOAT_EQ(one.y, 20.0f + 0.001f - 0.015f);
    EXPECT_FLOAT_EQ(one.z, 5.0f + 0.12f + 0.001f);
    // The largest count below one second holds 10405 whole steps of 96100, which would lift the
    // point by more than 10 m if the height did not wrap. The bound allows 109 steps of 0.001 and
    // a little for float rounding.
    const marrowick::Vector3 most = marrowick::jitter_point(at, 999'999'999);
    EXPECT_LE(most.z, 5.0f + 0.12f + 0.1091f);
}

}  // namespace
