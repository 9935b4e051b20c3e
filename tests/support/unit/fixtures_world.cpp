#include "support/unit/fixtures_world.hpp"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "catalogue/catalogue.hpp"
#include "lib/folders.hpp"
#include "lots/lots_table.hpp"
#include "natives/story_characters.hpp"

namespace testing_support {

FixturesWorld::FixturesWorld() {
    ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
    save.write("marrowick-owned.tsv", fmt::format("# marrowick owned 1: time, key, price, name\n"
                                                  "{}\t{:08x}\t{}\t14 Larkspur Rise\n",
                                                  kBoughtAt, kHome, kPrice));
    const sim::ShippedPlace& place = sim::shipped_place(kHome);
    marrowick::install_property_table(
        {{place.name, kPrice, marrowick::PropertySource::Home, 0, kHome, 0, place.entrance.x,
          place.entrance.y, place.entrance.z}});
    {
        marrowick::LotsTable& lots = marrowick::lots_table();
        std::unique_lock lock(lots.lock);
        lots.rows = {marrowick::LotRow{kHome, marrowick::LotRowKind::Room, false, place.rooms[0]}};
    }
    for (const sim::ShippedInterior& laid :
         sim::add_shipped_interiors(world, game.game->interiors)) {
        if (laid.key == kHome) home = laid;
    }
    fixtures = sim::add_home_fixtures(world, game.game->interiors, home);
    floor = home.room_point.z - sim::kFloorBelowRoomPoint;
    world.probes.ground_z = floor;
    world.follow_frames(game.game->scripts);
    world.inventories.inventory_of[marrowick::kFirstProtagonist] = kInventory;
    sim::Entity& player = world.entities.player();
    player.model = 0x9b22dd8f;
    world.gates.play_interrupted = true;
    context.image_base = base();
    context.mission_flag = game.image->address(sim::kMissionFlag);
    stand_at({home.room_point.x, home.room_point.y - 2, home.room_point.z}, 0);
}

FixturesWorld::~FixturesWorld() {
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
}

sim::Entity& FixturesWorld::fixture(uint64_t model) {
    for (const sim::EntityHandle& handle : fixtures) {
        sim::Entity* entity = world.entities.find(handle);
        if (entity != nullptr && entity->model_hash == model) return *entity;
    }
    throw std::out_of_range("no fixture of that model");
}

marrowick::Vector3 FixturesWorld::in_front_of(uint64_t model, float out, float along) {
    const sim::Entity& entity = fixture(model);
    const float s = std::sin(entity.heading);
    const float c = std::cos(entity.heading);
    return {entity.position.x + along * c + out * s, entity.position.y + along * s - out * c,
            entity.position.z + 1.0f};
}

void FixturesWorld::stand_at(const marrowick::Vector3& at, float heading_degrees) {
    sim::Entity& player = world.entities.player();
    player.position = {at.x, at.y, at.z};
    player.heading = heading_degrees * marrowick::kDegreesToRadians;
    player.interior = 0;
    for (const sim::InteriorZone& zone : world.interiors) {
        if (at.x >= zone.minimum.x && at.x <= zone.maximum.x && at.y >= zone.minimum.y &&
            at.y <= zone.maximum.y && at.z >= zone.minimum.z && at.z <= zone.maximum.z) {
            player.interior = zone.id;
            break;
        }
    }
    world.camera.at = {at.x, at.y, at.z + 0.6f};
    world.camera.heading = heading_degrees;
}

marrowick::Result<std::optional<marrowick::FixtureProbe>> FixturesWorld::probe(
    bool action_under_way) {
    marrowick::Result<std::optional<marrowick::FixtureProbe>> answer = marrowick::fail("not run");
    in_tick([&] { answer = marrowick::player_state_probe(context, action_under_way); });
    return answer;
}

std::vector<std::string> FixturesWorld::lines_of(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
}

}  // namespace testing_support
