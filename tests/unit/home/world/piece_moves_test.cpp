// The moves of the current home's pieces against the double's interiors, entities, model hides
// and creation tasks: a piece of the interior's own list is hidden and shown by a copy that a
// creation makes (the test stands in for the home tick, which takes the copy); a set object is
// moved itself and sunk when taken away; an added piece needs its design; and the replay of a
// home's saved edits confirms what the world shows and logs its counts when they change.
//
// Sections:
//   1. The world of a home
//   2. Copies of built pieces
//   3. Set objects, variants and added pieces
//   4. Refusals
//   5. Replaying saved edits

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>

#include "built/model_hides.hpp"
#include "game/code_writer.hpp"
#include "game/game_build.hpp"
#include "home/browser/design_catalogue.hpp"
#include "home/world/piece_moves.hpp"
#include "making/creation_tasks.hpp"
#include "props/furnishings.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::KeyedPiece;
using marrowick::LayoutRow;
using marrowick::MoveOutcome;
using marrowick::PieceKey;
using marrowick::Pose;
using marrowick::Vector3;
using testing::ElementsAre;
using testing::IsEmpty;

// ---- 1. The world of a home -------------------------------------------------------------------

constexpr uint64_t kSofa = 0x50FA;
// Shorter than a full 64-bit model, so casting it to the 32-bit shape key loses nothing.
constexpr uint64_t kCup = 0xC0FFEE01;
constexpr uint64_t kChair = 0xC4A1;
constexpr uint64_t kVase = 0xA5E;  // a design of the catalogue
constexpr Vector3 kAnchor{100, 100, 10};
constexpr uint32_t kSet = 0x5E7A;
// Appears in the replay's log lines as 1a2b0001.
constexpr uint32_t kHome = 0x1a2b0001;

// Any outcome but Done reads as "waiting", and a refusal gives its text, so tests compare a single
// string for all three.
std::string show(const marrowick::Result<MoveOutcome>& moved) {
    if (!moved) return "error: " + moved.error();
    return *moved == MoveOutcome::Done ? "done" : "waiting";
}

// Holds a home and the double's world, and plays the home tick by hand. The usual order is to add
// an interior, scan it, take the key of a piece, and move it. If the answer is "waiting",
// take_copy must run before the same move is repeated, since the pending creation is handed over
// there and nowhere else.
class PieceMoves : public testing_support::MakingTest {
protected:
    PieceMoves() {
        // The table is shared with other tests, so its map is replaced as a whole under its lock.
        marrowick::FurnishingsTable& table = marrowick::furnishings_table();
        std::unique_lock lock(table.lock);
        table.map = {
            {kSofa, {"sofa", marrowick::FurnitureKind{"Sofa", false}, false, true}},
            {kCup, {"cup", marrowick::FurnitureKind{"Cup", true}, true, false}},
            {kChair, {"chair", marrowick::FurnitureKind{"Chair", false}, false, true}},
        };
        world.models.shapes[static_cast<uint32_t>(kSofa)] = {{-1, -0.5f, 0}, {1, 0.5f, 0.8f}};
        world.models.shapes[static_cast<uint32_t>(kCup)] = {{-0.1f, -0.1f, 0}, {0.1f, 0.1f, 0.2f}};
        world.models.shapes[static_cast<uint32_t>(kChair)] = {{-0.3f, -0.3f, 0}, {0.3f, 0.3f, 1}};
        // The catalogue is read from a file, so one is written to a temporary folder first. A
        // model that is not listed, such as 0xBAD, has no design.
        designs.write("designs.tsv", "# marrowick designs 1\n0000000000000a5e\tVase\n");
        marrowick::load_designs(designs.path());
    }

