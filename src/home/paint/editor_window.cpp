/*
 * Passes actions one way and views the other through one mutex. The tick's poll and post try the
 * lock once and go on without it; the worker's hold retries until it succeeds. Each successful
 * poll also renews the time by which the worker judges whether to go on.
 */
#include "home/paint/editor_window.hpp"

#include "language/translations.hpp"
#include "lib/threads.hpp"

namespace marrowick {

std::shared_ptr<EditorWindow> make_editor_window(Instant now) {
    auto window = std::make_shared<EditorWindow>();
    window->last_poll = now;
    return window;
}

std::unique_lock<std::mutex> hold_editor_window(EditorWindow& window) {
    return hold_by_trying(window.mutex);
}

Result<EditorPoll> poll_editor_window(EditorWindow& window, Instant now) {
    const std::unique_lock lock(window.mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        EditorPoll passed_over;
        // A busy window gives an empty list, not a failure, which would read as an ended worker.
        passed_over.aspect = window.aspect.load(std::memory_order_relaxed);
        return passed_over;
    }
    if (window.ended || now - window.last_poll > kEditorPollTimeout) {
        return fail(std::string(tr("Pointer released")));
    }
    window.last_poll = now;
    EditorPoll poll;
    poll.actions.swap(window.actions);
    poll.aspect = window.aspect.load(std::memory_order_relaxed);
    return poll;
}

void post_editor_views(EditorWindow& window, const SessionView& views) {
    const std::unique_lock lock(window.mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    if (!window.view || !(*window.view == views)) window.view = views;
}

void drop_editor_window_handle(std::shared_ptr<EditorWindow>& handle) {
    if (!handle) return;
    {
        // The inner scope frees the mutex before the reset, which may destroy the window and the
        // mutex with it.
        std::lock_guard lock(handle->mutex);
        handle->ended = true;
    }
    handle.reset();
}

}  // namespace marrowick
