// The placement steps against the double's interior, ground, camera and player: where a new
// piece is first put (the aimed point of the view, else 1.5 m ahead of the player) and which
// instance id it gets; the drag's lifts (at most five steps, the support below, the height
// shown) and slides (by the fitted camera or by the game's, never past 25 m from the start);
// and the clearances that the placing of a new piece keeps from the player, the place's doors
// and the other added pieces.
//
// Sections:
//   1. The world of an interior
//   2. A new piece
//   3. The drag
//   4. The placing and its clearances

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <numbers>

#include "doors/doors_table.hpp"
#include "game/game_build.hpp"
#include "home/session/piece_placement.hpp"
#include "support/unit/camera_fits.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::CurrentEdit;
using marrowick::DragTag;
using marrowick::EditSession;
using marrowick::PieceEdit;
using marrowick::PieceKey;
using marrowick::Pose;
using marrowick::Vector3;
using testing::Contains;
using testing::Not;

// ---- 1. The world of an interior ----------------------------------------------------------------

constexpr uint32_t kHome = 0x1a2b0001;
// This is 16401 in decimal, the form in which the refusal of a spot outside the interior prints
// it.
constexpr uint32_t kInterior = 0x4011;
constexpr Vector3 kRoom{100, 100, 10};
constexpr uint64_t kLamp = 0xC0FFEE01;  // its lowest point 0.3 below its origin
constexpr uint64_t kBox = 0xB0C;        // its lowest point at its origin
constexpr Vector3 kPlayer{0, 0, 1};

sim::Vector3 in_sim(const Vector3& at) {
    return {at.x, at.y, at.z};
}

marrowick::ShelfRow lamp_row() {
    marrowick::ShelfRow row;
    row.label = "Lamp";
    row.model = kLamp;
    row.variants = 1;
    return row;
}

// Fixture for the placement steps: one interior, two model shapes and a player who faces north.
// Tests that loop over cases share this world and its log between the cases, so whatever one case
// changes has to be set again or cleared before the next.
class Placements : public testing_support::MakingTest {
protected:
    Placements() {
        // The box reaches y = 60, so a slide to 20 or 30 m ahead stays inside and the one to 30 m
        // can be refused for its length alone. A spot at y = 80 lies outside and reads as interior
        // 0.
        world.interiors.push_back({{-40, -40, -5}, {40, 60, 20}, kInterior});
        // Shapes are filed under the lower 32 bits of the model. The lamp's lowest corner at -0.3
        // means that its origin has to be 0.3 above a floor for its foot to touch it.
        world.models.shapes[static_cast<uint32_t>(kLamp)] = {{-0.2f, -0.2f, -0.3f},
                                                             {0.2f, 0.2f, 1.2f}};
        world.models.shapes[static_cast<uint32_t>(kBox)] = {{-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.5f}};
        world.entities.player().position = in_sim(kPlayer);
        world.entities.player().heading = 0;
    }
    // The table is reached through a function and not owned by the fixture, so a door put by one
    // test would still stand near the pieces of the next. The records are cleared under the
    // table's own mutex.
    ~Placements() override {
        marrowick::DoorsTable& table = marrowick::doors_table();
        std::unique_lock lock(table.mutex);
        table.records.clear();
    }

