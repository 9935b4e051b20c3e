// The sign props' record: the wanted signs as the sale tick hands them over (a focused sign first,
// once), the failed keys that follow them, and which signs count as shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "props/sign_props.hpp"

namespace {

using marrowick::SaleSign;
using ::testing::ElementsAre;

// Key, position and heading in degrees. The coordinates are small and all different, so a mixed-up
// member would show.
constexpr SaleSign kFirst{0x1a2b0001, 1, 2, 3, 90};
constexpr SaleSign kSecond{0x1a2b0002, 4, 5, 6, 0};

// Changes the record as the props tick does, under its mutex.
template <class Change>
void change_props(Change change) {
    // Locks the one shared record for the length of the change only; the lock is released before
    // the test goes on to read the record.
    marrowick::SignProps& props = marrowick::sign_props();
    std::lock_guard lock(props.mutex);
    change(props);
}

TEST(SignProps, AFocusedSignComesFirstInPlaceOfItsKeysRowsAndFailedKeysFollowTheWantedSigns) {
    change_props([](marrowick::SignProps& props) { props.failed = {kFirst.key, kSecond.key}; });
    const SaleSign focused{kSecond.key, 7, 8, 9, 180};
    // The focused sign has the second key but another place. It takes the place of both rows with
    // that key, so three rows and a focused sign leave two signs.
    marrowick::set_wanted_sign_props({kSecond, kFirst, kSecond}, focused);
    EXPECT_THAT(marrowick::copy_sign_props().wanted, ElementsAre(focused, kFirst));
    EXPECT_THAT(marrowick::copy_sign_props().failed, ElementsAre(kFirst.key, kSecond.key));

    // Without a focused sign the row's own position counts again. The first key is gone from the
    // list, so its failure is forgotten at this call, with no tick in between.
    marrowick::set_wanted_sign_props({kSecond});
    EXPECT_THAT(marrowick::copy_sign_props().wanted, ElementsAre(kSecond));
    EXPECT_THAT(marrowick::copy_sign_props().failed, ElementsAre(kSecond.key))
        << "a key whose sign is no longer wanted goes";
}

TEST(SignProps, ASignIsShownOnlyWhilePlacedShownAtExactlyItsSignAndThePropsAreOn) {
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kFirst)) << "nothing placed";
    change_props([](marrowick::SignProps& props) {
        props.placed.push_back({{0x100, 0x200}, nullptr, kFirst, false, false});
    });
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kFirst)) << "placed, not shown yet";
    change_props([](marrowick::SignProps& props) { props.placed[0].shown = true; });
    EXPECT_TRUE(marrowick::is_sign_prop_shown(kFirst));
    // The comparison has no tolerance: each of the first three differs from the placed sign in one
    // number by a thousandth or less, the last only in its key.
    for (const SaleSign& other :
         {SaleSign{kFirst.key, 1, 2, 3, 90.001f}, SaleSign{kFirst.key, 1.0001f, 2, 3, 90},
          SaleSign{kFirst.key, 1, 2, 3.0001f, 90}, SaleSign{kSecond.key, 1, 2, 3, 90}}) {
        EXPECT_FALSE(marrowick::is_sign_prop_shown(other))
            << other.key << " " << other.heading_degrees;
    }
    // The placed sign is still marked shown; a reason in the disabled text alone is enough to hide
    // it.
    change_props(
        [](marrowick::SignProps& props) { props.disabled = "texture mw_bump failed (7)"; });
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kFirst)) << "the props are disabled";
}

}  // namespace
