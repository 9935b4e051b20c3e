/*
 * Holds the one settings record and hands it out in two ways: whole, under a read lock, or as the
 * editor key and flags from one atomic word. A replacement updates both under the write lock,
 * which keeps them in step. Start-up remembers the save folder first, then loads the offers and
 * the settings from it, and a later check compares that folder with the current one.
 */
#include "settings/settings.hpp"

#include <atomic>
#include <optional>
#include <string>

#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "settings/offers_table.hpp"
#include "settings/settings_file.hpp"

namespace marrowick {
namespace {

// The editor key (bits 32 to 39) and the feature flags (the low 32 bits) of a record.
uint64_t key_and_flags_word(const Settings& settings) {
    // Widened before the shift, as a narrower integer cannot be shifted by 32. The defaults, key
    // 'H' (0x48) and flags 0x1000, give 0x4800001000.
    return uint64_t{settings.editor_key} << 32 | settings.feature_flags;
}

struct GlobalSettings {
    std::shared_mutex mutex;
    Settings settings;
    // The settings' key and flags, written with them under the write lock.
    std::atomic<uint64_t> key_and_flags{key_and_flags_word(Settings{})};
};

GlobalSettings& global_settings() {
    static auto* global = new GlobalSettings();
    return *global;
}

// The save folder (or none) that the settings were first loaded from.
OnceCell<std::optional<std::string>> settings_profile;

}  // namespace

void replace_settings(Settings settings) {
    GlobalSettings& global = global_settings();
    std::unique_lock lock(global.mutex);
    global.settings = std::move(settings);
    // Worked out from the stored record, because the parameter has been moved from by now.
    global.key_and_flags.store(key_and_flags_word(global.settings), std::memory_order_release);
}

uint32_t shown_furniture_percent(const Settings& settings) {
    return (settings.feature_flags & feature::kFurniturePrices) != 0
               ? 0
               : settings.furniture_price_percent;
}

Settings make_default_settings() {
    return Settings{};
}

bool are_fixed_prices_equal(const std::map<uint32_t, uint32_t>& a,
                            const std::map<uint32_t, uint32_t>& b) {
    if (a.size() != b.size()) return false;
    // Only the first map's end is tested; the size check above keeps the second iterator in range.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second != j->second) return false;
    }
    return true;
}

// The guard keeps the read lock until it is destroyed, so a thread that calls `replace_settings`
// while still holding one would block itself.
SettingsReadGuard read_settings() {
    GlobalSettings& global = global_settings();
    return SettingsReadGuard(global.mutex, global.settings);
}

KeyAndFlags read_key_and_flags() {
    // One load for both halves: two loads could pair the key of one replacement with the flags of
    // the next.
    const uint64_t word = global_settings().key_and_flags.load(std::memory_order_acquire);
    return KeyAndFlags{static_cast<uint8_t>(word >> 32), static_cast<uint32_t>(word)};
}

bool is_feature_on(uint32_t bit) {
    return (read_key_and_flags().feature_flags & bit) == 0;
}

Status load_settings() {
    // Remembered before anything can fail, and also when there is no save folder, so the later
    // check has something to compare with.
    settings_profile.set(find_save_folder());
    const std::optional<std::string>& folder = *settings_profile.get();
    if (!folder) return {};
    if (Status offers = load_offers_table(*folder); !offers) return offers;
    auto settings = parse_settings(join_path(*folder, kSettingsFileName));
    if (!settings) return fail(settings.error());
    // Logged before the record is moved away below.
    logf("settings: {}%, {} fixed prices", settings->home_price_percent,
         settings->fixed_prices.size());
    replace_settings(std::move(*settings));
    return {};
}

Status check_settings_profile() {
    const std::optional<std::string>* profile = settings_profile.get();
    if (profile != nullptr && is_same_folder(*profile, find_save_folder_view())) return {};
    return fail("settings profile changed");
}

}  // namespace marrowick
