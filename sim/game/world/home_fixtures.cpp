/*
 * Holds two fixed tables, one of fixture models with their boxes and one of which model stands
 * where in which home, and turns them into objects of a world. `add_home_fixtures` first hands the
 * boxes to the world's models, then places the rows whose home is the interior's key. The handles
 * it gathers become the interior's fixture set, which is then switched on in the pool. The tables
 * are built on first use and do not change afterwards, so the references handed out stay good.
 */
#include "game/world/home_fixtures.hpp"

#include <string_view>

namespace sim {

const std::vector<FixtureModel>& fixture_models() {
    // The televisions share one box, 1.2 m wide, 0.25 m deep and 1.3 m high, so a row for one
    // needs its hash alone.
    auto television = [](uint64_t model) {
        return FixtureModel{model, "television", {-0.6f, -0.25f, 0}, {0.6f, 0, 1.3f}};
    };
    static const std::vector<FixtureModel> models{
        {0x132342c7eeb5d4e3, "fridge", {-0.35f, -0.76f, 0}, {0.35f, 0, 1.8f}},
        {0x09a0d144a0f5e9c6, "fridge", {-0.45f, -0.97f, 0}, {0.45f, 0, 1.9f}},
        {0xa70d57cbc99e2931, "fridge", {-0.4f, -0.9f, 0}, {0.4f, 0, 1.85f}},
        {0x7e2b3f6f28c8fcf7, "fridge", {-0.4f, -0.9f, 0}, {0.4f, 0, 2.0f}},
        {0x5c5dd3fbe570ffe9, "safe", {-0.35f, -0.6f, 0}, {0.35f, 0, 1.3f}},
        {0x5b0a420bc93c830c, "safe", {-0.25f, -0.3f, 0}, {0.25f, 0, 0.4f}},
        {0x8ab599a425f7f1dc, "shower", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.05f}},
        {0xde261edfeeb3c4b0, "shower", {-0.45f, -0.45f, 0}, {0.45f, 0.45f, 0.04f}},
        {0x7466528906fcf17c, "bed", {-1.0f, -2.2f, 0}, {1.0f, 0, 0.62f}},
        {0x9b860b24a71c8c4e, "bed", {-0.95f, -2.2f, 0}, {0.95f, 0, 0.6f}},
        {0xcbde31f1588f3ecd, "bed", {-0.6f, -2.1f, 0}, {0.6f, 0, 0.6f}},
        {0x8a5f57d568255655, "bed", {-1.05f, -2.4f, 0}, {1.05f, 0, 0.615f}},
        television(0x19215db8d4ab6aae),
        television(0x1b1aaaa8ec59cbb0),
        television(0x420eb3a4618ff6f8),
        television(0x43b64b295d4236e7),
        television(0x5379173911241ac2),
        television(0x7b6178e02aee5083),
        television(0x962977a7f240e27a),
        television(0xa19e723408a2e419),
        television(0xb7e81cb83d1f4cc7),
        television(0xd7d2bdd6378113fe),
        television(0xf382db93570459ff),
        television(0x55d4c39a585bcd93),
        television(0x3a012c111af9fd45),
        television(0x02164ce804ddc743),
    };
    return models;
}

