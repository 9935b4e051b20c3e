/*
 * Logs a refusal unless its text is among the last few logged, which one mutex guards.
 */
#include "home/session/home_refusals.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

#include "lib/log.hpp"

namespace marrowick {
namespace {

constexpr size_t kRemembered = 4;

struct RecentRefusals {
    std::mutex mutex;
    std::deque<std::string> texts;  // oldest first
};

RecentRefusals& recent_refusals() {
    static auto* recent = new RecentRefusals();
    return *recent;
}

}  // namespace

void log_home_refusal(std::string_view text) {
    RecentRefusals& recent = recent_refusals();
    std::lock_guard lock(recent.mutex);
    // A repeat does not move its text to the back, so a text is logged again once four other new
    // texts have followed it.
    if (std::find(recent.texts.begin(), recent.texts.end(), text) != recent.texts.end()) return;
    logf("home: refused {}", text);
    if (recent.texts.size() == kRemembered) recent.texts.pop_front();
    recent.texts.emplace_back(text);
}

}  // namespace marrowick
