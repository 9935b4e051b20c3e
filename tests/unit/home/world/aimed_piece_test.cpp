// The piece under the pointer, with a fitted camera whose ray runs straight ahead at 1 m above
// the ground through the double's probe, and without one through the game's projection: a vase
// just behind the front of the table that the probe meets, a picture flat under the ray, pieces
// whose saved edit removed them, the 25 m reach, a yard object that is refused, and the segment
// test of a turned box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/world/aimed_piece.hpp"
#include "support/fake_clock.hpp"
#include "support/unit/camera_fits.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::KeyedPiece;
using marrowick::LayoutRow;
using marrowick::LivePiece;
using marrowick::ModelBox;
using marrowick::PieceKey;
using marrowick::Pose;
using marrowick::Vector3;

constexpr uint64_t kTable = 0x7AB1E;
constexpr uint64_t kVase = 0xA5E;
constexpr uint64_t kPicture = 0x91C;
constexpr uint64_t kCabinet = 0xCAB;
constexpr uint64_t kChest = 0xC4E57;
constexpr Vector3 kAnchor{100, 100, 10};
constexpr Vector3 kEye{0, 0, 1};

class AimedPiece : public testing_support::WorldTest {
protected:
    // A piece of the home: its key where it stands, its box in the world's cache when given.
    LivePiece& add_piece(uint64_t model, std::string_view kind, bool small, Vector3 at,
                         std::optional<ModelBox> box = std::nullopt) {
        const PieceKey key{at, 0, 0, model, kAnchor, marrowick::kOwnListTag};
        home.live_pieces.push_back(
            LivePiece{std::nullopt, std::nullopt, {kind, small}, key, 0x60DE, Pose{at, 0}});
        if (box) home.model_boxes[model] = *box;
        return home.live_pieces.back();
    }
    // The table that the probe meets 4.5 m ahead (the front of its box), and the vase behind
    // that front by the gap.
    void set_table_and_vase(float gap) {
        sim::Entity table;
        table.type = sim::kObjectType;
        table.model = kTable;
        table.position = {0, 5, 0};
        world.models.shapes[static_cast<uint32_t>(kTable)] = {{-0.5f, -0.5f, 0},
                                                              {0.5f, 0.5f, 1.2f}};
        const auto handle = world.entities.add(table).handle;
        add_piece(kTable, "Table", false, {0, 5, 0}, ModelBox{{0, 0, 0.6f}, {0.5f, 0.5f, 0.6f}})
            .entity = marrowick::EntityHandle{handle.index, handle.tag};
        add_piece(kVase, "Vase", true, {0, 4.55f + gap, 0.9f},
                  ModelBox{{0, 0, 0.15f}, {0.05f, 0.05f, 0.15f}});
    }
    std::optional<uint64_t> aim(std::vector<LayoutRow> layout = {}, bool fitted = true) {
        if (fitted) pick.camera = testing_support::camera_looking_north(kEye);
        run([&] {
            ASSERT_TRUE(marrowick::find_aimed_piece(pick, place, home, layout, 0.5f, 0.5f));
        });
        if (!pick.aimed) return std::nullopt;
        return pick.aimed->key.model;
    }
    LayoutRow removal_of(size_t index) const {
        return {home.live_pieces[index].key, home.live_pieces[index].code, std::nullopt};
    }

    marrowick::HomeWorld home;
    marrowick::PointerPick pick;
    marrowick::EditingPlace place{0x1a2b0001, kAnchor, false};
};

struct VaseCase {
    float gap;  // behind the front of the table that the probe meets
    uint64_t aimed;
};

class VaseOnATable : public AimedPiece, public testing::WithParamInterface<VaseCase> {};

TEST_P(VaseOnATable, IsChosenWithin0Point04PastTheTablesHit) {
    set_table_and_vase(GetParam().gap);
    EXPECT_EQ(aim(), GetParam().aimed);
    ASSERT_TRUE(pick.ray_hit);
    EXPECT_EQ(pick.ray_hit->piece.key.model, kTable) << "the probe met the table";
    EXPECT_EQ(pick.pointer, (marrowick::ScreenPoint{0.5f, 0.5f}));
}

INSTANTIATE_TEST_SUITE_P(AimedPiece, VaseOnATable,
                         testing::Values(VaseCase{0.03f, kVase}, VaseCase{0.1f, kTable}));

TEST_F(AimedPiece, APieceWhoseSavedEditRemovedItIsNeverPicked) {
    set_table_and_vase(0.03f);
    const LayoutRow table = removal_of(0);
    const LayoutRow vase = removal_of(1);
    EXPECT_EQ(aim({vase}), kTable);
    // Neither the probe's table nor its box counts: the vase's box is reached from the hit.
    EXPECT_EQ(aim({table}), kVase);
    EXPECT_EQ(pick.ray_hit, std::nullopt);
    EXPECT_EQ(aim({table, vase}), std::nullopt) << "by box, by screen and by the probe";
    LayoutRow moved = table;
    moved.target = Pose{{1, 1, 0}, 0};
    EXPECT_EQ(aim({moved, vase}), kTable) << "a move is no removal";
}

