/*
 * Polls the game's language once per call and sets the UI language only when the reported id
 * differs from the last one. The last id and the told-once flag carry over between calls.
 */
#include "language/language_tick.hpp"

#include <array>
#include <atomic>
#include <cstdint>

#include "language/language_ids.hpp"
#include "language/ui_language.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

namespace {

// Only the language tick writes these, on the script thread.
std::atomic<uint32_t> last_game_id{0};
std::atomic<bool> failure_told{false};

}  // namespace

void language_tick() {
    std::array<uint64_t, 1> result{};
    Status called = call_native(kCurrentLanguageNative, {}, result);
    if (!called) {
        // `exchange` returns the old value, so only the first failure is logged. Returning here
        // leaves the last id and the current language as they were.
        if (!failure_told.exchange(true, std::memory_order_relaxed)) {
            logf("language: {}; Marrowick stays in English", called.error());
        }
        return;
    }
    const auto game_id = static_cast<uint32_t>(result[0]);
    // The new id is stored before it is looked up, so an unknown one is also logged once and not
    // on every tick. The initial 0 means that a first answer of 0 changes nothing.
    if (last_game_id.exchange(game_id, std::memory_order_relaxed) == game_id) return;
    for (int index = 0; index < kLanguageCount; ++index) {
        const auto language = static_cast<UiLanguage>(index);
        if (language_game_id(language) == game_id) {
            set_current_language(language);
            logf("language: {} (game id {:08x})", language_name(language), game_id);
            return;
        }
    }
    set_current_language(UiLanguage::English);
    logf("language: game id {:08x} is not one Marrowick knows; English", game_id);
}

}  // namespace marrowick