    // The visit handed to the steps. A yard has interior 0 and its flag set, which is what makes
    // the statuses speak of the property instead of the interior. The fields are filled by
    // position, so their order here must follow that of the type.
    marrowick::HomeVisit visit(bool yard = false) const {
        return {"Home",
                {marrowick::PropertySource::Home, 100, 300000},
                base(),
                kHome,
                yard ? 0 : kInterior,
                kRoom,
                yard};
    }
    // Runs the start inside a tick and returns its outcome as text: "ok", or "error: " followed by
    // the message. The answer is captured by reference, so it is complete once the tick has run.
    std::string start(EditSession& session, const marrowick::HomeLayout& layout = {}) {
        std::string answer;
        in_tick([&] {
            answer = testing_support::show(
                marrowick::start_new_piece(session, lamp_row(), visit(), home, layout));
        });
        return answer;
    }
    // Returns the refusals logged since the fixture was made, not just those of the latest step. A
    // text repeated among the last four distinct ones is not logged again, so the tests look for a
    // line with Contains and do not count lines.
    std::vector<std::string> refusals() const {
        std::vector<std::string> lines;
        for (const std::string& text : game.host.log_texts()) {
            if (text.starts_with("home: refused ")) lines.push_back(text);
        }
        return lines;
    }
    // The place's one door at the point (a door of no kind that the game's table holds).
    void put_door(const Vector3& at) {
        // The file's row names the place by kHome in eight hex digits, the same place as in
        // visit(), so that the door counts as one of the visited home. The coordinates follow as
        // the last three tab-separated columns.
        game.game->doors.reset(1);
        game.root.write("mods/doors.tsv",
                        fmt::format("# marrowick doors 1\n{:08x}\ta1\tfront\t{}\t{}"
                                    "\t{}\n",
                                    kHome, at.x, at.y, at.z));
        auto loaded = marrowick::load_doors(game.mod_folder, base());
        // A failed assertion leaves this helper and not the test that called it, so a test would
        // run on without its door, though already marked as failed.
        ASSERT_TRUE(loaded) << loaded.error();
    }

    marrowick::HomeWorld home;
};

// ---- 2. A new piece -----------------------------------------------------------------------------

TEST_F(Placements, ANewPieceGoesWhereTheViewAimsWithin8MElse1Point5MAhead) {
    // The lamp's lowest point relative to its origin. With the floor at 0, each case expects the
    // origin at -bottom, which is 0.3.
    const float bottom = -0.3f;
    struct Case {
        const char* what;
        std::optional<marrowick::CameraFit> camera;
        float heading;  // the player's, radians
        std::optional<Vector3> ahead;
        std::string refusal;
    };
    // The order matters: the first case checks that no line about trying 1.5 m ahead is in the
    // log, which holds only while the two cases that log one come after it. In the last case the
    // heading turns anticlockwise from north, so a quarter turn puts 1.5 m ahead at x = -1.5, y =
    // 0.
    const Case cases[] = {
        {"a view 4.7 m ahead", testing_support::camera_looking_north({0, -4, 1.6f}, 1), 0,
         std::nullopt, ""},
        {"a view 50 m ahead", testing_support::camera_looking_north({0, -4, 1.6f}, 0.1), 0,
         Vector3{0, 1.5f, -bottom},
         "home: refused new piece 00000000c0ffee01: the aimed point is 50.2 m away (limit 8 m); "
         "trying 1.5 m ahead"},
        {"no fit, turned west", std::nullopt, std::numbers::pi_v<float> / 2,
         Vector3{-1.5f, 0, -bottom},
         "home: refused new piece 00000000c0ffee01: the view's centre meets no ground; trying "
         "1.5 m ahead"},
    };
    for (const Case& each : cases) {
        EditSession session = marrowick::new_edit_session();
        session.pointer.camera = each.camera;
        world.entities.player().heading = each.heading;
        ASSERT_EQ(start(session), "ok") << each.what;
        ASSERT_TRUE(session.edit && session.held) << each.what;
        const PieceEdit& edit = session.edit->edit;
        ASSERT_TRUE(edit.after);
        EXPECT_EQ(edit.before, std::nullopt);
        EXPECT_FLOAT_EQ(edit.after->at.z, -bottom) << each.what << ": its foot on the floor";
        if (each.ahead) {
            EXPECT_NEAR(edit.after->at.x, each.ahead->x, 1e-5) << each.what;
            EXPECT_NEAR(edit.after->at.y, each.ahead->y, 1e-5) << each.what;
            EXPECT_THAT(refusals(), Contains(each.refusal)) << each.what;
        } else {
            // With no fallback expected, the place is checked by projecting it back: the piece's
            // origin, not its foot, must show at (0.5, 0.62), the aimed point a little below the
            // middle of the screen.
            auto seen = marrowick::project_to_screen(each.camera, edit.after->at).value();
            ASSERT_TRUE(seen);
            EXPECT_NEAR(seen->x, 0.5f, 1e-5) << each.what;
            EXPECT_NEAR(seen->y, 0.62f, 1e-5) << each.what;
            EXPECT_THAT(refusals(), Not(Contains(testing::HasSubstr("trying 1.5 m ahead"))));
        }
        // The piece takes over the player's heading, turned from radians into degrees: pi / 2
        // becomes 90.
        EXPECT_FLOAT_EQ(edit.after->heading_degrees,
                        each.heading * 180 / std::numbers::pi_v<float>);
        // The key of a new piece records the place where it was first put together with the room's
        // point, so both have to agree with the pose at the start.
        EXPECT_EQ(edit.piece.key.position, edit.after->at);
        EXPECT_EQ(edit.piece.key.room_point, kRoom);
        EXPECT_TRUE(session.edit->drag.moved) << "the first pointer move drags at once";
        EXPECT_EQ(session.edit->drag.tag, DragTag::Dragging);
        EXPECT_TRUE(session.held->bottom_known);
        EXPECT_FLOAT_EQ(session.held->bottom, bottom);
    }
}