// A home's rows share its key. The first three homes have five fixtures, the last two have a
// fridge, a bed and a television. The row order matters to callers, since the handles come back in
// it. A model used here needs a row in `fixture_models` too, or it gets neither box nor kind.
const std::vector<HomeFixture>& home_fixtures() {
    // Along the walls of each interior's 12 m zone, clear of the three built pieces near its
    // room point, each facing into the room: heading 0 faces -y, 90 faces +x.
    static const std::vector<HomeFixture> fixtures{
        {0x1a2b0001, 0x132342c7eeb5d4e3, -4.0f, 4.5f, 0},
        {0x1a2b0001, 0x5c5dd3fbe570ffe9, 4.5f, 4.5f, 0},
        {0x1a2b0001, 0x8ab599a425f7f1dc, 4.0f, -4.0f, 0},
        {0x1a2b0001, 0x7466528906fcf17c, -3.5f, -1.0f, 90},
        {0x1a2b0001, 0xf382db93570459ff, 0.0f, 5.0f, 0},
        {0x1a2b0002, 0x09a0d144a0f5e9c6, -4.0f, 4.5f, 0},
        {0x1a2b0002, 0x5b0a420bc93c830c, 4.5f, 4.5f, 0},
        {0x1a2b0002, 0xde261edfeeb3c4b0, 4.0f, -4.0f, 0},
        {0x1a2b0002, 0x9b860b24a71c8c4e, -3.5f, -1.0f, 90},
        {0x1a2b0002, 0x19215db8d4ab6aae, 0.0f, 5.0f, 0},
        {0x1a2b0006, 0xa70d57cbc99e2931, -4.0f, 4.5f, 0},
        {0x1a2b0006, 0x5c5dd3fbe570ffe9, 4.5f, 4.5f, 0},
        {0x1a2b0006, 0x8ab599a425f7f1dc, 4.0f, -4.0f, 0},
        {0x1a2b0006, 0xcbde31f1588f3ecd, -3.5f, -1.0f, 90},
        {0x1a2b0006, 0x420eb3a4618ff6f8, 0.0f, 5.0f, 0},
        {0xe0010001, 0x7e2b3f6f28c8fcf7, -4.0f, 4.5f, 0},
        {0xe0010001, 0x7466528906fcf17c, -3.5f, -1.0f, 90},
        {0xe0010001, 0x43b64b295d4236e7, 0.0f, 5.0f, 0},
        {0xe0010002, 0x132342c7eeb5d4e3, -4.0f, 4.5f, 0},
        {0xe0010002, 0x9b860b24a71c8c4e, -3.5f, -1.0f, 90},
        {0xe0010002, 0x5379173911241ac2, 0.0f, 5.0f, 0},
    };
    return fixtures;
}

namespace {

// Compares the full 64-bit hash, not the low half under which the boxes are filed.
const char* what_of(uint64_t model) {
    for (const FixtureModel& known : fixture_models()) {
        if (known.model == model) return known.what;
    }
    return "";
}

}  // namespace

std::vector<EntityHandle> add_home_fixtures(World& world, InteriorPool& pool,
                                            const ShippedInterior& interior) {
    for (const FixtureModel& model : fixture_models()) {
        // Boxes are filed under the low 32 bits of the hash, the same half that `entity.model`
        // gets below, so the two must be cut alike. This covers the whole table, not just the
        // models of this home.
        world.models.shapes[static_cast<uint32_t>(model.model)] = {model.minimum, model.maximum};
    }
    std::vector<EntityHandle> added;
    const Vector3& room = interior.room_point;
    for (const HomeFixture& fixture : home_fixtures()) {
        // An interior whose key has no rows ends with an empty set, which is still recorded and
        // switched on.
        if (fixture.home != interior.key) continue;
        Entity entity;
        entity.type = kObjectType;
        entity.model = fixture.model & 0xFFFFFFFF;
        entity.model_hash = fixture.model;
        // With a room point of (10, 20, 5), the fridge at (-4, 4.5) stands at (6, 24.5, 4): the
        // offset is added along the world's axes and the height drops by the 1 m to the floor.
        entity.position = {room.x + fixture.x, room.y + fixture.y, room.z - kFloorBelowRoomPoint};
        // The table has degrees and the entity takes radians: 90 becomes about 1.5708.
        entity.heading = fixture.heading_degrees * 0.017453292f;
        entity.interior = interior.interior;
        entity.room = interior.room;
        // A shower's tray is walked on and its glass let through: probes pass it.
        entity.solid = std::string_view(what_of(fixture.model)) != "shower";
        added.push_back(world.entities.add(entity).handle);
    }
    // Assigned, not appended: a list already recorded for this interior's fixture set is replaced.
    world.entity_sets[{interior.interior, kFixtureSet}] = added;
    pool.set_active(interior.interior, {kFixtureSet});
    return added;
}

}  // namespace sim
