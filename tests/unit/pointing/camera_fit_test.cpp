// The pointer's ray and the projection onto the screen: through a fitted camera they are each
// other's inverse; a point behind the camera projects nowhere, one beside the view keeps its
// place; without a fit the game projects, and its off-screen points are none.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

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

TEST(ScreenProjections, WithinTheScreenMeansBothCoordinatesIn0To1) {
    // The camera shows x at 0.5 + 0.125 x and z at 0.5 - 0.125 z on the line y = 0.
    const CameraFit fit = testing_support::camera_looking_north({0, -4, 0});
    struct Case {
        Vector3 point;
        bool shown;
    };
    for (const Case each :
         {Case{{4, 0, 0}, true}, Case{{-4, 0, 4}, true}, Case{{4.1f, 0, 0}, false},
          Case{{0, 0, -4.1f}, false}, Case{{0, -6, 0}, false}}) {
        auto shown = marrowick::project_within_screen(fit, each.point);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->has_value(), each.shown) << each.point.x << " " << each.point.z;
        if (*shown) {
            EXPECT_EQ(*shown, marrowick::project_to_screen(fit, each.point).value());
        }
    }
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

// The pairs that a pinhole camera gives for the points, all of them.
std::vector<marrowick::CameraSample> samples_of(const CameraFit& camera,
                                                const std::vector<Vector3>& points) {
    std::vector<marrowick::CameraSample> samples;
    for (const Vector3& point : points) {
        auto screen = marrowick::project_to_screen(camera, point).value();
        if (screen) samples.push_back({point.x, point.y, point.z, screen->x, screen->y});
    }
    return samples;
}

TEST(CameraFits, EightPairsFitAndSevenNever) {
    const CameraFit camera = testing_support::camera_looking_north(kCamera, 0.7);
    std::vector<Vector3> points;
    for (int i = 0; i < 12; ++i) {
        points.push_back({kCamera.x + static_cast<float>(i % 3) - 1,
                          kCamera.y + 4.0f + static_cast<float>(i % 4),
                          kCamera.z + static_cast<float>(i % 2) - 0.5f + 0.1f * i});
    }
    const auto samples = samples_of(camera, points);
    ASSERT_EQ(samples.size(), 12u);
    const CameraFit fit = marrowick::fit_camera_projection(samples);
    ASSERT_TRUE(fit.fitted);
    // The fit projects new points as the camera does.
    for (const Vector3 point : {Vector3{11.3f, -12.0f, 2.2f}, Vector3{8.0f, -5.0f, 4.0f}}) {
        auto expected = marrowick::project_to_screen(camera, point).value();
        auto fitted = marrowick::project_to_screen(fit, point).value();
        ASSERT_TRUE(expected && fitted);
        EXPECT_NEAR(fitted->x, expected->x, 1e-4);
        EXPECT_NEAR(fitted->y, expected->y, 1e-4);
    }
    EXPECT_TRUE(marrowick::fit_camera_projection(std::span(samples).first(8)).fitted);
    EXPECT_EQ(marrowick::fit_camera_projection(std::span(samples).first(7)), CameraFit{});
}

TEST(CameraFits, APitchedCameraIsFittedWithTheHeightOfEveryPoint) {
    // Pitched, w depends on a point's height (p10 is not 0), and each screen coordinate's own
    // equation must weigh that height by its own coordinate.
    for (const double pitch : {-0.5, 0.3}) {
        const CameraFit camera = testing_support::camera_pitched_north(kCamera, pitch, 0.7);
        std::vector<Vector3> points;
        for (int i = 0; i < 24; ++i) {
            points.push_back({kCamera.x + static_cast<float>(i % 5) - 2,
                              kCamera.y + 5.0f + static_cast<float>(i % 7),
                              kCamera.z + static_cast<float>(i % 3) - 1 +
                                  static_cast<float>(pitch) * (5.0f + static_cast<float>(i % 7))});
        }
        const auto samples = samples_of(camera, points);
        ASSERT_EQ(samples.size(), 24u) << pitch;
        const CameraFit fit = marrowick::fit_camera_projection(samples);
        ASSERT_TRUE(fit.fitted) << pitch;
        for (const Vector3 point : {Vector3{11.0f, -14.0f, 0.5f}, Vector3{9.0f, -12.0f, 2.0f}}) {
            auto expected = marrowick::project_to_screen(camera, point).value();
            auto fitted = marrowick::project_to_screen(fit, point).value();
            ASSERT_TRUE(expected && fitted);
            EXPECT_NEAR(fitted->x, expected->x, 1e-4) << pitch;
            EXPECT_NEAR(fitted->y, expected->y, 1e-4) << pitch;
        }
    }
}

