// The shared registry of the sign props' shader data: reference-counted entries, each a 32-byte
// key (the eight 32-bit words that a sign entity's own shader data names) and a game object that
// holds the same key. Drawable records of the same key share one entry; an entry that no record
// holds any more is given the next new key, and only then does the game make a new object.
// One global list behind its own mutex.
// Threads: the script thread only (the game's routine that makes an object).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "props/drawable/prop_functions.hpp"

namespace marrowick {

using RegistryKey = std::array<uint8_t, 32>;

struct RegistryEntry {
    RegistryKey key{};
    uint64_t game_object = 0;
};

// The entry of the key, shared, reused or new; none when the game gives no usable object (one
// below 0x10000 or not 4-aligned). The entry stays in the registry while a caller holds it.
std::shared_ptr<RegistryEntry> take_registry_entry(const PropGameFunctions& functions,
                                                   const RegistryKey& key);

// The number of entries in the registry.
size_t count_registry_entries();

}  // namespace marrowick