TEST_F(Placements, TheNewInstanceIdIsOneAboveTheLargestKnownWhileThereIsOne) {
    constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
    // One start: the ids in the layout's rows, the last id the session remembers, and what is
    // expected. The id is not compared when the answer is an error.
    struct Case {
        std::vector<uint64_t> rows;
        uint64_t last;
        std::string answer;
        uint64_t id;
    };
    // The new id is the largest of the rows and the remembered one, plus 1: rows 3 and 12 with 9
    // remembered give 13, rows 7 and 0 with 9 remembered give 10. The largest 64-bit value may
    // still be given out, but nothing can follow it, as adding 1 would wrap round to 0. It blocks
    // a start whether it comes from a row or from the session.
    const Case cases[] = {
        {{7, 0}, 9, "ok", 10},
        {{3, 12}, 9, "ok", 13},
        {{}, 0, "ok", 1},
        {{kMost - 1}, 0, "ok", kMost},
        {{kMost, 2}, 0, "error: No instance ID available", 0},
        {{}, kMost, "error: No instance ID available", 0},
    };
    for (const Case& each : cases) {
        EditSession session = marrowick::new_edit_session();
        session.last_instance_id = each.last;
        marrowick::HomeLayout layout;
        for (uint64_t id : each.rows) {
            layout.rows.emplace_back().key.instance_id = id;
        }
        EXPECT_EQ(start(session, layout), each.answer) << each.last;
        if (each.answer != "ok") {
            // A refused start leaves no edit behind and does not use up an id.
            EXPECT_FALSE(session.edit);
            EXPECT_EQ(session.last_instance_id, each.last);
            continue;
        }
        ASSERT_TRUE(session.edit);
        EXPECT_EQ(session.edit->edit.piece.key.instance_id, each.id);
        EXPECT_EQ(session.last_instance_id, each.id);
    }
}

TEST_F(Placements, ANewPieceNeedsAFloorUnderThePlayer) {
    world.probes.ground = false;
    EditSession session = marrowick::new_edit_session();
    EXPECT_EQ(start(session), "error: Stand on a floor to place furniture");
    EXPECT_FALSE(session.edit);
}

