// The vehicles' natives of the world: the record of a vehicle's mod items, the fitting of one
// item, and the list of the vehicles near a ped. Records and lists stay where the game put them
// until the world goes, as the game's own would while the mod reads them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "game/world/entities.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

class Vehicles {
public:
    // The reach of the nearby-vehicles list around the ped, and of the nearby peds' list (which
    // holds the ped itself too, as the game's does).
    float nearby_reach = 80.0f;
    float nearby_peds_reach = 120.0f;
    // Items the game will not fit.
    std::vector<uint32_t> refused_items;
    // Hands out records at an address that cannot be read.
    bool unreadable_records = false;

    // The nearby lists' storage is the game's from the start: room for 256 vehicles each.
    Vehicles();

    void install(NativeRegistry& natives, Problems& problems, Entities& entities);

private:
    // The game's mod-items record: the count at 8, the element size at 16, the items from 40.
    uint64_t place_mod_record(const Entity& vehicle);
    uint64_t place_nearby_list(const Entity& ped, Entities& entities, uint8_t type, float reach);

    std::deque<std::vector<uint8_t>> records_;
    // The nearby lists, each written over again some calls later with its storage kept, as the
    // game's own list buffers are: a mod that asks every second reads its list long before then.
    std::array<std::vector<uint8_t>, 8> nearby_lists_;
    size_t next_nearby_ = 0;
};

}  // namespace sim
