// The notices: any feature posts one; the notices tick, the last step of every tick, shows the
// queue's head first as a HUD help-text tip, and only when the HUD refuses it as a banner that
// the worker "Marrowick notices" paints onto the overlay. The queue belongs to the current save
// folder and is emptied when the save folder changes.
// Threads: `post_notice` and its two forms any thread (in practice the script thread's ticks);
// `notices_tick` the script thread only (natives).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "notices/notice.hpp"

namespace marrowick {

// Queues the notice: at most 6; a notice whose kind and key are already queued is dropped; one
// that supersedes queued notices of its key takes their place; Home and Saved are dropped while
// routine notices are switched off. Never fails.
void post_notice(NoticeKind kind, uint32_t key, std::string text, NoticeDetail detail);

// The same with the detail given as a text that is copied (empty: an empty detail).
void post_notice_text(NoticeKind kind, uint32_t key, std::string_view text,
                      std::string_view detail);

// The same with an owned detail text.
void post_notice_owned(NoticeKind kind, uint32_t key, std::string text, std::string detail);

// Step 28 of the tick: at most every 0.1 s while something is posted, it follows the tip on
// display, offers the next notice to the HUD and starts the banner worker when the HUD refuses.
void notices_tick();

}  // namespace marrowick
