/*
 * Passes views one way and inputs the other between the tick and the panel, through one record
 * under a mutex. Opening builds the record and starts the panel on a second reference; after that,
 * polls take the queue and refresh the heartbeat, while updates replace the view. The two meet in
 * `caught_up`: an update clears it, and polls then hold ordinary inputs back until it is set
 * again, so a click made on an old view is not applied to a new one.
 */
#include "directory/directory_window.hpp"

#include <algorithm>
#include <utility>

#include "directory/directory_seams.hpp"
#include "listings/directory_selection.hpp"

namespace marrowick {
namespace {

bool is_close(const QueuedInput& queued) {
    return queued.input.kind == InputKind::Close;
}

}  // namespace

DirectoryWindow& DirectoryWindow::operator=(DirectoryWindow&& other) noexcept {
    if (this != &other) {
        // Replacing the pointer alone would drop the old record without marking it stopped.
        close();
        shared_ = std::move(other.shared_);
    }
    return *this;
}

DirectoryWindow::~DirectoryWindow() {
    close();
}

void DirectoryWindow::close() {
    // A handle that was moved from or already closed is empty, so its destructor neither clears
    // the selection nor stops the window that now belongs to another handle.
    if (!shared_) return;
    clear_directory_selection();
    // The last reference may be this one: the record must outlive the lock taken on its mutex.
    const std::shared_ptr<WindowShared> shared = std::move(shared_);
    std::lock_guard lock(shared->mutex);
    shared->stopped = true;
}

std::shared_ptr<WindowShared> make_window_shared(const DirectoryRecordsHandle& records,
                                                 const DirectoryView& view) {
    auto shared = std::make_shared<WindowShared>();
    shared->view = view;
    shared->records = records;
    shared->heartbeat = now();
    return shared;
}

Result<DirectoryWindow> open_directory_window(PanelStart start,
                                              const DirectoryRecordsHandle& records,
                                              const DirectoryView& view) {
    std::shared_ptr<WindowShared> shared = make_window_shared(records, view);
    // This handle exists before the start, so when the panel fails to start its destructor still
    // clears the selection and marks the record stopped.
    DirectoryWindow window(shared);
    if (Status started = directory_seams().start_panel(std::move(start), std::move(shared));
        !started) {
        return fail(started.error());
    }
    return window;
}

Result<std::optional<WindowPoll>> poll_directory_window(DirectoryWindow& window, bool focused) {
    WindowShared& shared = window.shared();
    // While the panel holds the record (for a copy), this tick passes over it rather than wait in
    // the kernel on the script thread: nothing is taken and nothing changes until the next poll.
    const std::unique_lock lock(shared.mutex, std::try_to_lock);
    // An engaged but empty poll; the empty optional is kept for the link states below.
    if (!lock.owns_lock()) return std::optional<WindowPoll>{WindowPoll{}};
    if (!focused) {
        shared.link = WindowLink::Waiting;
        shared.caught_up = false;
        shared.queue.clear();
    }
    if (shared.stopped) return fail("window closed");
    const Instant at = now();
    if (shared.link == WindowLink::Waiting) {
        // The tick keeps the heartbeat fresh itself while it waits, so a long loss of focus does
        // not count as silence.
        shared.heartbeat = at;
        return std::optional<WindowPoll>{};
    }
    if (at - shared.heartbeat > kHeartbeatLimit) return fail("window closed");
    shared.heartbeat = at;
    // Inputs already queued stay in place here and can go out with the next poll.
    if (shared.link == WindowLink::Acknowledged) {
        shared.link = WindowLink::Live;
        return std::optional<WindowPoll>{};
    }
    WindowPoll poll;
    if (shared.caught_up) {
        poll.inputs = std::exchange(shared.queue, {});
        poll.caught_up = true;
    } else if (std::any_of(shared.queue.begin(), shared.queue.end(), is_close)) {
        // Close must get through even when the panel lags behind; whatever was queued beside it
        // comes along, with `caught_up` left false.
        poll.inputs = std::exchange(shared.queue, {});
    }
    return std::optional<WindowPoll>{std::move(poll)};
}

void update_directory_window(DirectoryWindow& window, const DirectoryRecordsHandle& records,
                             const DirectoryView& view) {
    WindowShared& shared = window.shared();
    std::lock_guard lock(shared.mutex);
    shared.caught_up = false;
    // Read from the old view, which is overwritten below.
    const std::optional<TextField> field = focused_text_field(shared.view);
    const bool keeps_field = field && focused_text_field(view) == field;
    std::erase_if(shared.queue, [&](const QueuedInput& queued) {
        if (is_close(queued)) return false;
        return !(keeps_field && queued.input.kind == InputKind::Type);
    });
    shared.view = view;
    shared.records = records;
    ++shared.revision;
}

}  // namespace marrowick