TEST_F(Placements, ASpotOutsideTheInteriorOrAPieceNotYetLoadedEndsTheStep) {
    // Both steps use the same session in one tick, and neither may leave an edit in it.
    EditSession session = marrowick::new_edit_session();
    marrowick::ShelfRow own = lamp_row();
    own.instance_id = 6;  // a piece of the home whose entity is not made yet
    std::string loading;
    std::string outside;
    in_tick([&] {
        loading = testing_support::show(
            marrowick::start_new_piece(session, own, visit(), home, marrowick::HomeLayout{}));
        // The pose at y = 80 is beyond the interior's edge at 60, so the interior found there is 0
        // and the aim is refused.
        outside = testing_support::show(
            marrowick::check_aim(session, lamp_row(), visit(), Pose{{0, 80, 0}, 0}, 1, 0, true));
    });
    EXPECT_EQ(loading, "error: Still loading this piece. Try again.");
    EXPECT_EQ(outside, "error: Look at the floor inside your home");
    EXPECT_FALSE(session.edit);
    EXPECT_THAT(refusals(), Contains("home: refused new piece 00000000c0ffee01 at 0.0 80.0 0.0: in "
                                     "interior 0, not 16401"));
}

// ---- 3. The drag --------------------------------------------------------------------------------

// A box being dragged from where it stands, the camera fitted 4 m south of it at 1 m: on the
// box's line a height z shows at y = 0.5 - 0.125 (z - 1), and the floor 0.5 + 0.5 / (4 + y)
// down the screen.
class Drags : public Placements {
protected:
    // Builds a session in the middle of a drag, with the same pose before and after as for a piece
    // that already stood there. The moved flag is set, so even the smallest pointer move counts.
    // The last pointer is the box's own place on the screen, worked out with the factor for 4 m
    // from the camera, so the box must start at y = 0.
    EditSession dragged(const Vector3& at, bool lift, bool fitted = true) {
        EditSession session = marrowick::new_edit_session();
        if (fitted) session.pointer.camera = testing_support::camera_looking_north({0, -4, 1});
        PieceKey key;
        key.position = at;
        key.model = kBox;
        key.room_point = kRoom;
        const Pose pose{at, 0};
        marrowick::DragState drag;
        drag.tag = DragTag::Dragging;
        drag.lift = lift;
        drag.moved = true;
        drag.last_pointer = {0.5f + 0.125f * at.x, 0.5f - 0.125f * (at.z - 1)};
        session.edit = CurrentEdit{PieceEdit{{key, 0}, pose, pose}, drag};
        return session;
    }
    // Sends one pointer move in a tick of its own. The coordinates are places on the screen as
    // fractions of its size, not distances moved.
    void move(EditSession& session, bool lift, float x, float y, bool yard = false) {
        in_tick([&] {
            auto moved = marrowick::move_held_piece(session, lift, visit(yard), home, x, y);
            ASSERT_TRUE(moved) << moved.error();
        });
    }
    // The pointer's y for a height on the box's line: 1.25 gives 0.46875, and 10 gives -0.625,
    // which is above the top of the screen.
    static float height_at(float z) { return 0.5f - 0.125f * (z - 1); }
    // The pointer's y for a floor point y metres north: 2 gives about 0.583 and 20 about 0.521.
    // Far points crowd towards the horizon at 0.5, and the formula holds only for y above -4, in
    // front of the camera.
    static float floor_at(float y) { return 0.5f + 0.5f / (4 + y); }
};

