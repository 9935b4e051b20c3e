// The lamp pieces of a home's saved layout: a row counts as the owner's lamp only when it has a
// saved pose, its design is a lamp, the world shows it there and its live piece has an entity.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/browser/design_catalogue.hpp"
#include "lamps/lamp_home_pieces.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::HomeWorld;
using marrowick::LampEntry;
using marrowick::LayoutRow;
using marrowick::LivePiece;
using marrowick::Pose;

constexpr uint64_t kTableLamp = 0x00000000d0b0090d;
constexpr uint64_t kArmchair = 0x0000000085a0bcc1;

class HomeLampPieces : public testing_support::WorldTest {
protected:
    HomeLampPieces() {
        mods.write("designs.tsv", fmt::format("# marrowick designs 1\n{:x}\tTable lamp\n{:x}\t"
                                              "Armchair\n",
                                              kTableLamp, kArmchair));
        marrowick::load_designs(mods.path());
    }
    // An added piece of the model, its entity standing at `at`, its row saved at (2, 3, 1).
    std::pair<LayoutRow, LivePiece> piece(uint64_t model, sim::Vector3 at, uint64_t id) {
        sim::Entity entity;
        entity.type = sim::kObjectType;
        entity.model = model;
        entity.position = at;
        entity.room = 0x500;
        const sim::Entity& added = world.entities.add(entity);
        LayoutRow row;
        row.key.position = {2, 3, 1};
        row.key.instance_id = id;
        row.key.model = model;
        row.key.tag = 0x7A6;
        row.target = Pose{{2, 3, 1}, 0};
        LivePiece live;
        live.key = row.key;
        live.entity = marrowick::EntityHandle{added.handle.index, added.handle.tag};
        return {row, live};
    }
    testing_support::TempDir mods;
};

TEST_F(HomeLampPieces, OnlyTheOwnersLampsShownAtTheirSavedPosesCount) {
    HomeWorld home;
    std::vector<LayoutRow> rows;
    auto add = [&](std::pair<LayoutRow, LivePiece> made, bool live = true) {
        rows.push_back(made.first);
        if (live) home.live_pieces.push_back(made.second);
        return made.second.entity;
    };
    const auto lamp = add(piece(kTableLamp, {2, 3, 1}, 1));
    add(piece(kArmchair, {2, 3, 1}, 2));             // not a lamp
    add(piece(kTableLamp, {2.1f, 3, 1}, 3));         // not where it was saved
    add(piece(kTableLamp, {2, 3, 1}, 4), false);     // no live piece
    auto unsaved = piece(kTableLamp, {2, 3, 1}, 5);  // no saved pose
    unsaved.first.target.reset();
    add(unsaved);
    auto without_entity = piece(kTableLamp, {2, 3, 1}, 6);
    without_entity.second.entity.reset();
    add(without_entity);

    std::vector<LampEntry> lamps;
    run([&] { lamps = marrowick::collect_session_lamps(rows, home); });
    EXPECT_THAT(lamps, ::testing::ElementsAre(LampEntry{kTableLamp, 0x7A6, *lamp}));
}

}  // namespace
