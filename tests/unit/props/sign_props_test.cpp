// The sign props' record: the wanted signs as handed over (a focused sign first, once), the
// kept keys that follow them, and which props count as shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "props/sign_props.hpp"

namespace {

using marrowick::SaleSign;
using ::testing::ElementsAre;

constexpr SaleSign kFirst{0x1a2b0001, 1, 2, 3, 90};
constexpr SaleSign kSecond{0x1a2b0002, 4, 5, 6, 0};

TEST(SignProps, AFocusedSignComesFirstInPlaceOfItsKeysRowsAndKeptKeysFollowTheWantedSigns) {
    marrowick::keep_sign_prop_key(kFirst.key);
    marrowick::keep_sign_prop_key(kSecond.key);
    const SaleSign focused{kSecond.key, 7, 8, 9, 180};
    marrowick::set_wanted_sign_props({kSecond, kFirst, kSecond}, focused);
    EXPECT_THAT(marrowick::copy_sign_props().wanted, ElementsAre(focused, kFirst));
    EXPECT_THAT(marrowick::copy_sign_props().kept_keys, ElementsAre(kFirst.key, kSecond.key));

    marrowick::set_wanted_sign_props({kSecond});
    EXPECT_THAT(marrowick::copy_sign_props().wanted, ElementsAre(kSecond));
    EXPECT_THAT(marrowick::copy_sign_props().kept_keys, ElementsAre(kSecond.key))
        << "a key whose sign is no longer wanted goes";
}

TEST(SignProps, APropIsShownOnlyReadyAndAtExactlyItsSign) {
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kFirst)) << "nothing known at start";
    EXPECT_FALSE(marrowick::copy_sign_props().standing.has_value());

    marrowick::record_sign_prop(kFirst, false);
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kFirst)) << "standing, not ready";
    marrowick::record_sign_prop(kFirst, true);
    EXPECT_TRUE(marrowick::is_sign_prop_shown(kFirst));
    for (const SaleSign& other :
         {SaleSign{kFirst.key, 1, 2, 3, 90.001f}, SaleSign{kFirst.key, 1.0001f, 2, 3, 90},
          SaleSign{kSecond.key, 1, 2, 3, 90}}) {
        EXPECT_FALSE(marrowick::is_sign_prop_shown(other))
            << other.key << " " << other.heading_degrees;
    }
    EXPECT_EQ(marrowick::copy_sign_props().standing->size(), 1u) << "one entry per key";

    marrowick::take_down_sign_prop(kFirst.key);
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kFirst));
    marrowick::record_sign_prop(kFirst, true);
    marrowick::mark_sign_props_unavailable();
    EXPECT_FALSE(marrowick::is_sign_prop_shown(kFirst));
}

}  // namespace