TEST_F(Drags, ALiftTakesAtMostFiveStepsStopsOnASurfaceAndShowsTheHeight) {
    struct Case {
        const char* what;
        bool ground;
        std::optional<float> table;  // a table top under the box
        std::vector<float> aims;     // the heights the pointer points at, in turn
        float z;
        std::string status;
    };
    // The box starts at height 1 and the status gives the height relative to that start. Five
    // steps of 0.6 m reach 4, shown as 300 cm, though the pointer asks for 10. A downward lift
    // needs some support below and stops on it, so aiming at 0.5 over a top at 0.8 ends at 0.8. A
    // top at 0.995 is so near the start that the box returns to exactly 1. A change of -0.3 cm
    // must read as 0, not -0.
    const Case cases[] = {
        {"far up: five steps of 0.6 m", true, std::nullopt, {10}, 4, "Height  300 cm"},
        {"a little up", true, std::nullopt, {1.25f}, 1.25f, "Height  25 cm"},
        {"down over nothing", false, std::nullopt, {0.9f}, 1, "No support detected"},
        {"down towards a table top", true, 0.8f, {0.9f}, 0.9f, "Height  -10 cm"},
        {"down onto the table top", true, 0.8f, {0.9f, 0.5f}, 0.8f, "On surface"},
        {"down 2 cm into the table top", true, 0.8f, {0.78f}, 0.8f, "On surface"},
        {"down through the table top at once", true, 0.8f, {0.5f}, 0.8f, "On surface"},
        {"up, then down onto a top 5 mm under the start: back to the start",
         true,
         0.995f,
         {1.3f, 0.5f},
         1,
         "On surface"},
        {"down 3 mm: no minus zero", true, std::nullopt, {0.997f}, 0.997f, "Height  0 cm"},
    };
    for (const Case& each : cases) {
        world.probes.ground = each.ground;
        world.probes.patches.clear();
        // The patch is a surface from -1 to 1 in both x and y at the given height, so it lies
        // under the box at the origin.
        if (each.table) world.probes.patches.push_back({-1, -1, 1, 1, *each.table});
        EditSession session = dragged({0, 0, 1}, true);
        // The moves share one session, so the second aim begins from the height that the first one
        // reached.
        for (float aim : each.aims) {
            move(session, true, 0.5f, height_at(aim));
        }
        ASSERT_TRUE(session.edit->edit.after);
        EXPECT_NEAR(session.edit->edit.after->at.z, each.z, 1e-4) << each.what;
        EXPECT_EQ(session.status, each.status) << each.what;
        EXPECT_EQ(session.edit->edit.before->at.z, 1) << each.what << ": the start stays";
    }
}

// The fit shows x at 0.5 + 0.125 x on the box's line: a box at x = 4.4 lies just beyond the
// view's right edge (1.05), in front of the camera all the same.
TEST_F(Drags, APieceJustBeyondTheViewsEdgeIsOffScreen) {
    struct Case {
        float x;
        marrowick::ScreenPoint aimed_pointer;  // the held new piece's last pointer
        float lifted;                          // the height a lift to 1.25 takes it to
    };
    // At x = 1 the piece shows at 0.5 + 0.125 = 0.625 and can be lifted. At x = 4.4 it shows at
    // 0.5 + 0.55 = 1.05, so the pointer falls back to the aimed point (0.5, 0.62) and the lift
    // leaves the height at 1. The aim is still accepted, since the spot is inside the interior.
    for (const Case each : {Case{1, {0.625f, 0.5f}, 1.25f}, Case{4.4f, {0.5f, 0.62f}, 1}}) {
        EditSession held = marrowick::new_edit_session();
        held.pointer.camera = testing_support::camera_looking_north({0, -4, 1});
        std::string answer;
        in_tick([&] {
            answer = testing_support::show(marrowick::check_aim(
                held, lamp_row(), visit(), Pose{{each.x, 0, 1}, 0}, 1, 0, true));
        });
        ASSERT_EQ(answer, "ok") << each.x;
        EXPECT_EQ(held.edit->drag.last_pointer, each.aimed_pointer) << each.x;

        EditSession session = dragged({each.x, 0, 1}, true);
        move(session, true, 0.5f + 0.125f * each.x, height_at(1.25f));
        EXPECT_NEAR(session.edit->edit.after->at.z, each.lifted, 1e-4) << each.x;
    }
}

