// The owned home "Rise" of `OwnedHomeWorld` with a yard: its lot (90..110 by 40..60) is ground
// at 10 m, outdoors, where a bench of the game stands beside its twin, the yard survey of the
// bench in the tables folder with doors.tsv, parking.tsv and furnishings.tsv beside it, the
// player on the lot, and one of the game's scripts asking for objects in every frame. Each tick
// runs the making tick and then the yard tick, as the dispatcher does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/unit/owned_home_world.hpp"

namespace testing_support {

class YardWorld : public OwnedHomeWorld {
protected:
    static constexpr uint64_t kBench = 0xbe0c'0000'0000'5151;  // the model cell
    static constexpr uint32_t kBenchTint = 3;
    static constexpr sim::Vector3 kSource{95, 45, 10};
    static constexpr sim::Vector3 kNeighbour{95, 48, 10};
    static constexpr sim::Vector3 kPad{100, 45, 10};
    // Where the player stands: on the lot, clear of the pieces and the target.
    static constexpr sim::Vector3 kOnLot{97, 53, 11};

    YardWorld();
    void SetUp() override;

    // The survey's text: the bench, its twin, the pad and one path along the lot's far side.
    static std::string survey_text();
    // Writes marrowick-yard.tsv for the offsets.
    void save_move(int64_t x_offset, int64_t y_offset);
    std::string move_path() const { return game.save_folder + "/marrowick-yard.tsv"; }
    // Loads the tables and the yard; the answer of `load_yard`.
    std::string load();
    // `seconds` of the clock, then one tick.
    void step(double seconds = 0.7);
    // Steps until the yard's status line has been logged, at most `most` steps.
    bool step_until(const std::string& status, int most = 40);
    // The yard's lines ("yard: ...").
    std::vector<std::string> yard_lines() const { return lines("yard: "); }
    sim::Entity& source() { return *world.entities.find(source_handle); }
    sim::Entity& neighbour() { return *world.entities.find(neighbour_handle); }
    // The objects of the bench's model made by the game (copies).
    std::vector<sim::Entity*> copies();
    uint64_t base() const { return game.image->address(); }

    sim::EntityHandle source_handle;
    sim::EntityHandle neighbour_handle;
};

}  // namespace testing_support
