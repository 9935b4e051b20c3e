// The pointer's ray and the projection onto the screen: through a fitted camera they are each
// other's inverse; a point behind the camera projects nowhere, one beside the view keeps its
// place; without a fit the game projects, and its off-screen points are none.
#include <gtest/gtest.h>

#include <cmath>

#include "pointing/camera_fit.hpp"
#include "support/unit/camera_fits.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::CameraFit;
using marrowick::ScreenPoint;
using marrowick::Vector3;

constexpr Vector3 kCamera{10, -20, 3};

TEST(PointerRays, TheRayStartsAtTheCameraAndItsEndProjectsBackOntoThePointer) {
    const CameraFit fit = testing_support::camera_looking_north(kCamera, 0.7);
    for (auto [x, y] : {std::pair{0.5f, 0.5f}, {0.1f, 0.8f}, {0.93f, 0.02f}, {1.4f, -0.3f}}) {
        auto ray = marrowick::make_pointer_ray(fit, x, y, 25);
        ASSERT_TRUE(ray) << x << " " << y;
        EXPECT_NEAR(ray->start.x, kCamera.x, 1e-4);
        EXPECT_NEAR(ray->start.y, kCamera.y, 1e-4);
        EXPECT_NEAR(ray->start.z, kCamera.z, 1e-4);
        EXPECT_NEAR(marrowick::distance3(ray->start, ray->end), 25, 1e-3);
        EXPECT_GT(ray->end.y, kCamera.y) << "in front of the camera";
        auto back = marrowick::project_to_screen(fit, ray->end).value();
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, x, 1e-5);
        EXPECT_NEAR(back->y, y, 1e-5);
    }
    // A point straight ahead, right of it and above it, as a pinhole shows them.
    auto ahead = marrowick::make_pointer_ray(fit, 0.5f, 0.5f, 25).value();
    EXPECT_NEAR(ahead.end.x, kCamera.x, 1e-4);
    EXPECT_NEAR(ahead.end.z, kCamera.z, 1e-4);
    auto up_right = marrowick::make_pointer_ray(fit, 0.8f, 0.2f, 25).value();
    EXPECT_GT(up_right.end.x, kCamera.x);
    EXPECT_GT(up_right.end.z, kCamera.z);
}

TEST(PointerRays, NoRayWithoutAFitOrThroughAFlatView) {
    CameraFit fit = testing_support::camera_looking_north(kCamera);
    fit.fitted = false;
    EXPECT_EQ(marrowick::make_pointer_ray(fit, 0.5f, 0.5f, 25), std::nullopt);
    CameraFit flat = testing_support::camera_looking_north(kCamera);
    flat.p[8] = 0;
    flat.p[9] = 0;
    flat.p[10] = 0;
    EXPECT_EQ(marrowick::make_pointer_ray(flat, 0.5f, 0.5f, 25), std::nullopt);
}

TEST(ScreenProjections, AFittedCameraSeesWhatLiesAtLeast0Point02InFront) {
    // With a depth of 1, w is the point's distance in front of the camera.
    const CameraFit fit = testing_support::camera_looking_north({0, 0, 0}, 1, 1);
    EXPECT_TRUE(marrowick::project_to_screen(fit, {0, 0.021f, 0}).value());
    EXPECT_EQ(marrowick::project_to_screen(fit, {0, 0.019f, 0}).value(), std::nullopt);
    EXPECT_EQ(marrowick::project_to_screen(fit, {0, -5, 0}).value(), std::nullopt) << "behind";
    auto beside = marrowick::project_to_screen(fit, {30, 10, 0}).value();
    ASSERT_TRUE(beside) << "a point beside the view is in front all the same";
    EXPECT_GT(beside->x, 1.0f);
}

class NativeProjections : public testing_support::WorldTest {};

TEST_F(NativeProjections, WithoutAFitTheGameProjectsAndOffScreenIsNone) {
    world.camera.at = {0, 0, 0};
    CameraFit unfitted;
    run([&] {
        auto ahead = marrowick::project_to_screen(std::nullopt, {0, 10, 0}).value();
        ASSERT_TRUE(ahead);
        EXPECT_FLOAT_EQ(ahead->x, 0.5f);
        EXPECT_FLOAT_EQ(ahead->y, 0.5f);
        EXPECT_EQ(marrowick::project_to_screen(unfitted, {0, 10, 0}).value(), ahead)
            << "a camera that is not fitted is no fit";
        EXPECT_EQ(marrowick::project_to_screen(std::nullopt, {30, 10, 0}).value(), std::nullopt);
    });
    EXPECT_EQ(natives().calls_of(sim::native::kWorldToScreen.hash).size(), 3u);
}

}  // namespace
