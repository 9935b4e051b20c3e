// The notice banner: the head notice painted onto the overlay by the worker "Marrowick notices"
// when the HUD refused it, centred 48 px (at 1080 lines) above the bottom edge. The worker, a
// painter (painters/painter.hpp), times the banner's 4.2 s (5.2 s for a purchase) of play every
// 50 ms, hands its frame to the panel registry and ends when the time is up; it never calls a
// native.
// Threads: `start_notices_worker` any thread (the notices tick); `load_key_icons` the start
// thread; the rest any thread (a painter).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "canvas/soft/canvas.hpp"
#include "lib/host.hpp"
#include "lib/result.hpp"
#include "notices/notice.hpp"
#include "painters/painter_panel.hpp"

namespace marrowick {

// Records where the optional key picture marrowick-keys.png lies in the data folder; nothing is
// read here. Start-up, once.
void load_key_icons(const std::string& data_folder);
// The recorded path; none before start-up recorded it.
std::optional<std::string> key_icons_path();

// The banner painted for a screen, with its place on the screen.
struct PaintedBanner {
    Canvas canvas;
    int32_t x = 0;
    int32_t y = 0;
};

// Paints the notice's banner for a screen of that size, the key picture at its left for a
// purchase. Fails with "Shortcut hints only appear in the HUD" for a hint detail, and with the
// canvas's or the text's failure.
Result<PaintedBanner> paint_notice_banner(const Notice& notice, ScreenSize screen,
                                          const std::string& key_picture);

// What the worker keeps of the banner between its rounds besides its panel.
struct NoticeBanner {
    std::optional<Notice> notice;  // to show now, or none
    std::optional<Notice> painted_notice;
    std::optional<ScreenSize> painted_size;
    std::string key_picture;
};

// Shows the banner's notice in its panel (painting it only when the notice or the screen size
// changed), or takes the panel off while the game is inactive, there is no notice or no screen
// size is known.
Status present_notice_banner(NoticeBanner& banner, PainterPanel& panel, bool game_active);

// Starts the worker on its thread; the failure is the system's text.
Status start_notices_worker();

}  // namespace marrowick
