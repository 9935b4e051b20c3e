/*
 * Keeps one process-wide flag that starts false and is never cleared.
 */
#include "natives/gym/gym_equipment.hpp"

#include <atomic>

namespace marrowick {
namespace {

std::atomic<bool> gym_available{false};

}  // namespace

void set_gym_equipment_available() {
    // Pairs with the acquire load: whoever reads true also sees what was written before this
    // store.
    gym_available.store(true, std::memory_order_release);
}

bool is_gym_equipment_available() {
    return gym_available.load(std::memory_order_acquire);
}

}  // namespace marrowick
