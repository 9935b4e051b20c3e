// The player's vehicle: the vehicle that the game names, while it is there and answers to the
// player's own ped, with its position.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "natives/player_vehicle.hpp"
#include "support/unit/world_test.hpp"

namespace {

using sim::EntityHandle;

// Puts the player and a vehicle of theirs into the world, so the starting state satisfies each
// condition and a test breaks one at a time.
class PlayerVehicle : public testing_support::WorldTest {
protected:
    PlayerVehicle() {
        world.entities.player().position = {50, 60, 7};
        vehicle = world.entities.add_player_vehicle({51.5f, 60.25f, 7.5f}).handle;
    }
    // Looks the entity up afresh on each call and dereferences without a check, so the vehicle
    // must remain in the entity list, even when it is marked as not present.
    sim::Entity& car() { return *world.entities.find(vehicle); }
    // Runs the lookup inside the script and turns its three outcomes, an error, no vehicle or a
    // position, into one string. If the script body never ran, the string would stay empty and
    // match none of them.
    std::string ask() {
        std::string answer;
        run([&] {
            auto found = marrowick::find_player_entity_position();
            if (!found) {
                answer = "error: " + found.error();
            } else if (!*found) {
                answer = "none";
            } else {
                const marrowick::PlayerVehicle& v = **found;
                answer = fmt::format(
                    "{} at {} {} {}",
                    v.entity == marrowick::EntityHandle(vehicle) ? "the car" : "another",
                    v.position.x, v.position.y, v.position.z);
            }
        });
        return answer;
    }
    EntityHandle vehicle;
};

TEST_F(PlayerVehicle, TheVehicleIsThePlayersWhileItIsThereAndAnswersToThePlayer) {
    EXPECT_EQ(ask(), "the car at 51.5 60.25 7.5");

    const EntityHandle player = world.entities.player_handle();
    sim::Entity other_ped;
    const EntityHandle stranger = world.entities.add(other_ped).handle;
    struct Case {
        const char* what;
        EntityHandle named;   // the vehicle the game names
        EntityHandle driver;  // the ped the vehicle answers to
        bool present;
    };
    // Each case spoils one condition and keeps the others. The last two show that both cells of
    // the driver's handle must match the player's.
    const Case cases[] = {
        {"no vehicle", {}, player, true},
        {"a vehicle that is gone", vehicle, player, false},
        {"another ped's", vehicle, stranger, true},
        {"nobody's", vehicle, {}, true},
        // Only one of the two cells is the player's.
        {"half the player's handle", vehicle, {player.index, 0}, true},
        {"the other half", vehicle, {0, player.tag}, true},
    };
    // All three fields are set in each round, so nothing carries over from the case before.
    for (const Case& c : cases) {
        world.entities.player_vehicle = c.named;
        car().present = c.present;
        car().owner_script = {c.driver.index, c.driver.tag};
        EXPECT_EQ(ask(), "none") << c.what;
    }
}

TEST_F(PlayerVehicle, AFailingNativeIsPassedOn) {
    // A failing native must surface as an error and not be taken for "none".
    break_native(sim::native::kPlayerVehicle.hash);
    EXPECT_EQ(ask(), "error: " + testing_support::broken_text(0, 2));
}

}  // namespace
