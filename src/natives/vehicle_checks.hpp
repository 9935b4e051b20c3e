// The typed natives that tell whether a vehicle may be taken over: anyone in it, whether it can
// be driven, the wanted level of a ped and the script that a script word names.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// True when anyone sits in the vehicle.
Result<bool> is_vehicle_occupied(EntityHandle vehicle);
// False when the game says the vehicle cannot be driven.
Result<bool> is_vehicle_driveable(EntityHandle vehicle);
// The ped's wanted level as the game's 32-bit value (0: not wanted).
Result<uint32_t> read_ped_wanted(EntityHandle ped);
// The hash of the script that a non-zero script word names.
Result<uint32_t> read_script_word_hash(uint64_t script_word);

}  // namespace marrowick
