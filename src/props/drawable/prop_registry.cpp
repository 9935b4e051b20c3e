#include "props/drawable/prop_registry.hpp"

#include <cstring>
#include <mutex>
#include <vector>

#include "lib/known_build.hpp"
#include "natives/game_calls.hpp"

namespace marrowick {
namespace {

struct PropRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<RegistryEntry>> entries;
};

PropRegistry& prop_registry() {
    static auto* registry = new PropRegistry();
    return *registry;
}

// The key goes into the entry and into its game object, which the game made for the program.
void give_key(RegistryEntry& entry, const RegistryKey& key) {
    entry.key = key;
    std::memcpy(reinterpret_cast<void*>(entry.game_object), key.data(), key.size());
}

}  // namespace

std::shared_ptr<RegistryEntry> take_registry_entry(const PropGameFunctions& functions,
                                                   const RegistryKey& key) {
    PropRegistry& registry = prop_registry();
    {
        std::lock_guard lock(registry.mutex);
        for (const auto& entry : registry.entries) {
            if (entry->key == key) return entry;
        }
        // Held by the registry alone: no drawable record uses it any more.
        for (const auto& entry : registry.entries) {
            if (entry.use_count() == 1) {
                give_key(*entry, key);
                return entry;
            }
        }
    }
    // The game's routine runs without the registry's lock; only this thread adds entries.
    const uint64_t object =
        call_no_arguments("props: a registry object", functions.registry_object);
    if (object < kLowestGameAddress || object % 4 != 0) return nullptr;
    auto entry = std::make_shared<RegistryEntry>();
    entry->game_object = object;
    give_key(*entry, key);
    std::lock_guard lock(registry.mutex);
    registry.entries.push_back(entry);
    return entry;
}

size_t count_registry_entries() {
    PropRegistry& registry = prop_registry();
    std::lock_guard lock(registry.mutex);
    return registry.entries.size();
}

}  // namespace marrowick
