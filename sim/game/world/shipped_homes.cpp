/*
 * Keeps the tables of the shipped places, sets, pieces, doors and shutters as function-local
 * statics and turns them into world state. One of the two adding functions fills a door table and
 * attaches it to the world; the other builds a pool interior for each room point and ties it to a
 * zone and a room of the world. The place's key joins the tables to each other, and the order of
 * the places decides the order of the interiors and their room numbers.
 */
#include "game/world/shipped_homes.hpp"

#include <stdexcept>

namespace sim {

const std::vector<ShippedPlace>& shipped_places() {
    // Built on the first call and constant after it, so references into it stay good. A place put
    // in the middle moves the room numbers of the later ones: Cliffside Cottage comes after three
    // places of one room each and so gets room 0x503.
    static const std::vector<ShippedPlace> places{
        {0x1a2b0001,
         "14 Larkspur Rise",
         {-1196.80f, -337.90f, 38.40f},
         {{-1193.50f, -331.00f, 39.60f}},
         0},
        {0x1a2b0002,
         "Dunmore Lane Bungalow",
         {318.40f, 1774.60f, 12.90f},
         {{322.00f, 1770.00f, 13.40f}},
         0},
        {0x1a2b0006,
         "Apartment 5C, Marlow Tower",
         {-612.30f, 214.80f, 81.10f},
         {{-608.90f, 219.30f, 81.60f}},
         0},
        {0xe0010001,
         "Cliffside Cottage",
         {-1840.50f, 980.20f, 64.30f},
         {{-1838.00f, 984.50f, 64.90f}},
         0},
        {0xe0010002,
         "Old Mill House",
         {2215.70f, 3302.40f, 44.90f},
         {{2219.20f, 3306.80f, 45.50f}},
         0},
        {0x1a2b0003,
         "Ridgeview Lock-Up",
         {-91.20f, 605.40f, 205.40f},
         {{-88.00f, 612.00f, 206.30f}},
         0x242f09fb},
        {0x1a2b0004,
         "Pier Nine Garage",
         {1504.60f, -2211.30f, 6.80f},
         {{1505.00f, -2204.50f, 7.80f}},
         0x3a65e599},
    };
    return places;
}

// Searches the table in order and answers a reference into it. An unknown key throws, so the
// caller never has an empty place to check for.
const ShippedPlace& shipped_place(uint32_t key) {
    for (const ShippedPlace& place : shipped_places()) {
        if (place.key == key) return place;
    }
    throw std::out_of_range("no shipped place of that key");
}

const std::vector<ShippedSet>& shipped_sets() {
    static const std::vector<ShippedSet> sets{
        {0x1a2b0006, 0x6c1e0a01, true},   // plain walls
        {0x1a2b0006, 0x6c1e0a02, false},  // panelled walls
    };
    return sets;
}

const std::vector<ShippedPiece>& shipped_pieces() {
    static const std::vector<ShippedPiece> pieces{
        {0x85a0bcc1, {1.5f, 0.5f, -0.9f}},   // armchair
        {0x4a24e39a, {-1.5f, 2.0f, -0.9f}},  // sofa
        {0xc41f9dfd, {0.0f, 1.0f, -0.9f}},   // coffee table
    };
    return pieces;
}

const std::vector<ShippedPiece>& shipped_lamp_pieces() {
    static const std::vector<ShippedPiece> pieces{
        {0xd0b0090d, {2.0f, 1.5f, -0.4f}},                      // table lamp, on a side table
        {0x6b68b48e, {-2.2f, 0.5f, -0.9f}},                     // floor lamp
        {0x5e17c400, {0.5f, -1.2f, 0.3f}, kShippedSwitchName},  // the light switch
    };
    return pieces;
}

const std::vector<ShippedDoor>& shipped_doors() {
    static const std::vector<ShippedDoor> doors{
        {0x1a2b0001, 0x7a91c3e0d45b2f10, kGarageDoor, {-1183.40f, -343.20f, 38.10f}},
        {0x1a2b0001, 0x7a91c3e0d45b2f11, kGate, {-1199.00f, -323.00f, 39.40f}},
    };
    return doors;
}

const std::vector<ShippedShutter>& shipped_shutters() {
    static const std::vector<ShippedShutter> shutters{
        {0x1a2b0003, 0x7d46c4046df27bd2},  // Ridgeview Lock-Up's
        {0x1a2b0004, 0xe16ea22ea686270f},  // Pier Nine Garage's
    };
    return shutters;
}

void add_shipped_doors(World& world, DoorTable& table) {
    // A table that already has groups keeps them; only one without any is reset, before the first
    // door goes in.
    if (table.groups() == 0) table.reset(1);
    for (const ShippedDoor& door : shipped_doors())
        table.add_door(door.id, door.kind);
    for (const ShippedShutter& shutter : shipped_shutters())
        table.add_shutter(shutter.id);
    world.doors.attach(table);
}

std::vector<ShippedInterior> add_shipped_interiors(World& world, InteriorPool& pool,
                                                   bool with_lamps) {
    std::vector<ShippedInterior> laid;
    uint32_t room = 0x500;
    for (const ShippedPlace& place : shipped_places()) {
        for (const Vector3& at : place.rooms) {
            PoolInterior interior;
            interior.position = at;
            for (const ShippedSet& set : shipped_sets()) {
                // Sets of other places are passed over, so a place without sets gets an interior
                // with nothing defined. Apartment 5C gets two defined hashes and one active one.
                if (set.key != place.key) continue;
                interior.defined.push_back({set.hash, 0});
                if (set.on) interior.active.push_back(set.hash);
            }
            // A copy, because the lamps are appended to it and the static table must stay at its
            // three pieces for the next room and the next call.
            std::vector<ShippedPiece> pieces = shipped_pieces();
            if (with_lamps) {
                const auto& lamps = shipped_lamp_pieces();
                pieces.insert(pieces.end(), lamps.begin(), lamps.end());
            }
            for (const ShippedPiece& piece : pieces) {
                PoolEntity entity;
                entity.model = piece.model;
                // The pool's entities are placed relative to the room point, unlike the world's
                // lamps below, which need the sum of both.
                entity.position = piece.offset;
                entity.word = piece.name;
                entity.tag = 0x7A6;
                interior.entities.push_back(entity);
            }
            const uint32_t id = pool.add(interior);
            if (with_lamps) {
                // With lamps, these pieces exist twice: as entities of the pool's interior and as
                // objects of the world that name the interior's id, which is why the pool must
                // answer the id first.
                for (const ShippedPiece& piece : shipped_lamp_pieces()) {
                    Entity lamp;
                    lamp.type = kObjectType;
                    lamp.model = piece.model;
                    lamp.model_hash = piece.model;
                    // For the table lamp at 14 Larkspur Rise, -1193.5 + 2.0, -331.0 + 1.5 and 39.6
                    // - 0.4 give (-1191.5, -329.5, 39.2).
                    lamp.position = {at.x + piece.offset.x, at.y + piece.offset.y,
                                     at.z + piece.offset.z};
                    lamp.interior = id;
                    Entity& added = world.entities.add(lamp);
                    // Only the light switch has a name, so a name of 0 picks out the lamps. The
                    // switch stands in the world but gets no lights; the floor lamp gets two of
                    // 0.9 and the table lamp one of 1.0.
                    if (piece.name == 0) {
                        world.lamps.give_lights(added, false,
                                                piece.model == 0x6b68b48e
                                                    ? std::vector<float>{0.9f, 0.9f}
                                                    : std::vector<float>{1.0f});
                    }
                }
            }
            // The zone is 12 by 12 and 9 high. Around a room point at height 39.6 it reaches from
            // 36.6 to 45.6.
            const Vector3 low{at.x - kShippedZoneHalfSide, at.y - kShippedZoneHalfSide,
                              at.z - kShippedZoneBelow};
            const Vector3 high{at.x + kShippedZoneHalfSide, at.y + kShippedZoneHalfSide,
                               at.z + kShippedZoneAbove};
            // The interior's zone and the room share one box, so that a point inside it belongs to
            // both or to neither.
            world.interiors.push_back({low, high, id});
            world.entities.rooms.push_back({low, high, room});
            laid.push_back({place.key, at, id, room});
            ++room;
        }
    }
    world.player_interior_by_zones = true;
    return laid;
}

}  // namespace sim
