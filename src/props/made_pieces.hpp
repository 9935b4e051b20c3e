// The receiver of the furniture's creations: an object, a tagged object or a home piece that the
// game made is turned to the task's heading (tracked, tracked_headings.hpp), put at the task's
// position, and kept among the finished results until its taker takes it
// (making/creation_tasks.hpp).
// Threads: any thread; the receiver itself runs on the script thread, inside the making tick.
#pragma once

namespace marrowick {

// Registers the receiver for the three kinds; the furniture, the editors and the fixtures
// register it before they ask for an object.
void register_piece_creation_receivers();

}  // namespace marrowick
