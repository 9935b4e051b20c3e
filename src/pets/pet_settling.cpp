#include "pets/pet_settling.hpp"

namespace marrowick {

Result<Vector3> settle_pets_here(uint32_t) {
    return fail("pets are not placed on their lots yet");
}

}  // namespace marrowick