    // The identity quaternion gives the piece no turn; the tag becomes its code.
    static sim::PoolEntity own(uint64_t model, sim::Vector3 at, uint32_t tag = 0x7A6) {
        return {{0, 0, 0, 1}, model, at, 0, tag};
    }
    // An interior with the pieces of its own list and one active set, and its zone.
    uint32_t add_interior(std::vector<sim::PoolEntity> entities) {
        sim::PoolInterior interior;
        interior.entities = std::move(entities);
        interior.active = {kSet};
        interior.defined = {{kSet, 0}};
        const uint32_t id = game.game->interiors.add(interior);
        // The zone ties a box of the world to the interior's id, and the room below covers the
        // same box. An object standing inside thus has a room and can be confirmed as drawn; one
        // sunk to z -50 lies under the floor of both at -10.
        world.interiors.push_back({{-50, -50, -10}, {50, 50, 20}, id});
        world.entities.rooms.push_back({{-50, -50, -10}, {50, 50, 20}, 4});
        return id;
    }
    // Registers the object with the world and with the set, as the scan reaches members through
    // the set's list. The heading is in radians.
    EntityHandle add_member(uint32_t interior, uint64_t model, sim::Vector3 at) {
        sim::Entity entity;
        entity.type = sim::kObjectType;
        entity.model = model;
        entity.position = at;
        entity.heading = 0.5f;
        const auto handle = world.entities.add(entity).handle;
        world.entity_sets[{interior, kSet}].push_back({handle.index, handle.tag});
        return {handle.index, handle.tag};
    }
    // An ASSERT inside the lambda leaves just the lambda. A scan that failed is reported, and a
    // later piece() would then throw from at() on an empty list.
    void scan(uint32_t interior) {
        in_tick([&] {
            ASSERT_TRUE(marrowick::scan_home_pieces(home, base(), interior, kAnchor, std::nullopt));
        });
    }
    // Returns a copy of key and code, so tests can go on using it after live_pieces has changed or
    // lost the entry.
    KeyedPiece piece(size_t index) const {
        return {home.live_pieces.at(index).key, home.live_pieces.at(index).code};
    }
    // Makes a single attempt in one tick. An empty target means that the piece is to be taken
    // away.
    std::string move(const KeyedPiece& keyed, std::optional<Pose> target) {
        std::string answer;
        in_tick([&] { answer = show(marrowick::move_piece(home, base(), keyed, target)); });
        return answer;
    }
    // What the home tick does with the finished copy of the pending piece.
    void take_copy() {
        // Gives the creation enough frames to finish; the copy can be taken only after that.
        frames(6);
        in_tick([&] {
            auto made = marrowick::take_home_creation();
            ASSERT_TRUE(made) << "the copy was made";
            ASSERT_TRUE(home.pending_creation);
            // Copied, not referenced: the key is still needed in the loops below, and resetting
            // the pending piece at the end would destroy the original.
            const PieceKey key = home.pending_creation->key;
            for (auto& live : home.live_pieces) {
                if (marrowick::matches_piece_key(live.key, key)) live.entity = made;
            }
            for (auto& changed : home.changed_pieces) {
                if (!marrowick::matches_piece_key(changed.piece.key, key)) continue;
                changed.piece.entity = made;
                // The copy is made at the key's place, so the record says that it stands there.
                // Until now the target was empty, and the next move starts from this place.
                changed.target = Pose{key.position, key.heading_degrees};
            }
            // Cleared last, since the pending piece is what says whose copy has arrived.
            home.pending_creation.reset();
        });
    }
    sim::Entity& entity(const std::optional<EntityHandle>& handle) {
        sim::Entity* found = world.entities.find(handle.value());
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Counts from the start of the test, so the tests compare growing totals: a total that stays
    // equal means that the last move left the heading alone.
    size_t heading_calls() const {
        return game.game->natives.calls_of(sim::native::kEntitySetHeading.hash).size();
    }

    testing_support::TempDir designs;
    marrowick::HomeWorld home;
};

// ---- 2. Copies of built pieces ------------------------------------------------------------------

TEST_F(PieceMoves, ACopiedPieceWaitsForItsCopyThenMovesAndItsOwnPlacementRevertsIt) {
    // One piece goes through its whole life here: hidden and waiting, copied, moved twice, and put
    // back as the game built it.
    const uint32_t interior = add_interior({own(kSofa, {1, 1, 0})});
    scan(interior);
    const KeyedPiece sofa = piece(0);
    const Pose elsewhere{{3, 2, 0}, 90};

    // The first move hides the game's sofa and asks for a copy; the second only waits.
    EXPECT_EQ(move(sofa, elsewhere), "waiting");
    // The piece is already pending, so repeating the move must add neither a second record, a
    // second hide nor a second creation.
    EXPECT_EQ(move(sofa, elsewhere), "waiting");
    ASSERT_EQ(home.changed_pieces.size(), 1u);
    EXPECT_TRUE(home.changed_pieces[0].model_hidden);
    // The model is hidden and no copy stands yet, so for now the record describes a piece that is
    // nowhere.
    EXPECT_EQ(home.changed_pieces[0].target, std::nullopt);
    EXPECT_EQ(home.pending_creation, sofa);
    EXPECT_EQ(marrowick::copy_model_hides().size(), 1u);
    take_copy();
    EXPECT_EQ(world.creations.requests.size(), 1u) << "one creation for two calls";

    EXPECT_EQ(move(sofa, elsewhere), "done");
    // Kept as a reference to the end, because the deleted mark has to be read after the live piece
    // has let go of its handle.
    sim::Entity& copy = entity(home.live_pieces[0].entity);
    EXPECT_EQ(copy.position, (sim::Vector3{3, 2, 0}));
    EXPECT_NEAR(copy.heading, 90 * marrowick::kDegreesToRadians, 1e-5);
    EXPECT_EQ(home.live_pieces[0].pose, elsewhere);
    EXPECT_EQ(home.changed_pieces[0].target, elsewhere);

    // A position one bit off the key's is an ordinary move.
    Pose almost{sofa.key.position, sofa.key.heading_degrees};
    // The next float above 1, about 1.0000001. Going back to the game's own sofa thus needs an
    // exact match, although placements are otherwise compared with a tolerance of 0.035; a nearby
    // target keeps the copy.
    almost.at.x = std::nextafter(almost.at.x, 2.0f);
    EXPECT_EQ(move(sofa, almost), "done");
    EXPECT_EQ(copy.position.x, almost.at.x);
    EXPECT_FALSE(copy.deleted);
    EXPECT_EQ(home.changed_pieces.size(), 1u);
    EXPECT_EQ(marrowick::copy_model_hides().size(), 1u);

    // Exactly the key's placement: back as the game built it.
    EXPECT_EQ(move(sofa, Pose{sofa.key.position, sofa.key.heading_degrees}), "done");
    EXPECT_TRUE(copy.deleted);
    EXPECT_THAT(marrowick::copy_model_hides(), IsEmpty());
    EXPECT_THAT(home.changed_pieces, IsEmpty());
    EXPECT_EQ(home.live_pieces[0].entity, std::nullopt);
    EXPECT_EQ(home.live_pieces[0].pose, (Pose{sofa.key.position, sofa.key.heading_degrees}));
}

TEST_F(PieceMoves, ACreationThatDoesNotStartTakesBackTheRecordAndTheHide) {
    const uint32_t interior = add_interior({own(kSofa, {1, 1, 0})});
    scan(interior);
    // Another mod changed PLAYER_PED_ID's handler and its inner call: no creation starts.
    sim::CodeWriter(*game.image, sim::creation::kPlayerPedHandler + 23).bytes({0x48, 0x8B, 0xCF});
    // A stub that jumps straight on to the real routine. Calls through it behave the same, but the
    // inner call now leads to another address, and that is what is noticed.
    const uint64_t other = game.image->alloc_stub(16);
    sim::CodeWriter(*game.image, other)
        .jmp_abs(game.image->address(sim::creation::kPlayerPedRoutine));
    sim::CodeWriter(*game.image, sim::creation::kPlayerPedInnerCall).call_rel32(other);
    creation().set_scripts({});

    // The record and the hide are in place before the creation is tried, so a failure has to undo
    // both. Otherwise the sofa would stay invisible with no copy to come.
    EXPECT_EQ(move(piece(0), Pose{{3, 2, 0}, 0}),
              "error: Another mod or trainer changed PLAYER_PED_ID");
    EXPECT_THAT(home.changed_pieces, IsEmpty());
    EXPECT_THAT(marrowick::copy_model_hides(), IsEmpty());
    EXPECT_TRUE(world.model_hides.is_drawn(kSofa, {1, 1, 0})) << "the game's sofa is drawn again";
    EXPECT_EQ(home.pending_creation, std::nullopt);
}

// ---- 3. Set objects, variants and added pieces --------------------------------------------------

TEST_F(PieceMoves, ASetObjectIsMovedItselfAndSunkOutOfSightWhenTakenAway) {
    // The interior's own list is empty, so the chair from the set is piece 0. No creation is
    // needed, and each move is done at once.
    const uint32_t interior = add_interior({});
    const EntityHandle chair_entity = add_member(interior, kChair, {6, 6, 0});
    scan(interior);
    const KeyedPiece chair = piece(0);
    // Read from the live piece instead of worked out from 0.5 radians, so the moves below pass
    // exactly the same float and a repeated heading is recognised.
    const float heading = home.live_pieces[0].pose.heading_degrees;
    sim::Entity& chair_object = entity(chair_entity);

    // The same heading is set at the first move, while the record stands at the key's place...
    EXPECT_EQ(move(chair, Pose{{7, 6, 0}, heading}), "done");
    EXPECT_EQ(chair_object.position, (sim::Vector3{7, 6, 0}));
    EXPECT_EQ(heading_calls(), 1u);
    // ...not at the next, and a new heading is.
    EXPECT_EQ(move(chair, Pose{{8, 6, 0}, heading}), "done");
    EXPECT_EQ(heading_calls(), 1u);
    // The position stays the same and the heading changes by 10, so the second call can come from
    // the heading alone.
    EXPECT_EQ(move(chair, Pose{{8, 6, 0}, heading + 10}), "done");
    EXPECT_EQ(heading_calls(), 2u);
    EXPECT_EQ(home.live_pieces[0].pose, (Pose{{8, 6, 0}, heading + 10}));

    EXPECT_EQ(move(chair, std::nullopt), "done");
    // The x is 6 from the key and not 8 from the last move: 0 - 50 gives -50 below the place where
    // the game put it.
    EXPECT_EQ(chair_object.position, (sim::Vector3{6, 6, -50})) << "50 below its key's place";
    EXPECT_FALSE(chair_object.visible);
    EXPECT_FALSE(chair_object.deleted) << "the game's own object";
    // The record stays, with an empty target, and remembers that the chair was taken away. It goes
    // only when the chair is put back.
    ASSERT_EQ(home.changed_pieces.size(), 1u);
    EXPECT_EQ(home.changed_pieces[0].target, std::nullopt);
    in_tick([&] {
        EXPECT_EQ(testing_support::show(
                      marrowick::is_piece_edit_confirmed(home, chair.key, std::nullopt)),
                  "true");
    });

    // The same object is raised and shown again. With the chair back at its key's exact place,
    // nothing about it is changed any more, so the record is dropped.
    EXPECT_EQ(move(chair, Pose{chair.key.position, chair.key.heading_degrees}), "done");
    EXPECT_EQ(chair_object.position, (sim::Vector3{6, 6, 0}));
    EXPECT_TRUE(chair_object.visible);
    EXPECT_THAT(home.changed_pieces, IsEmpty());
}

TEST_F(PieceMoves, AVariantLeaderIsOnlyTakenAwayOrPutBack) {
    // Two small boxed cups 0.3 apart, so the scan joins them into one variant group and lists its
    // leader alone.
    const uint32_t interior = add_interior({own(kCup, {1, 1, 0.9f}), own(kCup, {1, 1, 1.2f})});
    scan(interior);
    ASSERT_EQ(home.variant_groups.size(), 1u);
    const KeyedPiece cup = piece(0);

    // A move to another place would need a copy of a piece that the game shows in several
    // variants, so it is refused, and before any record is made.
    EXPECT_EQ(move(cup, Pose{{2, 2, 1}, 0}), "error: Furniture changed");
    EXPECT_THAT(home.changed_pieces, IsEmpty());
    // Done at once: taking a built piece away needs a hide but no copy, so nothing has to be
    // created.
    EXPECT_EQ(move(cup, std::nullopt), "done");
    const auto hides = marrowick::copy_model_hides();
    // One hide covers the whole group: the leader as its main entry and the second cup under
    // further. Putting the leader back therefore frees both.
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(hides[0].further.size(), 1u) << "the other variant is hidden with it";
    EXPECT_EQ(move(cup, Pose{cup.key.position, cup.key.heading_degrees}), "done");
    EXPECT_THAT(marrowick::copy_model_hides(), IsEmpty());
    EXPECT_THAT(home.changed_pieces, IsEmpty());
}

TEST_F(PieceMoves, AnAddedPieceIsMadeFromItsDesignAndGoesWhenTakenAway) {
    add_interior({});
    // The id 7 makes this an added piece. No scan has run and home is empty, so the move itself
    // must create the live piece, with its kind from the catalogue.
    const KeyedPiece vase{{{2, 2, 0}, 0, 7, kVase, kAnchor, 0}, 0};
    EXPECT_EQ(move(vase, Pose{{2, 2, 0}, 0}), "waiting");
    ASSERT_EQ(home.live_pieces.size(), 1u);
    EXPECT_EQ(home.live_pieces[0].kind.name, "Vase");
    ASSERT_EQ(home.changed_pieces.size(), 1u);
    EXPECT_FALSE(home.changed_pieces[0].model_hidden) << "nothing of the game's to hide";
    take_copy();
    EXPECT_EQ(move(vase, Pose{{2, 3, 0}, 0}), "done");
    // The handle is copied because taking the piece away erases its live entry, and the deleted
    // mark is checked after that.
    const std::optional<EntityHandle> made = home.live_pieces[0].entity;
    EXPECT_EQ(entity(made).position, (sim::Vector3{2, 3, 0}));

    EXPECT_EQ(move(vase, std::nullopt), "done");
    EXPECT_TRUE(entity(made).deleted);
    // Neither a live piece nor a record remains, unlike the set object, whose record outlasts its
    // removal: the game holds nothing here that would have to be put back.
    EXPECT_THAT(home.live_pieces, IsEmpty());
    EXPECT_THAT(home.changed_pieces, IsEmpty());
}

// ---- 4. Refusals --------------------------------------------------------------------------------

class Refusals;

// One way to be refused. set_up may change the home or the world first, and returns the piece that
// the test then tries to move.
struct RefusalCase {
    const char* name;
    // Given the sofa of the interior's own list and the set object: the piece to move.
    std::function<KeyedPiece(Refusals&, const KeyedPiece& sofa, const KeyedPiece& chair)> set_up;
    const char* answer;
};

// GoogleTest finds this by the argument's type and prints the case's name on failure in place of
// its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

// The cases are plain lambdas outside the class and cannot reach the protected home, so these two
// public methods open what they need.
class Refusals : public PieceMoves, public testing::WithParamInterface<RefusalCase> {
public:
    marrowick::HomeWorld& home_world() { return home; }
    void hide_there(const Vector3& at) {
        in_tick([&] { ASSERT_TRUE(marrowick::hide_model_at(kSofa, at)); });
    }
};

const RefusalCase kRefusalCases[] = {
    {"ABlockedPiece",
     [](Refusals& test, const KeyedPiece& sofa, const KeyedPiece&) {
         // Key and code are those of a live piece, so the blocked list alone causes the refusal.
         test.home_world().blocked_pieces.push_back(sofa);
         return sofa;
     },
     "error: Restart before moving this piece"},
    {"AHideOfTheModelAtItsSpot",
     [](Refusals& test, const KeyedPiece& sofa, const KeyedPiece&) {
         // The hide is made without any record in home, so it cannot be the sofa's own and is
         // taken for that of another piece.
         test.hide_there(sofa.key.position);
         return sofa;
     },
     "error: Another piece is too close"},
    {"ASetObjectWithoutItsEntity",
     [](Refusals& test, const KeyedPiece&, const KeyedPiece& chair) {
         // The chair is at 1 because the interior's own list is scanned before the set. Its piece
         // stays in the list and just loses its object.
         test.home_world().live_pieces[1].entity.reset();
         return chair;
     },
     "error: Furniture unloaded"},
    {"AKeyOfNoPiece",
     [](Refusals&, const KeyedPiece& sofa, const KeyedPiece&) {
         KeyedPiece gone = sofa;
         // A shift of 0.05 is past the tolerance of about 0.04 for keys, so no live piece matches
         // any more.
         gone.key.position.x += 0.05f;
         return gone;
     },
     "error: Furniture changed"},
    {"AnAddedPieceWithoutItsDesign",
     [](Refusals&, const KeyedPiece&, const KeyedPiece&) {
         // The id 8 makes it an added piece, and 0xBAD is not in the designs file, so there is
         // nothing to make it from.
         return KeyedPiece{{{2, 2, 0}, 0, 8, 0xBAD, kAnchor, 0}, 0};
     },
     "error: This design is unavailable"},
};

TEST_P(Refusals, RefuseWithTheirTextAndChangeNothing) {
    const uint32_t interior = add_interior({own(kSofa, {1, 1, 0})});
    add_member(interior, kChair, {6, 6, 0});
    scan(interior);
    ASSERT_EQ(home.live_pieces.size(), 2u);
    // The set-up runs before the hides are counted, since one case adds a hide of its own. The
    // count then measures what the refused move does and nothing before it.
    const KeyedPiece moved = GetParam().set_up(*this, piece(0), piece(1));
    const size_t hides = marrowick::copy_model_hides().size();
    EXPECT_EQ(move(moved, Pose{{3, 3, 0}, 0}), GetParam().answer);
    EXPECT_THAT(home.changed_pieces, IsEmpty());
    EXPECT_EQ(marrowick::copy_model_hides().size(), hides);
    EXPECT_EQ(home.pending_creation, std::nullopt);
    // Matters most for the added piece: a refused one must not leave behind the live entry that a
    // successful first move creates.
    EXPECT_EQ(home.live_pieces.size(), 2u);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(PieceMoves, Refusals, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 5. Replaying saved edits -------------------------------------------------------------------

TEST_F(PieceMoves, AReplayMovesWhatIsNotShownAndLogsItsCountsWhenTheyChange) {
    const uint32_t interior = add_interior({own(kSofa, {1, 1, 0})});
    add_member(interior, kChair, {6, 6, 0});
    scan(interior);
    const PieceKey sofa = home.live_pieces[0].key;
    const PieceKey chair = home.live_pieces[1].key;
    marrowick::HomeLayout layout;
    layout.key = kHome;
    // Three of the four rows count for this interior: the chair's removal, the sofa's move and the
    // added piece. The second row has the room point {1, 2, 3} of another place. The added piece
    // counts in the total although it cannot be confirmed, so the best result is 2/3.
    layout.rows = {
        LayoutRow{chair, home.live_pieces[1].code, std::nullopt},
        LayoutRow{{{9, 9, 0}, 0, 0, kSofa, {1, 2, 3}, marrowick::kOwnListTag}, 0, std::nullopt},
        LayoutRow{sofa, home.live_pieces[0].code, Pose{{3, 2, 0}, 90}},
        // An added piece whose design is gone is not replayed.
        LayoutRow{{{4, 4, 0}, 0, 8, 0xBAD, kAnchor, 0}, 0, Pose{{4, 4, 0}, 0}},
    };
    auto replay = [&] {
        in_tick([&] { EXPECT_TRUE(marrowick::replay_home_edits(home, base(), interior, layout)); });
    };
    // Keeps just the log lines about replays, as moves and creations may write others.
    auto replay_lines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.find("replay") != std::string::npos) lines.push_back(line);
        }
        return lines;
    };