TEST_F(Drags, ASlideByTheFitFollowsThePointerOnTheFloorButNotPast25M) {
    struct Case {
        const char* what;
        bool yard;
        float pointer_y;
        std::optional<float> y;  // where the box goes; none: it stays
        std::string status;
    };
    // A pointer at 0.4 is above the horizon at 0.5, so its ray rises and meets no floor. The yard
    // cases fail for the same reasons as the indoor ones and differ in the status alone.
    const Case cases[] = {
        {"20 m ahead", false, floor_at(20), 20.0f, ""},
        {"30 m ahead", false, floor_at(30), std::nullopt, "Keep the piece inside this interior"},
        {"30 m ahead in the yard", true, floor_at(30), std::nullopt,
         "Keep the piece on your property"},
        {"above the horizon", false, 0.4f, std::nullopt, "Point at the floor inside your home"},
        {"above the horizon in the yard", true, 0.4f, std::nullopt,
         "Look at the ground on your property"},
    };
    for (const Case& each : cases) {
        EditSession session = dragged({0, 0, 0}, false);
        // A held piece is needed here for its placement_failed flag. The slide sets it when it
        // goes astray, and step_held_piece later refuses to place a piece that carries it.
        session.held = marrowick::HeldNewPiece{};
        move(session, false, 0.5f, each.pointer_y, each.yard);
        ASSERT_TRUE(session.edit->edit.after);
        EXPECT_NEAR(session.edit->edit.after->at.y, each.y.value_or(0), 1e-3) << each.what;
        EXPECT_EQ(session.held->placement_failed, !each.y) << each.what;
        EXPECT_EQ(session.status, each.status) << each.what;
    }
    // Checked after the loop because the indoor and the yard case log the same text, which the log
    // takes once.
    EXPECT_THAT(refusals(), Contains("home: refused a slide past 25 m from its start"));
    EXPECT_THAT(refusals(),
                Contains("home: refused a slide: the pointer's ray meets no ground at the piece's "
                         "height"));
}

TEST_F(Drags, WithoutAFitASlideTakesAtMostFiveStepsOfTheGamesProjection) {
    // The game's camera stands where the fitted one would, so floor_at() still gives the right
    // pointer although the session has no fit.
    world.camera.at = {0, -4, 1};
    EditSession session = dragged({0, 0, 0}, false, false);
    // Calls made before the move must not enter the count below.
    natives().clear_calls();
    move(session, false, 0.5f, floor_at(20));
    ASSERT_TRUE(session.edit->edit.after);
    EXPECT_NEAR(session.edit->edit.after->at.x, 0, 1e-4);
    EXPECT_NEAR(session.edit->edit.after->at.y, 3, 1e-3) << "five steps of 0.6 m";
    // Five steps with three projections each.
    EXPECT_EQ(natives().calls_of(sim::native::kWorldToScreen.hash).size(), 15u);
    EXPECT_EQ(session.status, "");
}

TEST_F(Drags, APressedPieceIgnoresMovesUnderTwoThousandthsUntilALargerOne) {
    EditSession session = dragged({0, 0, 0}, false);
    // This turns the running drag into a mere press, for which small moves are still ignored.
    session.edit->drag.moved = false;
    const marrowick::ScreenPoint from = session.edit->drag.last_pointer;
    // A move of 0.0015 is under the threshold of 0.002, so the box has to stay exactly where it
    // was. The next move goes 0.01 sideways and is taken as a drag.
    move(session, false, from.x + 0.0015f, from.y);
    EXPECT_EQ(session.edit->edit.after->at, (Vector3{0, 0, 0}));
    EXPECT_FALSE(session.edit->drag.moved);
    move(session, false, from.x + 0.01f, floor_at(2));
    EXPECT_TRUE(session.edit->drag.moved);
    EXPECT_NEAR(session.edit->edit.after->at.y, 2, 1e-3);
}

// ---- 4. The placing and its clearances ----------------------------------------------------------

