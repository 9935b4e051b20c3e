// The one record between the home tick and the editor's worker "Marrowick home": the actions
// that the worker queued for the editing session, the views of the session that the tick
// posted for the worker to show, the time of the tick's last poll, the screen's aspect and the
// ended flag. Each side holds the window's lock only to copy or to change it; the home tick
// takes it inside the home state's lock, the worker never takes the home state's. Neither side
// waits for the lock in the kernel: the tick passes over a window that the worker holds (its
// actions and views wait for the next tick), and the worker tries again after a short sleep, so
// that a tick never sleeps on the lock nor has to wake the worker with a system call.
// Threads: any thread (the home tick on the script thread, the worker on its own).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "home/paint/editor_views.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"

namespace marrowick {

// A worker that has not been polled for longer than this ends.
inline constexpr Duration kEditorPollTimeout = std::chrono::seconds(4);

struct EditorWindow {
    std::mutex mutex;
    // Everything below is read and written only under the mutex.
    std::vector<EditorAction> actions;
    std::optional<SessionView> view;
    Instant last_poll{};
    bool ended = false;
    // Written by the worker and read by the tick without the lock, so that a tick that passes
    // over a held window still knows the screen's shape.
    std::atomic<float> aspect = 16.0f / 9.0f;
};

// The worker's hold of the window: the lock tried until it is free, with a short sleep between
// tries, never a wait in the kernel that the tick would have to end.
std::unique_lock<std::mutex> hold_editor_window(EditorWindow& window);

// A window with no actions and no view, polled now.
std::shared_ptr<EditorWindow> make_editor_window(Instant now);

struct EditorPoll {
    std::vector<EditorAction> actions;
    float aspect = 16.0f / 9.0f;
};

// The home tick's take: unless the worker ended or the last poll lies more than 4 s back (4 s
// still counts), the poll is renewed and the queued actions are taken whole with the aspect;
// else "Pointer released" in the player's language. While the worker holds the window the
// tick takes nothing and renews nothing: the actions wait for the next tick.
Result<EditorPoll> poll_editor_window(EditorWindow& window, Instant now);

// Replaces the window's views: a copy, made only when they differ from those the window holds
// (and then over their storage), so that posting the same views again allocates nothing. While
// the worker holds the window nothing is posted; the next tick posts them, since they still
// differ.
void post_editor_views(EditorWindow& window, const SessionView& views);

// Tells the worker to end (the ended flag, under the lock) and lets go of the handle.
void drop_editor_window_handle(std::shared_ptr<EditorWindow>& handle);

}  // namespace marrowick
