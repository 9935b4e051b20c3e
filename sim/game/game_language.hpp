// The game's own language setting, as its current-language native reports it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "game/native_registry.hpp"

namespace sim {

class GameLanguage {
public:
    // Registers the native; the game starts in English.
    explicit GameLanguage(NativeRegistry& natives);

    // The language by its code ("en", "fr", "es-MX", "zh-Hans", ...) or by the raw id.
    void set(std::string_view code);
    void set_id(uint32_t id);
    uint32_t id() const { return id_.load(); }

    // The game's id of a language code: the one-at-a-time hash of its lower-cased bytes.
    static uint32_t id_of(std::string_view code);

private:
    std::atomic<uint32_t> id_;
};

}  // namespace sim
