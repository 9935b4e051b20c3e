// The per-tick dispatcher: after every game script update, on the game's script thread with
// the in-script flag set, it calls every feature's tick in a fixed order.
// Threads: the script thread only: the script hook is its one caller.
#pragma once

namespace marrowick {

void tick_all();

}  // namespace marrowick