TEST_F(Placements, APlacedPieceKeepsClearOfThePlayerTheDoorsAndTheAddedPieces) {
    constexpr Vector3 kSpot{2, 2, 0};
    struct Case {
        const char* what;
        Vector3 player;
        std::optional<Vector3> door;
        std::optional<std::pair<uint64_t, Vector3>> other;  // another piece's id and place
        std::string refusal;                                // empty: placed
    };
    // Distances are measured flat: a door 1.9 m up still reads 0.60 m away, while at 2.1 m up it
    // no longer counts. The other piece blocks only when its instance id is not 0, so a built
    // piece with id 0 may stand 0.06 away. The refusal rounds places to one decimal, which is why
    // 2.06 appears as 2.1.
    const Case cases[] = {
        {"clear", kPlayer, std::nullopt, std::nullopt, ""},
        {"the player 0.40 m away",
         {2.4f, 2, 1},
         std::nullopt,
         std::nullopt,
         "0.40 m from the player (limit 0.45 m)"},
        {"the player 0.46 m away", {2.46f, 2, 1}, std::nullopt, std::nullopt, ""},
        {"a door 0.60 m away 1.9 m up", kPlayer, Vector3{2.6f, 2, 1.9f}, std::nullopt,
         "0.60 m from the door at 2.6 2.0 1.9 (limit 0.7 m)"},
        {"a door 0.60 m away 2.1 m up", kPlayer, Vector3{2.6f, 2, 2.1f}, std::nullopt, ""},
        {"a door 0.75 m away", kPlayer, Vector3{2.75f, 2, 0}, std::nullopt, ""},
        {"an added piece 0.06 away", kPlayer, std::nullopt,
         std::pair{uint64_t{3}, Vector3{2, 2.06f, 0}},
         "0.06 m from the added piece at 2.0 2.1 0.0 (limit 0.08 m)"},
        {"a built piece 0.06 away", kPlayer, std::nullopt,
         std::pair{uint64_t{0}, Vector3{2, 2.06f, 0}}, ""},
        {"an added piece 0.09 away", kPlayer, std::nullopt,
         std::pair{uint64_t{3}, Vector3{2, 2.09f, 0}}, ""},
    };
    for (const Case& each : cases) {
        world.entities.player().position = in_sim(each.player);
        {
            // A door from the case before would block this one. The braces release the lock before
            // put_door runs, so it is not held while the doors are loaded.
            marrowick::DoorsTable& table = marrowick::doors_table();
            std::unique_lock lock(table.mutex);
            table.records.clear();
        }
        if (each.door) put_door(*each.door);
        // Without this the added piece 0.06 away would still be there in the next case, which
        // expects the spot to be clear.
        home.live_pieces.clear();
        sim::Entity object;
        object.type = sim::kObjectType;
        object.model = kBox;
        object.position = {kSpot.x, kSpot.y, kSpot.z};
        const auto made = world.entities.add(object).handle;
        // The preview and the edit below carry the same key, which ties the entity in the world to
        // the piece being placed.
        PieceKey key{kSpot, 0, 5, kBox, kRoom, 0};
        marrowick::LivePiece preview;
        preview.entity = marrowick::EntityHandle{made.index, made.tag};
        preview.key = key;
        preview.pose = {kSpot, 0};
        home.live_pieces.push_back(preview);
        // The other piece gets no entity: its key and pose are enough for the clearance to count
        // it.
        if (each.other) {
            marrowick::LivePiece other;
            other.key = PieceKey{each.other->second, 0, each.other->first, kLamp, kRoom, 0};
            other.pose = {each.other->second, 0};
            home.live_pieces.push_back(other);
        }
        EditSession session = marrowick::new_edit_session();
        marrowick::DragState drag;
        drag.tag = DragTag::Dragging;
        // There is no pose before the edit, which marks the piece as new.
        session.edit = CurrentEdit{PieceEdit{{key, 0}, std::nullopt, Pose{kSpot, 0}}, drag};
        marrowick::HeldNewPiece held;
        // The lowest point is known and the preview checked, so that the step gets as far as the
        // clearances. An unchecked piece would stop earlier at "Wait for the preview".
        held.bottom_known = true;
        held.row.label = "Box";
        held.row.model = kBox;
        held.checked = true;
        session.held = held;
        std::string answer;
        in_tick([&] {
            answer = testing_support::show(
                marrowick::step_held_piece(session, visit(), home, marrowick::HomeLayout{}));
        });
        // A refused placing is not an error of the step: it answers "ok" either way, and the
        // outcome shows in the session, the status and the log.
        ASSERT_EQ(answer, "ok") << each.what;
        if (each.refusal.empty()) {
            // Placing empties the hand but keeps the edit, no longer dragging, and makes the
            // preview fully opaque. After a refusal the piece stays in hand and its alpha has not
            // been touched.
            EXPECT_FALSE(session.held) << each.what << ": placed";
            EXPECT_EQ(session.edit->drag.tag, DragTag::NotDragging) << each.what;
            EXPECT_EQ(session.status, "") << each.what;
            EXPECT_EQ(world.entities.find(made)->alpha, 255u) << each.what;
        } else {
            EXPECT_TRUE(session.held) << each.what;
            EXPECT_EQ(session.status, "Leave room around people, doors and pieces") << each.what;
            EXPECT_THAT(
                refusals(),
                Contains("home: refused piece 0000000000000b0c at 2.0 2.0 0.0: " + each.refusal))
                << each.what;
            EXPECT_EQ(world.entities.find(made)->alpha, std::nullopt) << each.what;
        }
    }
}

