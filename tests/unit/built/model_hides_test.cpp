// The model hides: the per-axis tests, a hide refused without asking the game, a piece's hide at
// its box's centre with a further hide per variant, and the unhide that takes back exactly one
// record, its further hides first. The double's world says what it still draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "built/model_hides.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::HideAnswer;
using marrowick::UnhideAnswer;
using marrowick::Vector3;
using testing::ElementsAre;

constexpr uint64_t kModel = 0xA70D57CBC99E2931;
constexpr uint64_t kHideAt = sim::native::kModelHide.hash;
constexpr uint64_t kHideMember = sim::native::kModelHideMember.hash;
constexpr uint64_t kUnhide = sim::native::kModelUnhide.hash;

std::string answer(const marrowick::Result<HideAnswer>& hidden) {
    if (!hidden) return hidden.error();
    return *hidden == HideAnswer::Hidden ? "hidden" : "refused";
}

class ModelHides : public testing_support::WorldTest {};

TEST_F(ModelHides, TheTestsAreByAxisAndASecondHideAtThePointIsRefusedWithoutTheGame) {
    run([&] {
        EXPECT_EQ(answer(marrowick::hide_model_at(kModel, {0, 0, 0})), "hidden");
        EXPECT_EQ(answer(marrowick::hide_model_at(kModel, {0.1f, -0.1f, 0.1f})), "refused");
        EXPECT_EQ(answer(marrowick::hide_model_at(kModel + 1, {0, 0, 0})), "hidden")
            << "another model";
    });
    EXPECT_EQ(natives().calls_of(kHideAt).size(), 2u);
    EXPECT_FALSE(world.model_hides.is_drawn(kModel, {0, 0, 0.05f}));
    EXPECT_TRUE(world.model_hides.is_drawn(kModel, {0.15f, 0, 0})) << "the game's radius is 0.1";

    struct Case {
        Vector3 point;
        bool near;
        bool at;
    };
    const Case cases[] = {
        {{0.15f, 0, 0}, true, false},
        {{0.2f, 0.2f, -0.2f}, true, false},  // 0.35 straight, 0.2 on each axis
        {{0.21f, 0, 0}, false, false},
        {{0, 0, -0.21f}, false, false},
        {{-0.1f, 0.1f, 0}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::is_model_hidden_near(kModel, c.point), c.near)
            << c.point.x << " " << c.point.z;
        EXPECT_EQ(marrowick::is_model_hidden_at(kModel, c.point), c.at)
            << c.point.x << " " << c.point.z;
    }
}

TEST_F(ModelHides, AnUnhideTakesBackTheEarlierOfTwoRecordsOnly) {
    marrowick::register_model_hide({{}, kModel, {0, 0, 0}, {0, 0, 0.5f}});
    marrowick::register_model_hide({{}, kModel, {0.05f, 0, 0}, {0.05f, 0, 0.6f}});
    run([&] {
        EXPECT_EQ(marrowick::unhide_model_at(kModel, {0.02f, 0, 0}).value(), UnhideAnswer::Removed);
        EXPECT_EQ(marrowick::unhide_model_at(kModel, {5, 0, 0}).value(),
                  UnhideAnswer::NothingFound);
    });
    const auto left = marrowick::copy_model_hides();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].first_point, (Vector3{0.05f, 0, 0}));
    ASSERT_EQ(natives().calls_of(kUnhide).size(), 1u);
    EXPECT_EQ(natives().calls_of(kUnhide)[0].arguments[1], sim::float_cell(0.5f))
        << "undone where it was asked for";
}

TEST_F(ModelHides, APieceIsHiddenAtItsBoxCentreWithAFurtherHidePerVariant) {
    marrowick::ModelBoxes boxes{{kModel, {{0.1f, 0, 0.2f}, {0.2f, 0.2f, 0.2f}}}};
    const marrowick::PieceKey key{{1, 1, 1}, 90, 0, kModel, {5, 5, 5}, marrowick::kOwnListTag};
    marrowick::VariantGroup group;
    for (float z : {1.0f, 1.3f, 1.6f}) {
        marrowick::LivePiece member;
        member.key = key;
        member.pose = {{1, 1, z}, 180};
        group.members.push_back(member);
    }
    run([&] {
        EXPECT_EQ(answer(marrowick::hide_piece_model(boxes, kModel, key, group)), "hidden");
    });
    const auto hides = marrowick::copy_model_hides();
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_NEAR(hides[0].hide_point.x, 1, 1e-6);
    EXPECT_NEAR(hides[0].hide_point.y, 1.1, 1e-6) << "the centre turned by 90 degrees";
    EXPECT_NEAR(hides[0].hide_point.z, 1.2, 1e-6);
    ASSERT_EQ(hides[0].further.size(), 2u) << "one for each member after the leader";
    EXPECT_EQ(hides[0].further[0].first, (Vector3{1, 1, 1.3f}));
    EXPECT_NEAR(hides[0].further[0].second.x, 0.9, 1e-6) << "turned by the member's heading";
    EXPECT_EQ(natives().calls_of(kHideMember).size(), 3u);
    EXPECT_FALSE(world.model_hides.is_drawn(kModel, {0.9f, 1, 1.5f}));

    // A further point near a standing hide refuses a second group at once.
    run([&] {
        marrowick::PieceKey other = key;
        other.position = {3, 3, 3};
        EXPECT_EQ(answer(marrowick::hide_piece_model(boxes, kModel, other, group)), "refused");
        natives().clear_calls();
        EXPECT_EQ(marrowick::unhide_model_at(kModel, key.position).value(), UnhideAnswer::Removed);
    });
    const auto undone = natives().calls_of(kUnhide);
    ASSERT_EQ(undone.size(), 3u);
    EXPECT_EQ(undone[0].arguments[1], sim::float_cell(1.6f + 0.2f)) << "the last member first";
    EXPECT_EQ(undone[2].arguments[1], sim::float_cell(1.2f)) << "the hide itself last";
    EXPECT_TRUE(world.model_hides.hides.empty());
    EXPECT_EQ(world.model_hides.missed_unhides, 0u);
    EXPECT_TRUE(marrowick::copy_model_hides().empty());
}

TEST_F(ModelHides, APieceWithoutABoxIsHiddenAtItsKey) {
    const marrowick::PieceKey key{{1, 2, 3}, 45, 0, kModel, {}, marrowick::kOwnListTag};
    run([&] {
        EXPECT_EQ(answer(marrowick::hide_piece_model({}, kModel, key, std::nullopt)), "hidden");
    });
    EXPECT_EQ(marrowick::copy_model_hides().at(0).hide_point, key.position);
    EXPECT_FALSE(world.model_hides.is_drawn(kModel, {1, 2, 3}));
}

class UnhidableModels : public testing_support::WorldTest {
protected:
    UnhidableModels() { break_native(kHideMember); }
};

TEST_F(UnhidableModels, AHideThatTheGameRefusesRegistersNothing) {
    run([&] {
        EXPECT_EQ(answer(marrowick::hide_model_with_points(kModel, {}, {}, {})),
                  testing_support::broken_text(5, 0));
    });
    EXPECT_TRUE(marrowick::copy_model_hides().empty());
}

}  // namespace
