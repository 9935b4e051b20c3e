// A simulated game with its host: the game double, the host double over it, and the mod,
// save and data folders of one player.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "host/host_double.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

struct GameFixture {
    explicit GameFixture(const sim::ImageOptions& options = {});
    // Fails the test for every fault that the doubles saw: a callee-saved register that a
    // frame's CALL or a game script's call of PLAYER_PED_ID did not keep, a handler that did not
    // get its inner CALL's answer, a strong handle misused, a call of the pause menu's functions
    // or of the story's script invocation that did not keep a register or reached the game with
    // other arguments (or whose answer did not come back), a host service
    // called with another field's user data.
    ~GameFixture();
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // natives.tsv in the mod folder, from the game's registry as it is now.
    void write_natives() const;
    // Waits for the line after which start-up starts nothing more.
    bool wait_for_start_up_end(double seconds = 20.0) const;
    // A key held down for two frames and let go for two.
    void press_key(uint8_t key);
    // The player walked to the point at 3 m/s in the game's frames, and two frames more.
    void walk_player_to(sim::World& world, const sim::Vector3& to);

    TempDir root;
    std::string mod_folder;
    std::string save_folder;
    std::unique_ptr<sim::Game> game;
    sim::GameImage* image;
    // Like the real host's table, the host double outlives the fixture: it stays for the rest of
    // the test's process, so that a thread of the library that is still running (a notice
    // banner's worker, the layout saver) never reads a table that was freed.
    sim::HostDouble& host;
    // Set by a test that makes such faults on purpose.
    bool expect_double_faults = false;
};

// The tables of the data folder in the mod folder, 14 Larkspur Rise owned, and the world's natives,
// sign drawables, frames and shipped interiors installed: the home that the editor's end-to-end
// tests stand in. With `doors_and_lamps` the shipped doors stand in the game's door table and
// each interior has its lamps, with their lights, and its light switch.
// Gives the shipped interiors as laid out.
std::vector<sim::ShippedInterior> stand_up_shipped_rise(GameFixture& game, sim::World& world,
                                                        const std::string& data_folder,
                                                        bool doors_and_lamps = false);

// The same Rise with its fixtures (fridges, safe, shower, bed, television) in its interior, the
// ground below its room, and the player the first protagonist with `inventory`: the home where
// the fixtures' end-to-end tests stand.
struct RiseWithFixtures {
    sim::ShippedInterior home{};
    std::vector<sim::EntityHandle> fixtures;  // in the order of the world's home fixtures
};
RiseWithFixtures stand_up_rise_with_its_fixtures(GameFixture& game, sim::World& world,
                                                 const std::string& data_folder,
                                                 uint64_t inventory);

}  // namespace testing_support