TEST_F(AimedPiece, APictureFlatUnderTheRayIsFoundThroughItsWidenedBox) {
    // Nothing for the probe to meet: a cabinet's box farther on is entered, and the picture's box,
    // 0.01 under the ray and 0.01 thick, is entered once widened to 0.02.
    add_piece(kCabinet, "Cabinet", false, {0, 6.5f, 0}, ModelBox{{0, 0, 1}, {0.5f, 0.5f, 1}});
    add_piece(kPicture, "Picture", true, {0, 3, 0.985f}, ModelBox{{0, 0, 0}, {0.3f, 0.3f, 0.005f}});
    EXPECT_EQ(aim(), kPicture);
    EXPECT_EQ(pick.ray_hit, std::nullopt);
    home.model_boxes[kPicture].half_size.z = 0.021f;
    home.model_boxes[kPicture].centre.z = -0.016f;
    EXPECT_EQ(aim(), kCabinet) << "a box not thinner than 0.02 is not widened";
}

TEST_F(AimedPiece, APieceBeyond25MetresIsNeverPicked) {
    world.camera.at = {kEye.x, kEye.y, kEye.z};
    for (auto [distance, picked] : {std::pair{24.9f, true}, {25.1f, false}}) {
        home = {};
        pick = {};
        add_piece(kChest, "Chest", false, {0, distance, 1});
        EXPECT_EQ(aim({}, false).has_value(), picked) << distance;
    }
}

TEST_F(AimedPiece, APieceJustBeyondTheViewsEdgeIsNotOnScreen) {
    // 4 m ahead the fit shows x at 0.5 + 0.125 x: the pointer rests just inside the right edge,
    // a chest shows 0.005 left of it, or 0.015 right of it, beyond the edge.
    for (auto [x, picked] : {std::pair{3.92f, true}, {4.08f, false}}) {
        home = {};
        pick = {};
        pick.camera = testing_support::camera_looking_north(kEye);
        add_piece(kChest, "Chest", false, {x, 4, 1});
        run([&] { ASSERT_TRUE(marrowick::find_aimed_piece(pick, place, home, {}, 0.995f, 0.5f)); });
        EXPECT_EQ(pick.aimed.has_value(), picked) << x;
    }
}

TEST_F(AimedPiece, AYardObjectRefusedIsLeftSilentlyFor3SecondsAndLoggedOnce) {
    testing_support::FakeClock clock;
    sim::Entity object;
    object.type = sim::kObjectType;
    object.model = 0xF00D;
    object.position = {2, 3, 4};
    const auto handle = world.entities.add(object).handle;
    const marrowick::EntityHandle entity{handle.index, handle.tag};
    place.yard = true;
    auto classify = [&] {
        std::optional<KeyedPiece> taken;
        run([&] {
            auto answer = marrowick::classify_yard_object(home, place, entity);
            ASSERT_TRUE(answer) << answer.error();
            taken = *answer;
        });
        return taken;
    };
    auto left_lines = [&] {
        size_t lines = 0;
        for (const std::string& line : game.host.log_texts())
            lines += line.starts_with("home: yard object 000000000000f00d at 2.0 3.0 4.0 left: ");
        return lines;
    };

    EXPECT_EQ(classify(), std::nullopt);
    EXPECT_EQ(left_lines(), 1u);
    const size_t calls = called().size();
    clock.advance(std::chrono::milliseconds(2900));
    EXPECT_EQ(classify(), std::nullopt);
    EXPECT_EQ(called().size(), calls) << "not looked at again";
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(classify(), std::nullopt);
    EXPECT_GT(called().size(), calls) << "checked again after 3 s";
    EXPECT_EQ(left_lines(), 1u) << "its line once";
}

TEST(RayHitsBox, TheEntryAndExitAlongASegmentThroughATurnedBox) {
    const ModelBox box{{0, 0, 0}, {1, 0.25f, 0.5f}};
    // Straight through the box unturned: in at 9, out at 9.5 of a segment 20 long.
    auto straight =
        marrowick::ray_hits_box(box, Pose{{0, 10, 0}, 0}, {0, 0.75f, 0}, {0, 20.75f, 0});
    ASSERT_TRUE(straight);
    EXPECT_NEAR(straight->entry, 9, 1e-4);
    EXPECT_NEAR(straight->exit, 9.5f, 1e-4);
    // Turned a quarter, its long side lies along the segment.
    auto turned = marrowick::ray_hits_box(box, Pose{{0, 10, 0}, 90}, {0, 0, 0}, {0, 20, 0});
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->entry, 9, 1e-4);
    EXPECT_NEAR(turned->exit, 11, 1e-4);
    EXPECT_FALSE(marrowick::ray_hits_box(box, Pose{{0.5f, 10, 0}, 90}, {0, 0, 0}, {0, 20, 0}))
        << "0.5 aside, beyond its turned half width of 0.25";
    EXPECT_FALSE(marrowick::ray_hits_box(box, Pose{{0, 10, 0}, 0}, {0, 0, 0}, {0, 8, 0}))
        << "a segment that ends before the box";
    auto from_inside = marrowick::ray_hits_box(box, Pose{{0, 0, 0}, 0}, {0, 0, 0}, {0, 4, 0});
    ASSERT_TRUE(from_inside);
    EXPECT_EQ(from_inside->entry, 0);
}

}  // namespace