    // The chair is sunk, the sofa hidden; its copy is asked for, so the replay waits.
    replay();
    EXPECT_EQ(entity(home.live_pieces[1].entity).position.z, -50);
    EXPECT_TRUE(home.pending_creation);
    EXPECT_THAT(replay_lines(), IsEmpty()) << "a replay that waits logs nothing";
    // Puts the copy at the key's place, not yet at the saved one, so the next replay still has a
    // move to make.
    take_copy();
    // The first of these moves the copy to {3, 2, 0} and finds the chair alone confirmed, 1/3. The
    // second finds the sofa in place as well, 2/3. The third finds the same count and stays
    // silent.
    replay();
    replay();
    replay();
    EXPECT_THAT(replay_lines(),
                ElementsAre("home: 1a2b0001 replay confirmed 1/3 edits in this interior",
                            "home: 1a2b0001 replay confirmed 2/3 edits in this interior"))
        << "the sofa's copy is placed, then confirmed; an unchanged count logs nothing";
    // Four replays in all, and the sofa's copy was asked for once.
    EXPECT_EQ(world.creations.requests.size(), 1u);
    EXPECT_EQ(home.live_pieces.size(), 2u) << "no live piece for the vanished design";

    // An interior with no row for it logs nothing and counts nothing.
    marrowick::HomeLayout other;
    other.key = kHome;
    // The same home, but just the row whose room point is elsewhere, so no edit applies to this
    // interior.
    other.rows = {layout.rows[1]};
    in_tick([&] { EXPECT_TRUE(marrowick::replay_home_edits(home, base(), interior, other)); });
    EXPECT_EQ(replay_lines().size(), 2u);
    // The total is brought down to 0 although nothing is logged, so the numbers of the previous
    // layout do not linger.
    EXPECT_EQ(home.replay_total, 0u);
}

}  // namespace
