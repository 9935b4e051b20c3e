/*
 * Holds the single notice queue with the display state of its head, and the rules by which a
 * notice enters, replaces others or leaves. A post passes the routine switch, ties the queue to
 * the current save folder, is appended and raises the posted flag that makes the tick look. The
 * display helpers change the record for a caller that already holds the mutex. The posts, the
 * banner's stop and the two queries lock it themselves, so calling them under the lock would
 * deadlock.
 */
#include "notices/notice_queue.hpp"

#include <algorithm>

#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "notices/notices.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

bool routine_notices_off() {
    return (read_settings()->feature_flags & feature::kRoutineNotices) != 0;
}

void append_notice(NoticeQueue& queue, Notice notice) {
    auto& notices = queue.notices;
    const auto same = [&](const Notice& queued) {
        return queued.kind == notice.kind && queued.key == notice.key;
    };
    // Kind and key alone make a duplicate: the queued notice keeps its own text even when the new
    // one differs.
    if (std::any_of(notices.begin(), notices.end(), same)) return;

    const auto superseded = [&](const Notice& queued) {
        return queued.key == notice.key && supersedes(notice.kind, queued.kind);
    };
    // Has to precede the erase, while the old head can still be examined: a tip showing it becomes
    // TipToWithdraw, so the tick withdraws it before offering another notice.
    if (!notices.empty() && superseded(notices.front())) reset_notice_display(queue);
    notices.erase(std::remove_if(notices.begin(), notices.end(), superseded), notices.end());

    if (notices.size() >= kMostNotices) {
        // The head is on display and stays; a waiting save reminder goes first.
        auto reminder = std::find_if(notices.begin() + 1, notices.end(), [](const Notice& n) {
            return n.kind == NoticeKind::SaveReminder;
        });
        // With six queued and no reminder behind the head, a new SaveReminder is dropped, while
        // another kind pushes out the second notice, the longest waiting.
        if (reminder != notices.end()) {
            notices.erase(reminder);
        } else if (notice.kind == NoticeKind::SaveReminder) {
            return;
        } else {
            notices.erase(notices.begin() + 1);
        }
    }
    notices.push_back(std::move(notice));
}

}  // namespace

NoticeQueue& notice_queue() {
    // Never destroyed: the worker may still run while the process exits.
    static auto* made = new NoticeQueue;
    return *made;
}

std::atomic<uint8_t> notices_posted{0};

void reset_notice_display(NoticeQueue& queue) {
    const bool tip = queue.state == NoticeDisplayState::TipShown ||
                     queue.state == NoticeDisplayState::TipToWithdraw;
    queue.state = tip ? NoticeDisplayState::TipToWithdraw : NoticeDisplayState::Idle;
    queue.banner_shown = Duration::zero();
    queue.banner_counted.reset();
}

void reset_notices_for_save(NoticeQueue& queue, std::optional<std::string_view> folder) {
    if (is_same_folder(queue.save_folder, folder)) return;
    queue.save_folder = folder ? std::optional<std::string>(*folder) : std::nullopt;
    // The tip id stays, because a tip shown for the old folder still has to be withdrawn by it.
    reset_notice_display(queue);
    queue.notices.clear();
    queue.last_tick.reset();
    queue.next_tick.reset();
    queue.tips_allowed = false;
}

std::optional<Notice> advance_notice_display(NoticeQueue& queue, Instant now, bool counting) {
    if (queue.state != NoticeDisplayState::Banner) return std::nullopt;
    if (queue.notices.empty()) {
        queue.state = NoticeDisplayState::Idle;
        return std::nullopt;
    }
    const std::optional<Instant> counted = std::exchange(queue.banner_counted, std::nullopt);
    if (counting && counted) queue.banner_shown += now - *counted;
    const Duration limit = seconds_f(notice_display_seconds(queue.notices.front().kind));
    if (queue.banner_shown >= limit) {
        queue.notices.pop_front();
        queue.state = NoticeDisplayState::Idle;
        queue.banner_shown = Duration::zero();
        return std::nullopt;
    }
    if (!counting) return std::nullopt;
    return queue.notices.front();
}

void stop_notice_banner(std::string_view reason) {
    {
        NoticeQueue& queue = notice_queue();
        std::lock_guard lock(queue.mutex);
        queue.worker_running = false;
        // In another state the head was not the banner's, for instance after a change of save
        // folder, and must stay queued.
        if (queue.state == NoticeDisplayState::Banner) {
            if (!queue.notices.empty()) queue.notices.pop_front();
            reset_notice_display(queue);
        }
    }
    logf("notices: {}", reason);
}

void post_notice(NoticeKind kind, uint32_t key, std::string text, NoticeDetail detail) {
    if (is_routine(kind) && routine_notices_off()) return;
    const std::optional<std::string> folder = find_save_folder();
    NoticeQueue& queue = notice_queue();
    std::lock_guard lock(queue.mutex);
    reset_notices_for_save(queue, folder);
    append_notice(queue, Notice{std::move(text), std::move(detail), key, kind});
    // Raised under the lock, after the append. The tick lowers the flag under the same lock and
    // only when the queue is empty, so a post cannot slip in between and go unnoticed.
    notices_posted.store(1, std::memory_order_release);
}

void post_notice_text(NoticeKind kind, uint32_t key, std::string_view text,
                      std::string_view detail) {
    post_notice(kind, key, std::string(text), std::string(detail));
}

void post_notice_owned(NoticeKind kind, uint32_t key, std::string text, std::string detail) {
    post_notice(kind, key, std::move(text), std::move(detail));
}

std::vector<Notice> queued_notices() {
    NoticeQueue& queue = notice_queue();
    std::lock_guard lock(queue.mutex);
    return {queue.notices.begin(), queue.notices.end()};
}

NoticeDisplayState notice_display_state() {
    NoticeQueue& queue = notice_queue();
    std::lock_guard lock(queue.mutex);
    return queue.state;
}

}  // namespace marrowick
