// The parking tick's lookups over spaces, saved vehicles and the vehicles in the world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "parking/space_lookups.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::NearbyVehicle;
using marrowick::ParkedVehicle;
using marrowick::ParkingSpace;
using ::testing::ElementsAre;

// Two spaces of place 1 side by side, one of place 2, one of place 1 far away.
const std::vector<ParkingSpace> kSpaces{
    {1, 0, 0, 0, 4, 6, 0, false},
    {1, 4, 0, 0, 4, 6, 0, false},
    {2, 0, 0, 0, 4, 6, 0, false},
    {1, 500, 0, 0, 4, 6, 0, false},
};

// Place and x are what tell these rows apart, as y and z keep the defaults of ParkedVehicle. The
// personal number is an arbitrary one, since the lookups here only ask whether a row has one.
ParkedVehicle saved_at(uint32_t place, float x, uint64_t model, bool personal = false) {
    ParkedVehicle vehicle;
    vehicle.place = place;
    vehicle.x = x;
    vehicle.model = model;
    if (personal) vehicle.personal = marrowick::Uint128{1, 1};
    return vehicle;
}

TEST(SpaceLookups, ASavedVehicleBelongsToItsBestSpace) {
    const std::vector<ParkedVehicle> saved{saved_at(2, 0.5f, 7), saved_at(1, 3.5f, 8),
                                           saved_at(1, 3.0f, 9), saved_at(1, 500, 10, true)};
    // A row is first given to the nearest space of its own place, and only then compared with the
    // index asked for. The row at 3.5 is 0.5 m from the space at 4 but 3.5 m from the one at 0.
    EXPECT_EQ(marrowick::find_parked_in_space(saved, kSpaces, 0), nullptr)
        << "3.5 and 3.0 are nearer the second space";
    EXPECT_EQ(marrowick::find_parked_in_space(saved, kSpaces, 1), &saved[1]) << "the first";
    // Spaces 0 and 2 share the same coordinates, so the place number alone sends the row at 0.5 to
    // space 2.
    EXPECT_EQ(marrowick::find_parked_in_space(saved, kSpaces, 2), &saved[0]);
    EXPECT_FALSE(marrowick::is_personal_in_space(saved, kSpaces, 1));
    EXPECT_TRUE(marrowick::is_personal_in_space(saved, kSpaces, 3));
}

TEST(SpaceLookups, SpacesOfInterestAreNearOrReservedAndOwned) {
    const std::vector<uint32_t> owned{1};
    const std::vector<ParkedVehicle> none;
    auto indices = [](const std::vector<marrowick::SpacePair>& pairs) {
        std::vector<size_t> out;
        for (const auto& pair : pairs)
            out.push_back(pair.first);
        return out;
    };
    // The first space is exactly 60 m away here and still counts. From 63.9 it is dropped, while
    // the second, 59.9 m away, stays. Space 2 is missing in both results because place 2 is not
    // owned.
    EXPECT_THAT(indices(marrowick::collect_spaces_of_interest(kSpaces, owned, {60, 0, 0}, none)),
                ElementsAre(0, 1));
    EXPECT_THAT(indices(marrowick::collect_spaces_of_interest(kSpaces, owned, {63.9f, 0, 0}, none)),
                ElementsAre(1));
    const std::vector<ParkedVehicle> reserved{saved_at(1, 500, 10, true)};
    EXPECT_THAT(indices(marrowick::collect_spaces_of_interest(kSpaces, owned, {0, 0, 0}, reserved)),
                ElementsAre(0, 1, 3));
    // Ownership is needed in both cases: with no owned place, neither nearness nor a reserved
    // personal vehicle brings a space in.
    EXPECT_TRUE(marrowick::collect_spaces_of_interest(kSpaces, {}, {0, 0, 0}, reserved).empty());
}

TEST(SpaceLookups, VehiclesInBaysAndMovedAway) {
    // The first bay is 4 m wide around x = 0, so it reaches to 2 m on either side: the vehicle at
    // 4 is outside, the other two are inside. The one farther from the middle comes first, so the
    // result shows that list order decides.
    const std::vector<NearbyVehicle> vehicles{
        {{1, 1}, 7, 4, 0, 0, 0},
        {{2, 2}, 7, 0.5f, 0, 0, 0},
        {{3, 3}, 7, 0, 0, 0, 0},
    };
    const ParkingSpace& first = kSpaces[0];
    EXPECT_EQ(marrowick::first_vehicle_in_bay(vehicles, first), &vehicles[1]);
    EXPECT_EQ(marrowick::find_vehicle_in_bay(vehicles, std::nullopt, first), nullptr)
        << "no handle finds nothing";
    EXPECT_EQ(marrowick::find_vehicle_in_bay(vehicles, EntityHandle{3, 3}, first), &vehicles[2]);
    EXPECT_EQ(marrowick::find_vehicle_in_bay(vehicles, EntityHandle{1, 1}, first), nullptr);
    // A vehicle has moved away from a point once it is at least 3 m from it. It stands at x = 4,
    // so from 1 the distance is exactly 3 m and it is found, while from 1.01 it is 2.99 m and it
    // is not.
    EXPECT_EQ(marrowick::find_vehicle_moved_away(vehicles, EntityHandle{1, 1}, 1, 0), &vehicles[0]);
    EXPECT_EQ(marrowick::find_vehicle_moved_away(vehicles, EntityHandle{1, 1}, 1.01f, 0), nullptr);
    EXPECT_EQ(marrowick::find_vehicle_moved_away(vehicles, std::nullopt, 100, 0), nullptr);
}

TEST(SpaceLookups, TheSpaceHoldingAVehicleAndTheSpaceForAModel) {
    const std::vector<marrowick::SpacePair> pairs{
        {0, kSpaces[0]}, {1, kSpaces[1]}, {3, kSpaces[3]}};
    const NearbyVehicle at_second{{9, 9}, 8, 3.5f, 0, 0, 0};
    EXPECT_EQ(marrowick::find_space_holding_vehicle(pairs, kSpaces, {0, 0, 0}, at_second), 1u);
    EXPECT_EQ(marrowick::find_space_holding_vehicle(pairs, kSpaces, {70, 0, 0}, at_second),
              std::nullopt)
        << "the player is too far";

    const std::vector<ParkedVehicle> saved{saved_at(1, 0, 7), saved_at(1, 4, 8)};
    std::map<size_t, marrowick::SpaceWatch> watches;
    watches[0] = {};
    watches[1].watched_vehicle = EntityHandle{9, 9};
    // The flag chooses between spaces with a watched vehicle (true) and those without (false).
    // Among these, the space whose saved row has the vehicle's model is returned: model 8 is saved
    // at space 1, which is watched.
    EXPECT_EQ(marrowick::find_space_for_model(watches, true, kSpaces, saved, at_second), 1u);
    EXPECT_EQ(marrowick::find_space_for_model(watches, false, kSpaces, saved, at_second),
              std::nullopt)
        << "the unwatched space keeps model 7";
    const NearbyVehicle other_model{{9, 9}, 7, 3.5f, 0, 0, 0};
    EXPECT_EQ(marrowick::find_space_for_model(watches, false, kSpaces, saved, other_model), 0u);
    EXPECT_EQ(marrowick::find_space_for_model(watches, true, kSpaces, saved, other_model),
              std::nullopt);
}

}  // namespace
