/*
 * Stands up a simulated game and a host double over the temporary folders of one test, and turns
 * the faults that the doubles recorded into test failures at the end. The constructor joins the
 * two, and the stand_up functions then fill the mod folder and install a world's parts in the
 * game. The fuller of them builds on the plainer one. Key presses and walks take effect through
 * frames run on the game's thread.
 */
#include "support/game_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "game/world/home_fixtures.hpp"
#include "game/world/shipped_homes.hpp"

namespace testing_support {
namespace {

// Adds a new host double at each call; only the list is shared, and the mutex guards it. The list
// holds pointers, so a reference given out earlier stays valid when the vector grows.
sim::HostDouble& host_for_the_process() {
    // Reachable to the end, so the leak checker counts none of them as lost.
    static auto* hosts = new std::vector<std::unique_ptr<sim::HostDouble>>();
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return *hosts->emplace_back(std::make_unique<sim::HostDouble>());
}

}  // namespace

// Members are initialised in the order of their declaration: `root` comes before the folders made
// from it, and `game` before `image`, which points into it.
GameFixture::GameFixture(const sim::ImageOptions& options)
    : mod_folder(root.mkdir("mods")),
      save_folder(root.path() + "/profile"),
      game(std::make_unique<sim::Game>(options)),
      image(&game->image),
      host(host_for_the_process()) {
    host.set_mod_folder(mod_folder);
    host.set_save_folder(save_folder);
    host.set_near_region(image->near_region(), image->near_region_size());
    host.set_image_base(image->address());
    host.set_thread_block_source(&sim::GameCreation::calling_thread_block);
}

// The body runs before the members are destroyed, so `game` can still be asked for its faults.
// `expect_double_faults` silences all of the lists below, not just one.
GameFixture::~GameFixture() {
    if (expect_double_faults) return;
    for (const std::string& reg : game->scripts.register_faults())
        ADD_FAILURE() << "the frame task's CALL did not keep " << reg;
    for (const std::string& fault : game->creation.faults())
        ADD_FAILURE() << "game: " << fault;
    for (const std::string& fault : game->menu.faults())
        ADD_FAILURE() << "game: " << fault;
    for (const std::string& fault : game->story.faults())
        ADD_FAILURE() << "game's story: " << fault;
    for (const std::string& fault : host.user_data_faults())
        ADD_FAILURE() << "host: " << fault;
}

void GameFixture::write_natives() const {
    game->natives.write_table(mod_folder);
}

std::vector<sim::ShippedInterior> stand_up_shipped_rise(GameFixture& game, sim::World& world,
                                                        const std::string& data_folder,
                                                        bool doors_and_lamps) {
    // Without an overwrite option the copy throws when a file of the same name is already in the
    // mod folder, so this runs once for a fixture.
    std::filesystem::copy(data_folder, game.mod_folder, std::filesystem::copy_options::recursive);
    game.root.write("profile/marrowick-owned.tsv",
                    "# marrowick owned 1: time, key, price, name\n"
                    "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n");
    world.install(game.game->natives);
    world.install_sign_drawables(*game.image, game.game->props);
    world.follow_frames(game.game->scripts);
    if (doors_and_lamps) {
        world.models.add_furniture();
        world.install_lamp_lights(*game.image, game.game->props, game.game->lights);
        sim::add_shipped_doors(world, game.game->doors);
    }
    return sim::add_shipped_interiors(world, game.game->interiors, doors_and_lamps);
}

RiseWithFixtures stand_up_rise_with_its_fixtures(GameFixture& game, sim::World& world,
                                                 const std::string& data_folder,
                                                 uint64_t inventory) {
    constexpr uint32_t kRise = 0x1a2b0001;
    RiseWithFixtures rise;
    // The owned file written by this call names the same key, 1a2b0001. `rise.home` keeps its
    // zeroes unless an interior with that key comes back.
    for (const sim::ShippedInterior& laid : stand_up_shipped_rise(game, world, data_folder)) {
        if (laid.key == kRise) rise.home = laid;
    }
    rise.fixtures = sim::add_home_fixtures(world, game.game->interiors, rise.home);
    world.probes.ground_z = rise.home.room_point.z - sim::kFloorBelowRoomPoint;
    world.inventories.inventory_of[sim::kFirstProtagonist] = inventory;
    world.entities.player().model = 0x9b22dd8f;
    return rise;
}

bool GameFixture::wait_for_start_up_end(double seconds) const {
    return host.wait_for_start_up_end(seconds);
}

void GameFixture::press_key(uint8_t key) {
    host.set_key_down(key, true);
    // The frames between the two changes let code that polls the key see it down, and then up
    // before the next press.
    game->thread.run_frames(2);
    host.set_key_down(key, false);
    game->thread.run_frames(2);
}

void GameFixture::walk_player_to(sim::World& world, const sim::Vector3& to) {
    world.walk_player_to(to, 3);
    game->thread.run_until([&] { return !world.is_player_walking(); }, 400);
    game->thread.run_frames(2);
}

}  // namespace testing_support
