// A model's box as the game writes it into the two corner places.
#include <gtest/gtest.h>

#include <cstring>

#include "natives/model_extents.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::ModelExtents;
using marrowick::Vector3;

float fill_float() {
    const uint32_t bits = 0x11111111;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class WrappersExtents : public testing_support::WorldTest {
protected:
    marrowick::Result<std::optional<ModelExtents>> extents(uint32_t model) {
        marrowick::Result<std::optional<ModelExtents>> answer = marrowick::fail("not run");
        run([&] { answer = marrowick::get_model_extents(model); });
        return answer;
    }
};

TEST_F(WrappersExtents, AnUnknownModelHasNone) {
    auto answer = extents(0xdead);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_FALSE(answer->has_value());
}

TEST_F(WrappersExtents, BothCornersAsWritten) {
    world.models.shapes[0x77] = {{-1.5f, -2, 0}, {1.5f, 2, 3.25f}};
    auto answer = extents(0x77);
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->minimum, (Vector3{-1.5f, -2, 0}));
    EXPECT_EQ((*answer)->maximum, (Vector3{1.5f, 2, 3.25f}));
}

TEST_F(WrappersExtents, OneCornerWrittenGivesBothTheOtherHoldingTheFill) {
    world.models.shapes[0x77] = {{-1, -1, 0}, {1, 1, 1}, false};
    auto answer = extents(0x77);
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->minimum, (Vector3{-1, -1, 0}));
    const float fill = fill_float();
    EXPECT_EQ((*answer)->maximum, (Vector3{fill, fill, fill}));
}

}  // namespace
