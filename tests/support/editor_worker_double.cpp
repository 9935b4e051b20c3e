/*
 * Gives the library a replacement start function that creates a window without a worker, and
 * remembers that window so a test can queue actions into it. The start must be handed over before
 * the library opens an editor, or there is no window here to queue into.
 */
#include "support/editor_worker_double.hpp"

#include <mutex>

#include "host/library_symbols.hpp"

namespace testing_support {
namespace {

// Guards only the pointer below; the window's actions are guarded by the window's own mutex.
std::mutex windows_mutex;
std::shared_ptr<marrowick::EditorWindow> last_window;

using ReplaceWorkerStart = void (*)(WorkerStart);

}  // namespace

bool hand_worker_double_to(const std::string& library_path, const void* exported) {
    auto replace =
        sim::find_library_symbol(library_path, exported, sim::kReplaceHomeWorkerStartSymbol);
    if (!replace) return false;
    // The compiler cannot check this cast: the type must match the library's function exactly.
    reinterpret_cast<ReplaceWorkerStart> (*replace)(start_worker_double);
    return true;
}

marrowick::Result<std::shared_ptr<marrowick::EditorWindow>> start_worker_double(
    const std::string&) {
    auto window = std::make_shared<marrowick::EditorWindow>();
    // The library's own clock, as a real program has it.
    window->last_poll = std::chrono::steady_clock::now();
    std::lock_guard lock(windows_mutex);
    last_window = window;
    return window;
}

std::shared_ptr<marrowick::EditorWindow> last_worker_window() {
    std::lock_guard lock(windows_mutex);
    return last_window;
}

bool queue_editor_actions(const std::vector<marrowick::EditorAction>& actions) {
    // The shared copy keeps the window alive even if another start replaces the last one
    // meanwhile.
    const std::shared_ptr<marrowick::EditorWindow> window = last_worker_window();
    if (!window) return false;
    std::lock_guard lock(window->mutex);
    window->actions.insert(window->actions.end(), actions.begin(), actions.end());
    return true;
}

}  // namespace testing_support
