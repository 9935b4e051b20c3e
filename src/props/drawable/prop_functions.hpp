// The game's routines and globals that the sign props use, found once in the supported build:
// its code at ten places is compared with the build's before anything of it is called.
// Threads: the script thread only (each routine is the game's code, called inside its script
// update); `check_prop_functions` any thread.
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct PropGameFunctions {
    uint64_t entity_address = 0;
    uint64_t create_buffer = 0;
    uint64_t texture_name = 0;
    uint64_t texture_file = 0;
    uint64_t texture_request = 0;
    uint64_t find_parameter = 0;
    uint64_t set_parameter = 0;
    uint64_t registry_object = 0;
    // The global that holds the texture-request list's owner, and the texture table's record.
    uint64_t texture_requests = 0;
    uint64_t texture_table = 0;
};

// Compares the ten places in their order and stops at the first that differs: "native props
// disabled, mismatch at {:x}" with its image offset; the two loads' globals through their
// rip-relative operands.
Result<PropGameFunctions> check_prop_functions(uint64_t image_base);

// The entity's address in the game, 0 for a handle that is not valid.
uint64_t find_entity_address(const PropGameFunctions& functions, EntityHandle entity);

}  // namespace marrowick
