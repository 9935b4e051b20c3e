// The notice banner: its painting, its hand-over to the panel registry and the worker that
// times it.
//
// Sections:
//   1. The key picture
//   2. Painting the banner
//   3. Presenting it
//   4. The worker
#include "notices/notice_banner.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "canvas/soft/picture_drawing.hpp"
#include "canvas/soft/shapes.hpp"
#include "language/text_drawing.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/once_cell.hpp"
#include "lib/text.hpp"
#include "notices/notice_queue.hpp"
#include "painters/painter.hpp"
#include "wyndrel/planes/overlay_planes.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace marrowick {
namespace {

// ---- 1. The key picture ----------------------------------------------------------------------

OnceCell<std::string> key_icons;

// ---- 2. Painting the banner ------------------------------------------------------------------

constexpr uint32_t kPanelColour = 0xF2211629;
constexpr uint32_t kSuccessColour = 0xFF84E5C5;
constexpr uint32_t kTitleColour = 0xFFFFC179;
constexpr uint32_t kTextColour = 0xFFFFF2D8;
constexpr uint32_t kDetailColour = 0xFFCBBFD1;
constexpr std::string_view kThinSpace = "\u2009";

// The title with a thin space between every two characters.
std::string spaced_title(std::string_view title) {
    // "SOLD" comes out with three thin spaces, none before the S or after the D.
    std::string out;
    size_t at = 0;
    while (at < title.size()) {
        const size_t start = at;
        // Steps by whole code points, so a letter of several UTF-8 bytes is never split by a
        // space.
        next_code_point(title, at);
        if (start != 0) out.append(kThinSpace);
        out.append(title.substr(start, at - start));
    }
    return out;
}

// The text in one line, or in two at the blank whose wider line is narrowest, and the width of
// the wider line.
struct BannerLines {
    // Views into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    float width = 0;
};

// Tries every blank as the break and keeps the one whose wider half is narrowest. With a limit of
// 636, a text 700 wide that splits into 200 and 480 or into 390 and 290 takes the second. The
// result may still exceed the limit, and the caller then shrinks the font.
Result<BannerLines> break_banner_text(std::string_view text, float size, float limit) {
    auto measure = [&](std::string_view part) { return measure_text(part, true, true, size); };
    Result<float> whole = measure(text);
    if (!whole) return fail(whole.error());
    // The unbroken text is the first candidate, so a text without blanks still comes back as one
    // line.
    BannerLines best{{text}, *whole};
    if (*whole <= limit) return best;
    for (size_t blank = text.find(' '); blank != std::string_view::npos;
         blank = text.find(' ', blank + 1)) {
        const std::string_view first = text.substr(0, blank);
        const std::string_view second = trim_start(text.substr(blank + 1));
        Result<float> first_width = measure(first);
        if (!first_width) return fail(first_width.error());
        Result<float> second_width = measure(second);
        if (!second_width) return fail(second_width.error());
        const float wider = std::max(*first_width, *second_width);
        if (wider < best.width) best = {{first, second}, wider};
    }
    return best;
}

// A length in whole pixels, rounded up and held within a signed 32-bit integer (an absurd
// screen size then fails as a canvas too large, never as a wrapped number).
int32_t ceil_pixels(float length) {
    const double up = std::ceil(static_cast<double>(length));
    // Written as a negation so that NaN also gives 0.
    if (!(up > 0)) return 0;
    // The bound is checked before the cast, because casting a double outside the integer's range
    // is undefined.
    return up >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(up);
}

// ---- 3. Presenting it ------------------------------------------------------------------------

std::optional<ScreenSize> banner_screen() {
    if (std::optional<ScreenSize> overlay = overlay_size()) return overlay;
    return host_screen_size();
}

// ---- 4. The worker ---------------------------------------------------------------------------

constexpr Duration kWorkerRound = std::chrono::milliseconds(50);
// A last tick this old or older stops the count of display time: 499 ms ago still counts, 500 ms
// does not.
constexpr Duration kLiveTick = std::chrono::milliseconds(500);

// Shows the queue's banners from a painter. Each round picks the notice under the queue's lock,
// paints with the lock released, then takes it again to record that the banner was up. Rounds go
// on until the queue leaves the banner state.
class NoticesWorker final : public Painter {
public:
    Status begin() override {
        const std::optional<std::string> picture = key_icons_path();
        if (!picture) return fail("no notification art directory");
        banner_.key_picture = *picture;
        panel_ = &add_panel(new_panel_id() | kPanelTagNotice);
        return {};
    }

