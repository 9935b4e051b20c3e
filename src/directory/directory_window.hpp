// The directory's window: the one record that the directory's tick and its panel thread
// "Marrowick directory" share. The tick hands it the latest view and records and takes the
// inputs that the panel queued; the panel paints what it was handed, shows it on the overlay,
// holds the overlay's input capture and queues the player's inputs. A heartbeat lets each side
// notice when the other stopped, and a link hand-shake restarts it after a loss of focus.
//
// All fields are under the window's mutex, held only to copy or move a list; the panel paints
// on its own copies outside it. The controller takes it inside its own mutex; the panel takes
// nothing else while it holds it.
// Threads: `open_directory_window`, `poll_directory_window`, `update_directory_window` and the
// handle's drop the script thread (the directory's tick); the shared record the panel thread
// too.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "directory/paint/directory_painting.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"

namespace marrowick {

// The link hand-shake after a loss of focus.
enum class WindowLink : uint8_t {
    Live = 0,          // inputs flow; both sides test the heartbeat
    Waiting = 1,       // the game lost its focus: no inputs, the capture is off
    Acknowledged = 2,  // the panel restarted the heartbeat; the next poll delivers nothing
};

// The shared record.
struct WindowShared {
    std::mutex mutex;
    DirectoryView view;
    DirectoryRecordsHandle records;
    uint64_t revision = 0;           // counts the hand-overs
    std::vector<QueuedInput> queue;  // what the panel queued and the tick has not taken
    Instant heartbeat{};             // the last poll, or the panel's acknowledgement
    bool caught_up = false;          // the panel shows the current revision
    bool stopped = false;            // the directory closed, or the panel thread ended
    WindowLink link = WindowLink::Live;
};

// The time without a heartbeat after which either side gives up.
inline constexpr Duration kHeartbeatLimit = std::chrono::seconds(4);

// The most inputs the queue takes: 16 at a time while it holds at most 15 (31 for typed text).
inline constexpr size_t kMostAppendedInputs = 16;

// The directory's handle of the window. Dropping it clears the directory's choice and marks the
// window stopped, which ends the panel thread.
class DirectoryWindow {
public:
    explicit DirectoryWindow(std::shared_ptr<WindowShared> shared) : shared_(std::move(shared)) {}
    DirectoryWindow(DirectoryWindow&&) noexcept = default;
    DirectoryWindow& operator=(DirectoryWindow&& other) noexcept;
    DirectoryWindow(const DirectoryWindow&) = delete;
    DirectoryWindow& operator=(const DirectoryWindow&) = delete;
    ~DirectoryWindow();

    WindowShared& shared() const { return *shared_; }

private:
    void close();
    std::shared_ptr<WindowShared> shared_;
};

// A new window over the view and records (revision 0, heartbeat now, not caught up).
std::shared_ptr<WindowShared> make_window_shared(const DirectoryRecordsHandle& records,
                                                 const DirectoryView& view);

// What the panel thread is started with.
struct PanelStart {
    DirectoryArt art;
    bool read_gamepad = false;  // the gamepad is read only with the pause menu's own row
};

// Makes the window and starts "Marrowick directory" with a second handle of it; the failure is
// the system's text.
Result<DirectoryWindow> open_directory_window(PanelStart start,
                                              const DirectoryRecordsHandle& records,
                                              const DirectoryView& view);

// One poll's inputs, and whether the panel had shown the current revision (without it, the
// inputs are none or carry a Close).
struct WindowPoll {
    std::vector<QueuedInput> inputs;
    bool caught_up = false;
};

// The tick's poll while the directory is open: "window closed" once the panel stopped or the
// heartbeat is older than 4 s; nothing while the link restarts; else the inputs. While the panel
// holds the record, a poll without inputs and not caught up, which leaves the record as it was.
Result<std::optional<WindowPoll>> poll_directory_window(DirectoryWindow& window, bool focused);

// Hands a new view and records to the panel: the queue keeps only its Close inputs, and its
// typed text when the new view keeps the same text field.
void update_directory_window(DirectoryWindow& window, const DirectoryRecordsHandle& records,
                             const DirectoryView& view);

}  // namespace marrowick