TEST(CameraFits, OnePairOffByMoreThanAHundredthOrBehindTheCameraRefusesTheWhole) {
    const CameraFit camera = testing_support::camera_looking_north(kCamera, 0.7);
    std::vector<Vector3> points;
    for (int i = 0; i < 30; ++i) {
        points.push_back({kCamera.x + static_cast<float>(i % 5) - 2,
                          kCamera.y + 3.0f + static_cast<float>(i % 7),
                          kCamera.z + static_cast<float>(i % 3) - 1});
    }
    auto samples = samples_of(camera, points);
    ASSERT_EQ(samples.size(), 30u);
    ASSERT_TRUE(marrowick::fit_camera_projection(samples).fitted);
    // A small error in one of many pairs is spread thin by the least squares; a large one is not.
    auto nudged = samples;
    nudged[4].screen_x += 0.002f;
    EXPECT_TRUE(marrowick::fit_camera_projection(nudged).fitted);
    auto wrong = samples;
    wrong[4].screen_x += 0.05f;
    EXPECT_FALSE(marrowick::fit_camera_projection(wrong).fitted);
    // Pairs that no camera of this form could give, one of them behind it.
    auto behind = samples;
    behind[0] = {kCamera.x, kCamera.y - 30, kCamera.z, 0.5f, 0.5f};
    behind[1] = {kCamera.x, kCamera.y - 31, kCamera.z, 0.5f, 0.5f};
    EXPECT_FALSE(marrowick::fit_camera_projection(behind).fitted);
}

TEST(CameraFits, PointsThatAllLieOnOneLineGiveNoFit) {
    // The normal equations of collinear points are singular up to rounding.
    std::vector<marrowick::CameraSample> samples;
    for (int i = 0; i < 12; ++i) {
        const float t = static_cast<float>(i);
        samples.push_back({t, 2 * t, 3 * t, 0.5f + 0.01f * t, 0.5f});
    }
    EXPECT_FALSE(marrowick::fit_camera_projection(samples).fitted);
}

TEST(CameraFits, ANearlyFlatSetOfPointsIsRefusedByThePivotThreshold) {
    // Points of one level plane fit a whole family of cameras equally well, so the normal
    // equations are singular; points that leave the plane by a hair are nearly so. Every such
    // camera reprojects the pairs well: only the pivot threshold of 1e-12 times the largest
    // diagonal entry refuses them.
    const CameraFit camera = testing_support::camera_looking_north({0, -6, 1}, 0.7);
    struct Case {
        float spread;  // how far the points leave the plane z = 0
        bool fitted;
    };
    for (const Case each :
         {Case{0, false}, Case{1e-7f, false}, Case{1e-5f, false}, Case{1e-3f, true}}) {
        std::vector<Vector3> points;
        for (int i = 0; i < 24; ++i) {
            const float side = (i % 2 == 0) ? each.spread : -each.spread;
            points.push_back({static_cast<float>(i % 4) - 1.5f, static_cast<float>(i % 6), side});
        }
        const auto samples = samples_of(camera, points);
        ASSERT_EQ(samples.size(), 24u);
        const CameraFit fit = marrowick::fit_camera_projection(samples);
        EXPECT_EQ(fit.fitted, each.fitted) << each.spread;
        if (!fit.fitted) {
            EXPECT_EQ(fit, CameraFit{});
            continue;
        }
        auto seen = marrowick::project_to_screen(fit, {0.5f, 2.5f, 0.8f}).value();
        auto expected = marrowick::project_to_screen(camera, {0.5f, 2.5f, 0.8f}).value();
        ASSERT_TRUE(seen && expected);
        EXPECT_NEAR(seen->x, expected->x, 1e-3);
        EXPECT_NEAR(seen->y, expected->y, 1e-3);
    }
}

