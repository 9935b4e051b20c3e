// The notice queue and its display state: one global behind one mutex, shared by the posts,
// the notices tick and the banner worker.
// Threads: any thread; the mutex is held only for reading or changing the record (the tick
// holds it across its HUD calls).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock.hpp"
#include "notices/notice.hpp"

namespace marrowick {

inline constexpr size_t kMostNotices = 6;

enum class NoticeDisplayState : uint8_t {
    Idle = 0,
    TipShown = 1,       // the head is shown as a HUD tip
    TipToWithdraw = 2,  // a tip must be withdrawn
    Banner = 3,         // the head is shown as a banner by the worker
};

struct NoticeQueue {
    std::mutex mutex;
    std::deque<Notice> notices;  // oldest first; the head is the one on display
    NoticeDisplayState state = NoticeDisplayState::Idle;
    uint32_t tip_id = 0;
    Instant tip_requested{};
    Duration banner_shown{};
    std::optional<Instant> banner_counted;
    std::optional<std::string> save_folder;
    std::optional<Instant> last_tick;  // of the last tick that did its work
    bool tips_allowed = false;         // as that tick found
    bool worker_running = false;
    // When the tick does its work next (the last one's time and the tick's interval), none before
    // the first: read without the lock, so that a tick between two works takes no lock.
    DueTime next_tick;
};

NoticeQueue& notice_queue();

// Set by every post, cleared by the tick when the queue is empty.
extern std::atomic<uint8_t> notices_posted;

// Under the queue's lock: a tip on display is to be withdrawn, anything else goes idle; the
// banner's time starts again.
void reset_notice_display(NoticeQueue& queue);

// Under the queue's lock: when the queue belongs to another save folder than `folder`, it is
// given to `folder` and emptied, and its display and tick times are reset.
void reset_notices_for_save(NoticeQueue& queue, std::optional<std::string_view> folder);

// Under the queue's lock, in the Banner state only: counts the time since the last count when
// `counting`, and retires the head once its display time is reached. The head to show, or none
// (not counting, or retired).
std::optional<Notice> advance_notice_display(NoticeQueue& queue, Instant now, bool counting);

// Ends the banner: the worker is no longer running, a banner's head is removed. Logs
// "notices: {reason}". Takes the queue's lock.
void stop_notice_banner(std::string_view reason);

// ---- For tests and diagnostics ----

std::vector<Notice> queued_notices();
NoticeDisplayState notice_display_state();

}  // namespace marrowick