TEST_F(Placements, APieceIsPlacedOnlyInsideOnceItsPreviewWasCheckedAndOverAFloor) {
    struct Case {
        const char* what;
        bool checked;
        bool ground;
        bool failed;  // the last slide went astray
        std::string status;
    };
    // Each case breaks one condition and meets the others, so each status has a single cause. The
    // spot at (2, 2) is about 2.8 m from the player, so no clearance gets in the way.
    const Case cases[] = {
        {"not checked", false, true, false, "Wait for the preview"},
        {"over nothing", true, false, false, "Choose a spot above the floor"},
        {"after a slide astray", true, true, true, "Point inside your home"},
    };
    for (const Case& each : cases) {
        world.probes.ground = each.ground;
        home.live_pieces.clear();
        sim::Entity object;
        object.type = sim::kObjectType;
        object.model = kBox;
        object.position = {2, 2, 0};
        const auto made = world.entities.add(object).handle;
        PieceKey key{{2, 2, 0}, 0, 5, kBox, kRoom, 0};
        marrowick::LivePiece preview;
        preview.entity = marrowick::EntityHandle{made.index, made.tag};
        preview.key = key;
        home.live_pieces.push_back(preview);
        EditSession session = marrowick::new_edit_session();
        marrowick::DragState drag;
        drag.tag = DragTag::Dragging;
        session.edit = CurrentEdit{PieceEdit{{key, 0}, std::nullopt, Pose{{2, 2, 0}, 0}}, drag};
        marrowick::HeldNewPiece held;
        held.bottom_known = true;
        held.row.model = kBox;
        held.checked = each.checked;
        held.placement_failed = each.failed;
        session.held = held;
        in_tick([&] {
            ASSERT_TRUE(
                marrowick::step_held_piece(session, visit(), home, marrowick::HomeLayout{}));
        });
        // The piece stays in hand in each case.
        EXPECT_TRUE(session.held) << each.what;
        EXPECT_EQ(session.status, each.status) << each.what;
    }
    // The box's lowest point is at its origin, so at z = 0 its foot is at 0.00, and the search for
    // a floor goes 4 m down from there.
    EXPECT_THAT(refusals(),
                Contains("home: refused piece 0000000000000b0c at 2.0 2.0 0.0: nothing within 4 m "
                         "under its foot at 0.00"));
}

}  // namespace
