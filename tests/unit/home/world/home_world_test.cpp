// The live pieces of the current home: the key's matching rule, the placement and size rules,
// and scans of the double's interiors: the variant groups of stacked twins and the groups that
// are refused, the refrigerator of one home, the set members and their twins, the layout's
// filter, and the confirmation of saved edits.
//
// Sections:
//   1. Keys, placements and sizes
//   2. Scans
//   3. Saved edits

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "built/model_hides.hpp"
#include "home/world/home_world.hpp"
#include "props/furnishings.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::HomeWorld;
using marrowick::LivePiece;
using marrowick::PieceKey;
using marrowick::Pose;
using marrowick::Vector3;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::show;

// ---- 1. Keys, placements and sizes --------------------------------------------------------------

TEST(PieceKeys, TheMatchingRule) {
    // The fields run position, heading, instance id, model, room point, tag. Instance id 0 marks a
    // built piece, one matched by its place, model, room point and tag.
    const PieceKey key{{1, 2, 3}, 90, 0, 0xA1, {5, 5, 5}, marrowick::kOwnListTag};
    // A NaN compares unequal even with itself, so this key must fail against its own copy; a rule
    // that passed on "not farther than" by a negated test would let it through.
    PieceKey nan_key = key;
    nan_key.room_point.y = NAN;
    struct Case {
        const char* what;
        PieceKey record;
        bool matches;
    };
    // Copies the base key and applies a single change, so that a case which fails points at one
    // field of the rule.
    auto with = [&](auto change) {
        PieceKey changed = key;
        change(changed);
        return changed;
    };
    // The position may drift by a distance whose limit lies between 0.039 and 0.041, and the
    // heading is not compared. The room point has no such slack: 5.001 against 5 is already
    // another room.
    const Case cases[] = {
        {"itself", key, true},
        {"another heading", with([](PieceKey& k) { k.heading_degrees = 0; }), true},
        {"0.039 away", with([](PieceKey& k) { k.position.x += 0.039f; }), true},
        {"0.041 away", with([](PieceKey& k) { k.position.x += 0.041f; }), false},
        {"another tag", with([](PieceKey& k) { k.tag = 0xBEEF; }), false},
        {"another model", with([](PieceKey& k) { k.model = 0xA2; }), false},
        {"another room point", with([](PieceKey& k) { k.room_point.z = 5.001f; }), false},
        {"an instance id", with([](PieceKey& k) { k.instance_id = 7; }), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marrowick::matches_piece_key(c.record, key), c.matches) << c.what;
    EXPECT_FALSE(marrowick::matches_piece_key(nan_key, nan_key)) << "a NaN matches nothing";

    // Added pieces match by their ids alone.
    PieceKey added = with([](PieceKey& k) { k.instance_id = 7; });
    // Position and model are far off here while the id stays 7, so a match can come from the id
    // alone. Changing the id to 8 then breaks it with nothing else touched.
    PieceKey elsewhere = added;
    elsewhere.position = {50, 50, 50};
    elsewhere.model = 0xFF;
    EXPECT_TRUE(marrowick::matches_piece_key(elsewhere, added));
    elsewhere.instance_id = 8;
    EXPECT_FALSE(marrowick::matches_piece_key(elsewhere, added));

    HomeWorld world;
    // The world holds just this one piece, so a lookup by the very key it was stored under has to
    // come back empty because of the NaN, not because the piece is missing.
    world.live_pieces.push_back(LivePiece{{}, {}, {"Cup", true}, nan_key, 0, {}});
    EXPECT_EQ(marrowick::find_live_piece(world, nan_key), std::nullopt);
    EXPECT_EQ(marrowick::count_piece_variants(world, key), 1u) << "a key in no group";
}

TEST(PiecePlacements, PositionsAndHeadingsAcrossZero) {
    struct Case {
        Pose a;
        Pose b;
        bool same;
    };
    // Both limits exclude their end: a turn of 1 degree and a shift of 0.035 are already different
    // places. The shift is the straight distance, as 0.02 on all three axes gives 0.0346 and
    // passes. Headings are compared around the circle: 719.8 is 0.2 short of two turns and -0.5 is
    // 0.5 short of none, so they differ by 0.3.
    const Case cases[] = {
        {{{0, 0, 0}, 359.5f}, {{0, 0, 0}, 0.3f}, true},  // 0.8 across 0
        {{{0, 0, 0}, 10}, {{0, 0, 0}, 11.0f}, false},    // exactly 1
        {{{0, 0, 0}, 10}, {{0, 0, 0}, 10.99f}, true},
        {{{0, 0, 0}, -0.5f}, {{0, 0, 0}, 719.8f}, true},  // whole turns count for nothing
        {{{0, 0, 0}, 0}, {{0.034f, 0, 0}, 0}, true},
        {{{0, 0, 0}, 0}, {{0.02f, 0.02f, 0.02f}, 0}, true},
        {{{0, 0, 0}, 0}, {{0.035f, 0, 0}, 0}, false},
        {{{0, 0, 0}, NAN}, {{0, 0, 0}, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::is_same_placement(c.a, c.b), c.same)
            << c.a.heading_degrees << " " << c.b.at.x;
    }
}

TEST(StandInSizes, TheKindsThatACopyMayShow) {
    struct Case {
        Vector3 half;
        const char* kind;
        bool small;
        bool fits;
    };
    // These are half sizes, so 1.25 stands for a box 2.5 across. Cabinet and Shelving may reach
    // 1.6 along one horizontal axis, whichever it is, if the other stays within 0.5 and the height
    // within 1.25. A small piece stops at 0.5 on each axis. Sofa is refused for its kind, since
    // Box and Case pass with the same box.
    const Case cases[] = {
        {{1.25f, 1.25f, 1.25f}, "Table", false, true},
        {{1.26f, 0.5f, 0.5f}, "Table", false, false},
        {{1.6f, 0.5f, 1.25f}, "Cabinet", false, true},
        {{0.5f, 1.6f, 1.25f}, "Shelving", false, true},
        {{1.6f, 0.51f, 1.25f}, "Cabinet", false, false},
        {{1.61f, 0.5f, 1.0f}, "Shelving", false, false},
        {{1.5f, 0.5f, 1.26f}, "Cabinet", false, false},
        {{1.5f, 0.4f, 1.0f}, "Table", false, false},
        {{0.5f, 0.5f, 0.5f}, "Cup", true, true},
        {{0.5f, 0.5f, 0.51f}, "Cup", true, false},
        {{0.5f, 0.5f, 0.5f}, "Sofa", false, false},
        {{0.5f, 0.5f, 0.5f}, "Box", false, true},
        {{0.5f, 0.5f, 0.5f}, "Case", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::fits_stand_in_size({{}, c.half}, c.kind, c.small), c.fits)
            << c.kind << " " << c.half.x << " " << c.half.y << " " << c.half.z;
    }
}

// ---- 2. Scans -----------------------------------------------------------------------------------

constexpr uint64_t kCup = 0x5EED0000C0FFEE01;  // small, with a small box at its origin
// No shape is registered for this model in the fixture, which is what leaves it without a box.
constexpr uint64_t kBowl = 0xB0B1;             // small, without a box
constexpr uint64_t kSofa = 0x50FA;
constexpr uint64_t kChair = 0xC4A1;     // for the entity sets
constexpr uint64_t kStatue = 0x57A7;    // a static set member of a large box
constexpr uint64_t kFigurine = 0x57A8;  // one of a box that a copy may show
constexpr uint64_t kFridge = 0xa70d57cbc99e2931;
constexpr Vector3 kAnchor{100, 100, 10};
// The anchor that decides the kind of kFridge: the same interior scanned with kAnchor yields no
// piece for that model.
constexpr Vector3 kFridgeHome{-2353.32f, -5531.1f, 7.0f};
// Names the one entity set used here. It has to be among an interior's active sets for the members
// to count in these tests, and it becomes the tag of their keys in place of kOwnListTag.
constexpr uint32_t kSet = 0x5E7A;

// Builds an interior from its own list of entities and from members of one entity set, scans it
// into home, and reads the result back as short strings. Tests fill the double first and scan
// afterwards, since a scan reads the world as it stands at that moment; home lives through a test,
// so a second scan meets what the first one left.
class HomeScan : public testing_support::WorldTest {
protected:
    HomeScan() {
        // The table is reached by reference and outlives the fixture, so its whole map is replaced
        // under its lock and no models of an earlier test remain. kFridge is left out on purpose
        // of the map: its kind must come from the home's anchor.
        marrowick::FurnishingsTable& table = marrowick::furnishings_table();
        std::unique_lock lock(table.lock);
        table.map = {
            {kCup, {"cup", marrowick::FurnitureKind{"Cup", true}, true, false}},
            {kBowl, {"bowl", marrowick::FurnitureKind{"Bowl", true}, true, false}},
            {kSofa, {"sofa", marrowick::FurnitureKind{"Sofa", false}, false, true}},
            {kChair, {"chair", marrowick::FurnitureKind{"Chair", false}, false, true}},
            {kStatue, {"statue", marrowick::FurnitureKind{"Sculpture", false}, false, true}},
            {kFigurine, {"figurine", marrowick::FurnitureKind{"Sculpture", false}, false, true}},
        };
        // Shapes are keyed by the low 32 bits of the model, so the cup 0x5EED0000C0FFEE01 is found
        // under 0xC0FFEE01. The two corners give it half sizes of 0.1, well within the limit for
        // small pieces.
        world.models.shapes[static_cast<uint32_t>(kCup)] = {{-0.1f, -0.1f, 0}, {0.1f, 0.1f, 0.2f}};
        world.models.shapes[static_cast<uint32_t>(kSofa)] = {{-1, -0.5f, 0}, {1, 0.5f, 0.8f}};
        world.models.shapes[static_cast<uint32_t>(kChair)] = {{-0.3f, -0.3f, 0}, {0.3f, 0.3f, 1}};
        // Half sizes of 2, 2 and 1.5 are beyond what a copy may show, while the figurine's 1, 1
        // and 1.25 just reach the limit of 1.25.
        world.models.shapes[static_cast<uint32_t>(kStatue)] = {{-2, -2, 0}, {2, 2, 3}};
        world.models.shapes[static_cast<uint32_t>(kFigurine)] = {{-1, -1, 0}, {1, 1, 2.5f}};
    }

    // An entry of the interior's own list, with the identity quaternion as its rotation. The tag
    // ends up as the code of the live piece, so tests that must tell twins apart pass their own.
    static sim::PoolEntity own(uint64_t model, sim::Vector3 at, uint32_t tag = 0x7A6) {
        return {{0, 0, 0, 1}, model, at, 0, tag};
    }
    uint32_t add_interior(std::vector<sim::PoolEntity> entities,
                          std::vector<uint32_t> active = {}) {
        sim::PoolInterior interior;
        interior.position = {};
        interior.entities = std::move(entities);
        interior.active = std::move(active);
        return game.game->interiors.add(interior);
    }
    // Puts an entity into the world and lists its handle under the interior and kSet, the two
    // places a scan needs to reach it. The type 0 makes it a static instead of an object.
    marrowick::EntityHandle add_member(uint32_t interior, uint64_t model, sim::Vector3 at,
                                       uint8_t type = sim::kObjectType) {
        sim::Entity entity;
        entity.type = type;
        entity.model = model;
        entity.position = at;
        // In radians, about 28.65 degrees; not being zero, it shows whether the scan converts the
        // unit.
        entity.heading = 0.5f;
        const auto handle = world.entities.add(entity).handle;
        world.entity_sets[{interior, kSet}].push_back({handle.index, handle.tag});
        return handle;
    }
    // Returns "ok" or "error: " with the text. Without a layout the scan takes in all models it
    // knows; with one it is limited to the models named by rows that apply here.
    std::string scan(uint32_t interior, Vector3 anchor = kAnchor,
                     std::optional<std::vector<marrowick::LayoutRow>> layout = std::nullopt) {
        std::string answer;
        run([&] {
            std::optional<std::span<const marrowick::LayoutRow>> rows;
            // The span views the vector held by the parameter, which lives until this function
            // returns, so it stays valid for the whole call.
            if (layout) rows = *layout;
            answer =
                show(marrowick::scan_home_pieces(home, game.game->base(), interior, anchor, rows));
        });
        return answer;
    }
    // Prints the place from the key, not from the pose, so a moved piece still appears where the
    // game built it. Two decimals hide float noise. The order is that of live_pieces, which the
    // tests check as well.
    std::vector<std::string> pieces() const {
        std::vector<std::string> names;
        for (const LivePiece& piece : home.live_pieces) {
            names.push_back(fmt::format(
                "{} {:.2f} {:.2f}{}{}", piece.kind.name, piece.key.position.x, piece.key.position.y,
                piece.kind.small ? " small" : "", piece.static_entity ? " static" : ""));
        }
        return names;
    }

    HomeWorld home;
};

TEST_F(HomeScan, OutsideALiveInteriorItWaitsForFurniture) {
    const uint32_t interior = add_interior({own(kSofa, {1, 1, 0})});
    home.live_pieces.push_back(LivePiece{});
    // Flipping the lowest bit gives an id that is not the one just added, so the scan finds no
    // live interior and must leave without touching home. The empty piece planted above shows
    // that.
    EXPECT_EQ(scan(interior ^ 0x01), "error: Waiting for furniture");
    EXPECT_EQ(home.live_pieces.size(), 1u) << "the pieces stay as they were";
    // A scan that succeeds replaces the pieces instead of adding to them: the planted one is gone
    // and one sofa remains.
    EXPECT_EQ(scan(interior), "ok");
    EXPECT_THAT(pieces(), ElementsAre("Sofa 1.00 1.00"));
    EXPECT_EQ(home.anchor, kAnchor);
    EXPECT_EQ(home.live_pieces[0].code, 0x7A6u) << "the entity's tag word";
}

TEST_F(HomeScan, TwoSmallBoxedTwinsFormOneVariantGroupAndOtherTwinsAreDropped) {
    // The tags 1 and 2 on the cups show later which of them leads. The bowls are 0.2 apart and the
    // large sofas 0.3, near enough to count as twins, but neither pair can form a group: the bowls
    // lack a box and the sofas are not small.
    const uint32_t interior = add_interior({
        own(kCup, {1, 1, 0.9f}, 1),
        own(kCup, {1, 1, 1.2f}, 2),  // 0.3 above the first: its variant
        own(kBowl, {3, 3, 1}),       // small twins without a box
        own(kBowl, {3.2f, 3, 1}),
        own(kSofa, {5, 5, 0}),   // a lone sofa
        own(0xDEAD, {6, 6, 0}),  // a model of no kind
        own(kSofa, {9, 9, 0}),   // large twins
        own(kSofa, {9.3f, 9, 0}),
    });
    EXPECT_EQ(scan(interior), "ok");
    // The sofa comes first although the cups head the list: leaders of variant groups are appended
    // after the single pieces.
    EXPECT_THAT(pieces(), ElementsAre("Sofa 5.00 5.00", "Cup 1.00 1.00 small"));
    ASSERT_EQ(home.variant_groups.size(), 1u);
    const marrowick::VariantGroup& group = home.variant_groups[0];
    ASSERT_EQ(group.members.size(), 2u);
    EXPECT_EQ(group.members[1].key, group.members[0].key) << "every member carries the leader's";
    // The second cup was listed with tag 2, yet it carries 1, the leader's code, along with the
    // leader's key. Its pose is what still tells it apart.
    EXPECT_EQ(group.members[1].code, 1u);
    EXPECT_EQ(group.members[1].pose.at, (Vector3{1, 1, 1.2f})) << "each keeps its own pose";
    EXPECT_EQ(marrowick::count_piece_variants(home, group.members[0].key), 2u);
    size_t cup_boxes = 0;
    // Counts the calls for the cup alone, recognised by the low 32 bits of its model. Two cups
    // were scanned, so a single call means that the first answer was kept for the second.
    for (const auto& call : natives().calls_of(sim::native::kModelExtents.hash)) {
        if (call.arguments[0] == static_cast<uint32_t>(kCup)) ++cup_boxes;
    }
    EXPECT_EQ(cup_boxes, 1u) << "a box that the game told is asked for once";
}

// Four heaps of cups probe both limits from either side: 33 against 32 members, and a reach of
// 1.55 against 1.24. They stand at least 3 apart, so they cannot join one another.
TEST_F(HomeScan, GroupsOfMoreThan32OrSpreadBeyond1Point5GiveNone) {
    std::vector<sim::PoolEntity> entities;
    for (int i = 0; i < 33; ++i)
        entities.push_back(own(kCup, {1, 1, 0.01f * i}));
    // Exactly 32 still makes a group; the topmost cup is 0.31 above the first, so the reach plays
    // no part.
    for (int i = 0; i < 32; ++i)
        entities.push_back(own(kCup, {1, 4, 0.01f * i}));
    // Chains of cups 0.31 apart: the sixth lies 1.55 from the first.
    for (int i = 0; i < 6; ++i)
        entities.push_back(own(kCup, {10 + 0.31f * i, 8, 0}));
    // Neighbours are linked one to the next, so the fifth cup, 1.24 from the first, still belongs
    // to the group and is within 1.5.
    for (int i = 0; i < 5; ++i)
        entities.push_back(own(kCup, {10 + 0.31f * i, 12, 0}));
    const uint32_t interior = add_interior(entities, {kSet});
    // A lone cup in the set has no twin nearby and becomes a plain piece, which puts it ahead of
    // the leaders in the list.
    add_member(interior, kCup, {1, 20, 0});
    EXPECT_EQ(scan(interior), "ok");
    EXPECT_THAT(pieces(),
                ElementsAre("Cup 1.00 20.00 small", "Cup 1.00 4.00 small", "Cup 10.00 12.00 small"))
        << "the set's cup, then the leaders of the groups of 32 and of 5";
    ASSERT_EQ(home.variant_groups.size(), 2u);
    EXPECT_EQ(home.variant_groups[0].members.size(), 32u);
    EXPECT_EQ(home.variant_groups[1].members.size(), 5u);
}

// The cup of the own list has a twin 0.2 above it, but that twin belongs to the set and does not
// join its group, which is left with one member.
TEST_F(HomeScan, AGroupOfOneIsDroppedWithItsPiece) {
    const uint32_t interior = add_interior({own(kCup, {1, 1, 0})}, {kSet});
    add_member(interior, kCup, {1, 1, 0.2f});
    EXPECT_EQ(scan(interior), "ok");
    EXPECT_THAT(pieces(), ElementsAre("Cup 1.00 1.00 small")) << "the set's cup alone";
    // Both cups share x and y, so their printed names are equal; the tag proves that the one kept
    // is the set's.
    EXPECT_EQ(home.live_pieces[0].key.tag, kSet);
    EXPECT_THAT(home.variant_groups, IsEmpty());
}

TEST_F(HomeScan, TheFridgeOfOneHomeIsARefrigeratorOnlyInItsOwnList) {
    const uint32_t interior = add_interior({own(kFridge, {1, 1, 0})}, {kSet});
    // The same model as a set member, 4.2 away from the first so that neither is a twin. It gets
    // no kind even in the fridge's own home.
    add_member(interior, kFridge, {4, 4, 0});
    world.models.shapes[static_cast<uint32_t>(kFridge)] = {{-0.3f, -0.3f, 0}, {0.3f, 0.3f, 1.8f}};
    EXPECT_EQ(scan(interior, kFridgeHome), "ok");
    EXPECT_THAT(pieces(), ElementsAre("Refrigerator 1.00 1.00"));
    // The same home object is scanned again under another anchor, so the refrigerator found before
    // must also be dropped.
    EXPECT_EQ(scan(interior, kAnchor), "ok");
    EXPECT_THAT(pieces(), IsEmpty()) << "another home: a model of no kind";
}

// Apart from the twins, the members stand more than 2 apart, so whatever is missing from the
// result was refused for its own state and not for a neighbour. Hidden, door and not present are
// set on one chair each, so each of the three must suffice alone.
TEST_F(HomeScan, SetMembersObjectsTwinsStaticsAndTheUnusable) {
    const uint32_t interior = add_interior({}, {kSet});
    const auto chair = add_member(interior, kChair, {1, 1, 0});
    add_member(interior, kChair, {3, 3, 0});
    add_member(interior, kChair, {3.05f, 3, 0});  // a twin within 0.1: both skipped
    const auto statue = add_member(interior, kStatue, {5, 5, 0}, 0);
    const auto small_statue = add_member(interior, kFigurine, {7, 7, 0}, 0);
    const auto hidden = add_member(interior, kChair, {9, 9, 0});
    world.entities.find(hidden)->visible = false;
    const auto door = add_member(interior, kChair, {11, 11, 0});
    world.entities.find(door)->door = true;
    const auto gone = add_member(interior, kChair, {13, 13, 0});
    world.entities.find(gone)->present = false;
    (void)statue;
    EXPECT_EQ(scan(interior), "ok");
    EXPECT_THAT(pieces(), ElementsAre("Chair 1.00 1.00", "Sculpture 7.00 7.00 static"))
        << "the large statue is dropped: no copy can stand in for it";
    EXPECT_EQ(home.live_pieces[0].entity, chair);
    EXPECT_EQ(home.live_pieces[0].key.tag, kSet);
    EXPECT_NEAR(home.live_pieces[0].pose.heading_degrees, 0.5f * 57.29578f, 1e-3);
    // A set member has no tag word of its own list, so its code is the low 32 bits of its model.
    EXPECT_EQ(home.live_pieces[0].code, static_cast<uint32_t>(kChair));
    // A static is recorded in its own field and entity stays empty, so code that looks for a
    // movable object does not find one here.
    EXPECT_EQ(home.live_pieces[1].static_entity, small_statue);
    EXPECT_EQ(home.live_pieces[1].entity, std::nullopt);
}

TEST_F(HomeScan, ALayoutWithoutABuiltPieceHereInstallsNoPieces) {
    const uint32_t interior = add_interior({own(kSofa, {1, 1, 0}), own(kChair, {2, 2, 0})});
    // An empty group planted to show that a layout with nothing for this interior clears earlier
    // results instead of leaving them.
    home.variant_groups.push_back({});
    marrowick::LayoutRow elsewhere;
    // Names the sofa's model at the sofa's place, but with the room point of another home, so it
    // does not count for kAnchor.
    elsewhere.key = {{1, 1, 0}, 0, 0, kSofa, {1, 2, 3}, marrowick::kOwnListTag};
    marrowick::LayoutRow added;
    // The room point is right this time, but the instance id 9 makes it an added piece, which is
    // no reason to look for a built one.
    added.key = {{1, 1, 0}, 0, 9, kSofa, kAnchor, 0};
    EXPECT_EQ(scan(interior, kAnchor, std::vector{elsewhere, added}), "ok");
    EXPECT_THAT(pieces(), IsEmpty());
    EXPECT_THAT(home.variant_groups, IsEmpty());
    marrowick::LayoutRow chair;
    // One row that names a built piece here is enough for the scan to install pieces, and its
    // model is the filter: the sofa in the same interior is left out.
    chair.key = {{2, 2, 0}, 0, 0, kChair, kAnchor, marrowick::kOwnListTag};
    EXPECT_EQ(scan(interior, kAnchor, std::vector{chair}), "ok");
    EXPECT_THAT(pieces(), ElementsAre("Chair 2.00 2.00")) << "only the models the layout names";
}

TEST_F(HomeScan, AChangeRecordKeepsItsCopyAndItsPlaceAcrossScans) {
    const uint32_t interior = add_interior({own(kSofa, {1, 1, 0})});
    ASSERT_EQ(scan(interior), "ok");
    // A record of a piece, the place it was moved to, and the mark that the game's model is
    // hidden. The handle set below need not exist in the world: the scan takes it over from the
    // record as it is.
    marrowick::ChangedPiece changed{home.live_pieces[0], Pose{{4, 4, 0}, 90}, true};
    changed.piece.entity = marrowick::EntityHandle{0x77, 0x78};
    home.changed_pieces.push_back(changed);
    // The hide comes after the first scan, which had to find the sofa still drawn in order to give
    // the record its key.
    run([&] { ASSERT_TRUE(marrowick::hide_model_at(kSofa, {1, 1, 0})); });
    EXPECT_EQ(scan(interior), "ok");
    ASSERT_EQ(home.live_pieces.size(), 1u) << "hidden by our own hide, yet kept by its record";
    EXPECT_EQ(home.live_pieces[0].entity, (marrowick::EntityHandle{0x77, 0x78}));
    EXPECT_EQ(home.live_pieces[0].pose, (Pose{{4, 4, 0}, 90}));
    // The record goes but the hide stays, so the next scan shows what the record alone had been
    // holding up.
    home.changed_pieces.clear();
    EXPECT_EQ(scan(interior), "ok");
    EXPECT_THAT(pieces(), IsEmpty()) << "a hide without a record: not a piece of the home";
}

// ---- 3. Saved edits -----------------------------------------------------------------------------

TEST_F(HomeScan, SavedEditsOfBuiltPiecesAndSetObjects) {
    const uint32_t interior = add_interior({own(kSofa, {1, 1, 0})}, {kSet});
    const auto chair = add_member(interior, kChair, {6, 6, 0});
    // An object must be in a room to be drawn, so without this the chair's own place would not be
    // confirmed either.
    world.entities.find(chair)->room = 3;
    ASSERT_EQ(scan(interior), "ok");
    // Pieces of the interior's own list come before set members, hence the sofa at 0 and the chair
    // at 1.
    const PieceKey sofa = home.live_pieces[0].key;
    const PieceKey chair_key = home.live_pieces[1].key;
    run([&] {
        const Pose own_place{sofa.position, sofa.heading_degrees};
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, sofa, own_place)), "true");
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, sofa, std::nullopt)), "false")
            << "a removal without a hide";
        // One hide turns both answers around: the sofa no longer shows at its own place, and its
        // removal is now what the world shows.
        ASSERT_TRUE(marrowick::hide_model_at(kSofa, sofa.position));
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, sofa, own_place)), "false");
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, sofa, std::nullopt)), "true");
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, sofa, Pose{{2, 2, 0}, 0})), "false")
            << "moved elsewhere, but no copy stands";

        // The pose a set object really has, with 0.5 radians turned into degrees. It is compared
        // within the placement tolerance, so rounding in the conversion does no harm.
        const Pose chair_pose{{6, 6, 0}, 0.5f * 57.29578f};
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, chair_key, chair_pose)), "true");
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, chair_key, std::nullopt)), "false");
    });
    // Place, heading and visibility are as before; the room alone makes the answer false.
    world.entities.find(chair)->room = 0;
    run([&] {
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, chair_key,
                                                          Pose{{6, 6, 0}, 0.5f * 57.29578f})),
                  "false")
            << "in no room of its interior: not drawn";
    });
    // The chair is made invisible and also put 5.1 away from its key's place, so nothing of it is
    // left to see there and the removal holds.
    world.entities.find(chair)->visible = false;
    world.entities.find(chair)->position = {6, 11.1f, 0};
    run([&] {
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, chair_key, std::nullopt)), "true");
        // The id 12 turns the chair's key into that of an added piece. No live piece or entity
        // bears that id, so its removal has nothing left to wait for.
        PieceKey added = chair_key;
        added.instance_id = 12;
        EXPECT_EQ(show(marrowick::is_piece_edit_confirmed(home, added, std::nullopt)), "true")
            << "a removed addition that nothing shows";
    });
}

}  // namespace