    Result<std::optional<Duration>> round() override {
        NoticeQueue& queue = notice_queue();
        const bool active = host_game_active();
        std::optional<std::string> folder;
        {
            // Held only while the queue is read and advanced; painting below would otherwise keep
            // every user of the queue waiting.
            std::unique_lock lock(queue.mutex);
            const Instant at = now();
            const bool counting = active && queue.tips_allowed && queue.last_tick &&
                                  at - *queue.last_tick < kLiveTick;
            banner_.notice = advance_notice_display(queue, at, counting);
            if (queue.state != NoticeDisplayState::Banner) {
                // Cleared under the same lock that read the state, so another holder of the lock
                // never sees a running worker that has already decided to stop.
                queue.worker_running = false;
                return std::optional<Duration>{};
            }
            folder = queue.save_folder;
        }

        if (Status shown = present_notice_banner(banner_, *panel_, active); !shown) {
            return fail(shown.error());
        }

        if (panel_->registered()) {
            std::lock_guard lock(queue.mutex);
            // The queue may have changed while the lock was released. The time is recorded only if
            // the same notice still heads the queue and the save folder is the same, so a newcomer
            // is not credited with its predecessor's showing.
            const bool same_head =
                banner_.notice ? !queue.notices.empty() && queue.notices.front() == *banner_.notice
                               : queue.notices.empty();
            if (is_same_folder(queue.save_folder, folder) && same_head) {
                queue.banner_counted = now();
            }
        }
        return std::optional<Duration>{kWorkerRound};
    }

    // A banner that could not be shown is dropped with its reason.
    void end(const Status& ended) override {
        if (!ended) stop_notice_banner(ended.error());
    }

private:
    // Remembers between rounds what was painted last, which spares a repaint every 50 ms.
    NoticeBanner banner_;
    PainterPanel* panel_ = nullptr;
};

}  // namespace

// Only stores the path and does not look at the file. It must run before a worker begins, since
// `begin` fails without a path.
void load_key_icons(const std::string& data_folder) {
    key_icons.set(join_path(data_folder, "marrowick-keys.png"));
}

std::optional<std::string> key_icons_path() {
    if (const std::string* path = key_icons.get()) return *path;
    return std::nullopt;
}

