/*
 * Keeps the current language in one atomic byte, English at first; relaxed access orders no other
 * data between threads.
 */
#include "language/ui_language.hpp"

#include <atomic>

namespace marrowick {
namespace {

std::atomic<uint8_t> current{0};

}  // namespace

UiLanguage current_language() {
    return static_cast<UiLanguage>(current.load(std::memory_order_relaxed));
}

void set_current_language(UiLanguage language) {
    current.store(static_cast<uint8_t>(language), std::memory_order_relaxed);
}

}  // namespace marrowick
