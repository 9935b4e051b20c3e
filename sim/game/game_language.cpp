/*
 * Answers the game's current-language native from one atomic id that set and set_id replace, so a
 * change shows at the native's next call.
 */
#include "game/game_language.hpp"

namespace sim {

uint32_t GameLanguage::id_of(std::string_view code) {
    uint32_t hash = 0;
    for (char c : code) {
        // Only ASCII capitals are folded, so "es-MX" and "es-mx" give the same id.
        const auto byte = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash += byte;
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

GameLanguage::GameLanguage(NativeRegistry& natives) : id_(id_of("en")) {
    natives.add(native::kGameLanguage,
                [this](NativeContext& call) { call.results[0] = id_.load(); });
}

void GameLanguage::set(std::string_view code) {
    id_ = id_of(code);
}

void GameLanguage::set_id(uint32_t id) {
    id_ = id;
}

}  // namespace sim
