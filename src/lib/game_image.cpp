/*
 * Each accessor returns one process-wide cell, made on its first call under the thread-safe
 * initialisation of a local static. The cells are never deleted, so references stay valid through
 * process exit, and filling one leaves the other six empty.
 */
#include "lib/game_image.hpp"

namespace marrowick {

OnceCell<uint64_t>& lamps_game_image() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

OnceCell<uint64_t>& sign_props_game_image() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

OnceCell<uint64_t>& gym_game_image() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

OnceCell<uint64_t>& parking_game_image() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

OnceCell<uint64_t>& preset_objects_game_image() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

OnceCell<uint64_t>& pets_game_image() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

OnceCell<uint64_t>& styling_game_image() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

}  // namespace marrowick
