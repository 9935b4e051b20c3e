// What the game does with its doors when a script asks: a door's open ratio and its lock bits
// change some frames after the native that asks for them, as the game's door system takes them
// up on its own update; the current open ratio is read at once. The doors are those of the
// game's door table (game/door_table.hpp), found by their ids in its slots; the lock bits live
// in the door object's state word in game memory, where the mod reads them.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "game/door_table.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

// One request as the game took it, in order.
struct DoorRequest {
    enum class Kind : uint8_t { Ratio, Lock };
    Kind kind;
    uint64_t door;
    float ratio = 0;          // Ratio: 0 shuts
    uint32_t taken = 0;       // Lock: the bits the script takes over,
    uint32_t locked = 0;      // whether it locks them (bit 0),
    uint32_t given_back = 0;  // and the bits it gives back to the game
};

class WorldDoors {
public:
    // Frames from a request to its effect.
    uint32_t frames_to_take_effect = 3;
    std::vector<DoorRequest> requests;

    void install(NativeRegistry& natives, Problems& problems);
    // The game's door table whose objects the requests change.
    void attach(DoorTable& table) { table_ = &table; }
    // The requests whose frames are up take effect.
    void next_frame();

    float ratio_of(uint64_t door) const;
    void set_ratio(uint64_t door, float ratio) { ratios_[door] = ratio; }

private:
    struct Pending {
        DoorRequest request;
        uint32_t frames_left;
    };
    void apply(const DoorRequest& request);

    DoorTable* table_ = nullptr;
    Problems* problems_ = nullptr;
    std::deque<Pending> pending_;
    std::map<uint64_t, float> ratios_;
    // The game's own lock bits of each door whose bits a script took over.
    std::map<uint64_t, uint32_t> game_bits_;
};

}  // namespace sim