TEST(CameraFits, TheRingsAndTheGridLieRoundTheirCentres) {
    const auto rings = marrowick::camera_ring_points({10, 20, 30});
    ASSERT_EQ(rings.size(), 48u);
    EXPECT_EQ(rings[0], (Vector3{11.2f, 20, 29.1f}));
    EXPECT_EQ(rings[1], (Vector3{11.2f, 20, 30.5f}));
    EXPECT_NEAR(rings[47].x, 10 + 7 * std::cos(7 * M_PI / 4), 1e-5);
    EXPECT_NEAR(rings[47].y, 20 + 7 * std::sin(7 * M_PI / 4), 1e-5);
    const auto grid = marrowick::camera_grid_points({1, 2, 3});
    ASSERT_EQ(grid.size(), 18u);
    EXPECT_EQ(grid[0], (Vector3{0.25f, 1.25f, 2.5f}));
    EXPECT_EQ(grid[1], (Vector3{0.25f, 1.25f, 3.5f}));
    EXPECT_EQ(grid[2], (Vector3{0.25f, 2, 2.5f}));
    EXPECT_EQ(grid[17], (Vector3{1.75f, 2.75f, 3.5f}));
}

TEST(RaysToPlanes, TheRayMeetsTheLevelPlaneInFrontAndNoneBehind) {
    const CameraFit fit = testing_support::camera_looking_north(kCamera, 0.7);
    for (auto [x, y] : {std::pair{0.5f, 0.62f}, {0.2f, 0.9f}, {0.8f, 0.7f}}) {
        auto met = marrowick::ray_to_plane(fit, x, y, kCamera.z - 1.5f);
        ASSERT_TRUE(met);
        EXPECT_FLOAT_EQ(met->z, kCamera.z - 1.5f);
        auto back = marrowick::project_to_screen(fit, *met).value();
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, x, 1e-5);
        EXPECT_NEAR(back->y, y, 1e-5);
    }
    // Above the horizon a ray meets a floor below the camera only behind it.
    EXPECT_EQ(marrowick::ray_to_plane(fit, 0.5f, 0.3f, kCamera.z - 1.5f), std::nullopt);
    CameraFit unfitted = fit;
    unfitted.fitted = false;
    EXPECT_EQ(marrowick::ray_to_plane(unfitted, 0.5f, 0.62f, 0), std::nullopt);
}

class CameraRefits : public testing_support::WorldTest {};

TEST_F(CameraRefits, TheRingsFitAtOnceOrTheGridRoundTheLastKeptSampleIsAdded) {
    world.entities.player().position = {0, 0, 1};
    world.camera.at = {0, -6, 2.5f};
    world.camera.tan_half_fov = 0.8f;
    run([&] {
        auto fit = marrowick::refit_camera();
        ASSERT_TRUE(fit) << fit.error();
        EXPECT_TRUE(fit->fitted);
        auto point = marrowick::project_to_screen(*fit, {0.4f, 1, 0.5f}).value();
        ASSERT_TRUE(point);
        EXPECT_NEAR(point->x, 0.5f + 0.5f * 0.4f / (7 * 0.8f), 1e-4);
    });
    EXPECT_EQ(natives().calls_of(sim::native::kWorldToScreen.hash).size(), 48u);
    // A narrow view at the lower ring's height, 1 m behind the player, sees three of the rings'
    // points, those straight ahead: the grid round the last of them (7 m ahead) is asked for too
    // before the second fit. A view of 0.12 sees the whole grid, enough to fit with the three;
    // one of 0.06 sees two of its points, too few.
    struct Case {
        float tan_half_fov;
        bool fitted;
    };
    for (const Case each : {Case{0.12f, true}, Case{0.06f, false}}) {
        natives().clear_calls();
        world.camera.at = {0, -1, 0.1f};
        world.camera.tan_half_fov = each.tan_half_fov;
        run([&] {
            auto fit = marrowick::refit_camera();
            ASSERT_TRUE(fit) << fit.error();
            EXPECT_EQ(fit->fitted, each.fitted) << each.tan_half_fov;
            if (!fit->fitted) return;
            const CameraFit camera =
                testing_support::camera_looking_north({0, -1, 0.1f}, each.tan_half_fov, 8);
            for (const Vector3 point : {Vector3{0.3f, 6.5f, 0}, Vector3{-0.5f, 7.5f, 0.4f}}) {
                auto fitted = marrowick::project_to_screen(*fit, point).value();
                auto expected = marrowick::project_to_screen(camera, point).value();
                ASSERT_TRUE(fitted && expected);
                EXPECT_NEAR(fitted->x, expected->x, 1e-3);
                EXPECT_NEAR(fitted->y, expected->y, 1e-3);
            }
        });
        EXPECT_EQ(natives().calls_of(sim::native::kWorldToScreen.hash).size(), 66u)
            << each.tan_half_fov;
    }
}

}  // namespace