// Lays the banner out in units of a 1920 by 1080 screen, each multiplied by `s`. The text is
// broken and sized first, because a second line makes the canvas and the panel taller and moves
// the detail down.
Result<PaintedBanner> paint_notice_banner(const Notice& notice, ScreenSize screen,
                                          const std::string& key_picture) {
    if (!std::holds_alternative<std::string>(notice.detail)) {
        return fail("Shortcut hints only appear in the HUD");
    }
    const std::string& detail = std::get<std::string>(notice.detail);
    const float width = static_cast<float>(screen.width);
    const float height = static_cast<float>(screen.height);
    // The smaller ratio wins, so the banner fits both ways: 2560 by 1080 gives 1, and 1280 by 720
    // gives about 0.67.
    float s = std::min(width / 1920.0f, height / 1080.0f);
    if (std::isnan(s)) s = width / 1920.0f;

    const bool purchased = notice.kind == NoticeKind::Purchased;
    const float panel_width = purchased ? 864.0f : 710.0f;
    // The panel's width less the text column's start and 34 units at the right: 864 - 234 - 34 =
    // 596 with the key picture, 710 - 40 - 34 = 636 without.
    const float limit = (purchased ? 596.0f : 636.0f) * s;

    float size = 63.36f * s;
    Result<BannerLines> broken = break_banner_text(notice.text, size, limit);
    if (!broken) return fail(broken.error());
    if (broken->width > limit) size *= std::clamp(limit / broken->width, 0.58f, 1.0f);
    const std::vector<std::string_view>& lines = broken->lines;

    const float second_line = lines.size() == 2 ? 1.1f * size : 0.0f;
    const float margin = 48.0f * s;
    // The extra 96 units are a 48-unit margin on both sides. At scale 1 a one-line banner that is
    // not a purchase takes 806 by 307 pixels.
    Result<Canvas> made = make_canvas(ceil_pixels((panel_width + 96.0f) * s),
                                      ceil_pixels(2.0f * margin + 211.0f * s + second_line));
    if (!made) return fail(made.error());
    PaintedBanner banner{std::move(*made), 0, 0};
    Canvas& canvas = banner.canvas;

    fill_rounded_rect(canvas, {margin, margin, panel_width * s, 211.0f * s + second_line},
                      kPanelColour, 8.64f * s);

    float column = 40.0f;
    if (purchased) {
        const float side = 230.4f * s;
        const Rect box{margin - 13.44f * s, margin - 15.36f * s + second_line / 2, side, side};
        // Without its picture the banner still shows, its text further left.
        Result<bool> drawn = draw_picture(canvas, key_picture, box, -13.0f);
        if (drawn && *drawn) column = 234.0f;
    }
    const float x0 = margin + column * s;
    const float y0 = margin + 28.0f * s;
    const float column_width = (panel_width - column - 34.0f) * s;

    const std::string title = spaced_title(notice_title(notice.kind));
    const float title_size = 19.2f * s;
    Status drawn_title;
    if (has_success_mark(notice.kind)) {
        draw_check_mark(canvas, kSuccessColour, x0 + 2.0f * s, y0 + 16.0f * s, s);
        drawn_title = draw_text(canvas, {x0 + 32.0f * s, y0, column_width - 32.0f * s, 32.0f * s},
                                title, title_size, {.colour = kSuccessColour, .semibold = true});
    } else {
        drawn_title = draw_text(canvas, {x0, y0, column_width, 32.0f * s}, title, title_size,
                                {.colour = kTitleColour, .semibold = true});
    }
    if (!drawn_title) return fail(drawn_title.error());

    for (size_t i = 0; i < lines.size(); ++i) {
        // The box starts a sixth of the font size further left and is wider by as much, so its
        // right edge stays in place.
        const Rect box{x0 - size / 6, margin + 63.0f * s + static_cast<float>(i) * 1.1f * size,
                       column_width + size / 6, 82.0f * s};
        Status drawn = draw_text(canvas, box, lines[i], size,
                                 {.colour = kTextColour, .display = true, .semibold = true});
        if (!drawn) return fail(drawn.error());
    }

    const float detail_base = 23.0f * s;
    Result<float> detail_width = measure_text(detail, true, false, detail_base);
    if (!detail_width) return fail(detail_width.error());
    // An empty detail that measures 0 makes the quotient infinite, which the clamp turns into 1.
    const float detail_size = detail_base * std::clamp(column_width / *detail_width, 0.8f, 1.0f);
    Status drawn_detail = draw_text(
        canvas, {x0 - 3.0f * s, margin + 141.0f * s + second_line, column_width, 39.0f * s}, detail,
        detail_size, {.colour = kDetailColour, .semibold = true});
    if (!drawn_detail) return fail(drawn_detail.error());

    // Worked out in 64 bits, so a canvas wider than the screen gives a negative position and not a
    // wrapped one. 1920 and 806 give 557.
    banner.x = static_cast<int32_t>((static_cast<int64_t>(screen.width) - canvas.width) / 2);
    // Leaves 48 units below the canvas, whose own margin adds 48 more, so the panel ends 96 units
    // above the screen's bottom edge.
    banner.y =
        static_cast<int32_t>(static_cast<int64_t>(screen.height) -
                             (static_cast<int64_t>(std::llround(48.0f * s)) + canvas.height));
    return banner;
}

// Called every round: takes the panel off when there is nothing to show or nowhere to show it,
// repaints only when the notice or the screen size changed, and publishes in either case.
Status present_notice_banner(NoticeBanner& banner, PainterPanel& panel, bool game_active) {
    if (!game_active || !banner.notice) {
        // The record of the last painting stays, so the same notice is published again without a
        // repaint once the game is active.
        panel.take_off();
        return {};
    }
    const std::optional<ScreenSize> screen = banner_screen();
    if (!screen || screen->width == 0 || screen->height == 0) {
        panel.take_off();
        return {};
    }
    if (banner.painted_notice != banner.notice || banner.painted_size != screen) {
        Result<PaintedBanner> painted =
            paint_notice_banner(*banner.notice, *screen, banner.key_picture);
        if (!painted) return fail(painted.error());
        if (Status taken = panel.take_canvas(painted->canvas, painted->x, painted->y); !taken) {
            return taken;
        }
        // Recorded only after the panel took the canvas, so a failed painting is never mistaken
        // for a finished one.
        banner.painted_notice = banner.notice;
        banner.painted_size = screen;
    }
    panel.publish();
    return {};
}

// Each start gets a new worker, which carries over no painting from an earlier one.
Status start_notices_worker() {
    return start_painter("Marrowick notices", std::make_unique<NoticesWorker>());
}

}  // namespace marrowick
