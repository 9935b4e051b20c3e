// The notices tick: the display state machine of the queue's head on the script thread.
#include <fmt/format.h>

#include "gates/player_gates.hpp"
#include "language/hud_texts.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lib/log.hpp"
#include "notices/notice_banner.hpp"
#include "notices/notice_queue.hpp"
#include "notices/notice_tips.hpp"
#include "notices/notices.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

constexpr Duration kTickInterval = std::chrono::milliseconds(100);
constexpr Duration kLongestPendingTip = std::chrono::seconds(60);
constexpr uint32_t kTipOver = 6;

bool says_yes(const Result<bool>& answer) {
    return answer && *answer;
}

// Whether the player may be shown a HUD tip now; a gate that cannot be asked counts as no.
bool are_tips_allowed() {
    return host_game_active() && !is_player_held() && says_yes(is_game_in_play()) &&
           says_yes(can_player_act());
}

bool is_tip_pending(uint32_t state) {
    return state == 0 || state == 4;
}

std::string show_answer(const Result<uint32_t>& answer) {
    return answer ? fmt::format("Ok({})", *answer) : fmt::format("Err({:?})", answer.error());
}

// The tip on display: over, still pending, or retired (then to be withdrawn).
void follow_tip(NoticeQueue& queue, Instant now) {
    if (queue.notices.empty()) {
        queue.state = NoticeDisplayState::TipToWithdraw;
        return;
    }
    const Result<uint32_t> answer = read_hud_tip_state(queue.tip_id);
    if (answer && *answer == kTipOver) {
        queue.state = NoticeDisplayState::Idle;
        queue.notices.pop_front();
        return;
    }
    if (answer && is_tip_pending(*answer) && now - queue.tip_requested < kLongestPendingTip) return;
    logf("notices: retiring HUD tip {} ({})", queue.tip_id, show_answer(answer));
    queue.state = NoticeDisplayState::TipToWithdraw;
    queue.banner_shown = Duration::zero();
    queue.banner_counted.reset();
    queue.notices.pop_front();
}

// Offers the head to the HUD; a refused routine notice is dropped, any other goes to a banner.
void offer_tip(NoticeQueue& queue, uint8_t editor_key, Instant now) {
    const Notice& head = queue.notices.front();
    const Result<uint32_t> tip = show_notice_tips(head, editor_key);
    if (tip) {
        logf("notices: {} {:08x} HUD tip {}", notice_kind_name(head.kind), head.key, *tip);
        queue.state = NoticeDisplayState::TipShown;
        queue.tip_id = *tip;
        queue.tip_requested = now;
        return;
    }
    logf("notices: {} {:08x}: {}", notice_kind_name(head.kind), head.key, tip.error());
    if (is_routine(head.kind)) {
        queue.notices.pop_front();
    } else {
        queue.state = NoticeDisplayState::Banner;
    }
}

}  // namespace

void notices_tick() {
    if (notices_posted.load(std::memory_order_acquire) == 0) return;
    NoticeQueue& queue = notice_queue();
    // Between two works the tick's instant against the next one's time, without the lock.
    if (!queue.next_tick.is_due(tick_now())) return;
    {
        std::lock_guard lock(queue.mutex);
        if (queue.last_tick && now() - *queue.last_tick < kTickInterval) return;
    }

    // Compared without a copy: the tick runs ten times a second while a notice waits or shows.
    const std::optional<std::string_view> folder = find_save_folder_view();
    const auto [editor_key, flags] = read_key_and_flags();
    const bool tips_allowed = are_tips_allowed();

    std::unique_lock lock(queue.mutex);
    reset_notices_for_save(queue, folder);
    if ((flags & feature::kRoutineNotices) != 0) {
        if (!queue.notices.empty() && is_routine(queue.notices.front().kind)) {
            reset_notice_display(queue);
        }
        std::erase_if(queue.notices, [](const Notice& n) { return is_routine(n.kind); });
    }
    const Instant at = now();
    queue.last_tick = at;
    queue.next_tick = at + kTickInterval;
    queue.tips_allowed = tips_allowed;
    if (queue.worker_running) return;

    if (queue.state == NoticeDisplayState::TipShown) follow_tip(queue, at);
    if (queue.state == NoticeDisplayState::TipToWithdraw) {
        withdraw_hud_tip(queue.tip_id);
        queue.state = NoticeDisplayState::Idle;
    }
    if (queue.notices.empty()) {
        notices_posted.store(0, std::memory_order_release);
        return;
    }
    if (queue.state == NoticeDisplayState::Idle && tips_allowed) offer_tip(queue, editor_key, at);
    if (queue.state != NoticeDisplayState::Banner) return;

    queue.worker_running = true;
    lock.unlock();
    if (Status started = start_notices_worker(); !started) {
        stop_notice_banner(started.error());
    }
}

}  // namespace marrowick
