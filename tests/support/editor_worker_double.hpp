// A stand-in for the furniture editor's worker, for the programs that load the real library:
// the library is handed a start (`replace_home_worker_start`, found in its symbol table) that
// makes the editor's window here, and the program queues into it the actions that the editor's
// panels would queue.
// Threads: `start_worker_double` the library's script thread; the rest the test's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "home/paint/editor_window.hpp"

namespace testing_support {

// The start to hand the library: a fresh window, polled now by the system's clock (the
// library's while no test replaces it), kept as the last window.
marrowick::Result<std::shared_ptr<marrowick::EditorWindow>> start_worker_double(
    const std::string& hint_picture);
using WorkerStart = decltype(&start_worker_double);

// Hands `start_worker_double` to the library loaded from the path, found by its export, through
// its `replace_home_worker_start`; false when the library has no such function.
bool hand_worker_double_to(const std::string& library_path, const void* exported);

// The window of the last editor opened, or null.
std::shared_ptr<marrowick::EditorWindow> last_worker_window();

// Queues the actions into the last window; false without one.
bool queue_editor_actions(const std::vector<marrowick::EditorAction>& actions);

}  // namespace testing_support
