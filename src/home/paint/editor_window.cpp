#include "home/paint/editor_window.hpp"

#include "language/translations.hpp"

namespace marrowick {

std::shared_ptr<EditorWindow> make_editor_window(Instant now) {
    auto window = std::make_shared<EditorWindow>();
    window->last_poll = now;
    return window;
}

Result<EditorPoll> poll_editor_window(EditorWindow& window, Instant now) {
    std::lock_guard lock(window.mutex);
    if (window.ended || now - window.last_poll > kEditorPollTimeout) {
        return fail(std::string(tr("Pointer released")));
    }
    window.last_poll = now;
    EditorPoll poll;
    poll.actions.swap(window.actions);
    poll.aspect = window.aspect;
    return poll;
}

void post_editor_views(EditorWindow& window, const SessionView& views) {
    std::lock_guard lock(window.mutex);
    if (!window.view || !(*window.view == views)) window.view = views;
}

void drop_editor_window_handle(std::shared_ptr<EditorWindow>& handle) {
    if (!handle) return;
    {
        std::lock_guard lock(handle->mutex);
        handle->ended = true;
    }
    handle.reset();
}

}  // namespace marrowick
