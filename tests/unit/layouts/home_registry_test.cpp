// The home registry as the looks of interiors read it: a change of a piece that the owner's
// saved layout took over is left out of both lists, by the built row's tag, model and a
// position within 0.05 on each axis.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "layouts/home_registry.hpp"

namespace {

using marrowick::HomeRegistryRecord;
using marrowick::LayoutRow;
using marrowick::PieceChange;
using marrowick::PieceHide;
using marrowick::Vector3;
using testing::ElementsAre;

constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint32_t kSet = 0x5E7A;
constexpr uint64_t kModel = 0xA1;

PieceChange hide_at(Vector3 at, uint32_t set = kSet, uint64_t model = kModel) {
    return PieceChange{PieceHide{}, model, set, at};
}

TEST(HomeRegistry, TheChangesOfPiecesTheOwnersLayoutTookOverAreLeftOut) {
    HomeRegistryRecord record;
    record.key = kHome;
    record.rows = {
        LayoutRow{{{1, 1, 1}, 0, 0, kModel, {5, 5, 5}, kSet}, 0, std::nullopt},
        // An added piece never takes a look's change over.
        LayoutRow{{{3, 3, 3}, 0, 9, kModel, {5, 5, 5}, kSet}, 0, marrowick::Pose{{3, 3, 3}, 0}},
    };
    marrowick::replace_home_registry({record});

    std::vector<PieceChange> look{
        hide_at({1.04f, 0.96f, 1.04f}),  // within 0.05 on each axis: the owner's
        hide_at({1.04f, 1.04f, 1.06f}),  // 0.06 off on one axis
        hide_at({1, 1, 1}, 0xFFFFFFFF),  // of no set: another tag
        hide_at({1, 1, 1}, kSet, 0xA2),  // another model
        hide_at({3, 3, 3}),              // where the added piece stands
    };
    std::vector<PieceChange> back{hide_at({1, 1, 1}), hide_at({2, 2, 2})};
    marrowick::find_registry_record(kHome, look, back);
    EXPECT_THAT(look, ElementsAre(hide_at({1.04f, 1.04f, 1.06f}), hide_at({1, 1, 1}, 0xFFFFFFFF),
                                  hide_at({1, 1, 1}, kSet, 0xA2), hide_at({3, 3, 3})));
    EXPECT_THAT(back, ElementsAre(hide_at({2, 2, 2})));

    std::vector<PieceChange> untouched{hide_at({1, 1, 1})};
    std::vector<PieceChange> none;
    marrowick::find_registry_record(kHome + 1, untouched, none);
    EXPECT_THAT(untouched, ElementsAre(hide_at({1, 1, 1}))) << "a place without a record";
}

}  // namespace
