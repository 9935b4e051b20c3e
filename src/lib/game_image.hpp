// The base address of the supported game image once start-up found it.
// Threads: start-up fills the cells on the start thread; any thread reads them.
#pragma once

#include <cstdint>

#include "lib/once_cell.hpp"

namespace marrowick {

// Read by the lamps tick.
OnceCell<uint64_t>& lamps_game_image();
// Read by the sign props tick.
OnceCell<uint64_t>& sign_props_game_image();
// Read by the gym tick: the bench's bar is made only once it is set.
OnceCell<uint64_t>& gym_game_image();
// Filled by the parking table's loader before it reads its table; the game's property slot
// table is only looked up once it is set.
OnceCell<uint64_t>& parking_game_image();
// Filled by the furniture table's loader: the presets create no object before it is set.
OnceCell<uint64_t>& preset_objects_game_image();
// Read by the pets tick: no animal is asked for before it is set.
OnceCell<uint64_t>& pets_game_image();
// Filled by the set labels' loader, for the styling of interiors.
OnceCell<uint64_t>& styling_game_image();

}  // namespace marrowick
