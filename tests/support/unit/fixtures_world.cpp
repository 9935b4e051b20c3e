/*
 * Builds a test world in which one shipped home is owned and has its fixtures, then lets tests
 * move the player, run the fixture probe in a tick and add homes or objects. Ownership comes from
 * the list `places`: the owned file, the property table and the lots table are rebuilt from it
 * together. The constructor lays the interiors, takes the home from them, adds its fixtures, and
 * places the player last.
 */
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

namespace {

// Writes the owned file and fills the property and lots tables with the places.
void own(TempDir& save, const std::vector<FixturesPlace>& places) {
    // The file and both tables are replaced whole, so `places` must still hold the homes added
    // earlier. The first home's line starts 1767225600, 1a2b0001, 385000, parted by tabs; the key
    // is padded to eight hex digits.
    std::string owned = "# marrowick owned 1: time, key, price, name\n";
    std::vector<marrowick::Property> rows;
    std::vector<marrowick::LotRow> lots;
    for (const FixturesPlace& place : places) {
        owned += fmt::format("{}\t{:08x}\t{}\t{}\n", place.bought_at, place.key, place.price,
                             place.name);
        rows.push_back({place.name, place.price, marrowick::PropertySource::Home, 0, place.key, 0,
                        place.entrance.x, place.entrance.y, place.entrance.z});
        lots.push_back({place.key, marrowick::LotRowKind::Room, false, place.room_point});
    }
    save.write("marrowick-owned.tsv", owned);
    marrowick::install_property_table(std::move(rows));
    marrowick::LotsTable& table = marrowick::lots_table();
    std::unique_lock lock(table.lock);
    table.rows = std::move(lots);
}

}  // namespace

FixturesWorld::FixturesWorld() {
    ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
    const sim::ShippedPlace& place = sim::shipped_place(kHome);
    places.push_back({kHome, place.name, place.entrance, place.rooms[0], kBoughtAt, kPrice});
    own(save, places);
    for (const sim::ShippedInterior& laid :
         sim::add_shipped_interiors(world, game.game->interiors)) {
        if (laid.key == kHome) home = laid;
    }
    fixtures = sim::add_home_fixtures(world, game.game->interiors, home);
    floor = home.room_point.z - sim::kFloorBelowRoomPoint;
    world.probes.ground_z = floor;
    world.follow_frames(game.game->scripts);
    world.install_drink_list(*game.image);
    game.game->hub.make_hub(2);
    world.inventories.inventory_of[marrowick::kFirstProtagonist] = kInventory;
    sim::Entity& player = world.entities.player();
    player.model = 0x9b22dd8f;
    context.image_base = base();
    context.mission_flag = game.image->address(sim::kMissionFlag);
    // Two metres from the room point towards -y and facing +y, so the player looks at that point.
    stand_at({home.room_point.x, home.room_point.y - 2, home.room_point.z}, 0);
}

// The variable is cleared before the member `save` deletes the folder that it names.
FixturesWorld::~FixturesWorld() {
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
}

sim::Entity& FixturesWorld::fixture(uint64_t model) {
    // A handle whose entity is gone is skipped, and the first match wins. A missing model throws,
    // so callers have no null to check.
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
    // The front is the entity's local -y, turned by its heading in radians. At heading 0, `out` 1
    // gives (x, y - 1) and `along` 1 gives (x + 1, y); at a quarter turn they give (x + 1, y) and
    // (x, y + 1).
    return {entity.position.x + along * c + out * s, entity.position.y + along * s - out * c,
            entity.position.z + 1.0f};
}

void FixturesWorld::stand_at(const marrowick::Vector3& at, float heading_degrees) {
    sim::Entity& player = world.entities.player();
    player.position = {at.x, at.y, at.z};
    // Entities keep radians, while the camera below takes degrees.
    player.heading = heading_degrees * marrowick::kDegreesToRadians;
    // Outside the zones the interior stays 0; where zones overlap, the first in the list wins, and
    // points on a bound count as inside.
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

marrowick::Result<std::optional<marrowick::FixtureSpot>> FixturesWorld::probe(
    bool action_under_way) {
    // Starts as a failure, so a tick that never ran the probe can't pass for one that found no
    // fixture.
    marrowick::Result<std::optional<marrowick::FixtureSpot>> answer = marrowick::fail("not run");
    in_tick([&] { answer = marrowick::player_state_probe(context, action_under_way); });
    return answer;
}

std::pair<uint32_t, uint32_t> FixturesWorld::add_owned_place(const FixturesPlace& place,
                                                             std::vector<sim::PoolEntity> pieces) {
    places.push_back(place);
    own(save, places);
    clock.advance(marrowick::seconds_f(2));  // past the owned keys' cache
    sim::PoolInterior pool;
    pool.position = {place.room_point.x, place.room_point.y, place.room_point.z};
    pool.entities = std::move(pieces);
    const uint32_t interior = game.game->interiors.add(pool);
    const sim::Vector3 low{place.room_point.x - 6, place.room_point.y - 6, place.room_point.z - 3};
    const sim::Vector3 high{place.room_point.x + 6, place.room_point.y + 6, place.room_point.z + 6};
    // The new place is already in the list, so the first home added gets room 0x702, and later
    // ones count up from there.
    const uint32_t room = 0x700 + static_cast<uint32_t>(places.size());
    world.interiors.push_back({low, high, interior});
    world.entities.rooms.push_back({low, high, room});
    return {interior, room};
}

sim::Entity& FixturesWorld::add_object(uint64_t model, const marrowick::Vector3& at,
                                       float heading_degrees, uint32_t interior, uint32_t room) {
    sim::Entity entity;
    entity.type = sim::kObjectType;
    // Keeps the low 32 bits here and the full value in `model_hash`. The object does not join
    // `fixtures`, so `fixture` won't find it.
    entity.model = model & 0xFFFFFFFF;
    entity.model_hash = model;
    entity.position = {at.x, at.y, at.z};
    entity.heading = heading_degrees * marrowick::kDegreesToRadians;
    entity.interior = interior;
    entity.room = room;
    return world.entities.add(entity);
}

std::vector<std::string> FixturesWorld::lines_of(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
}

}  // namespace testing_support
