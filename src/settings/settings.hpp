// The player's settings for the current profile: one global record behind a reader-writer
// lock, loaded once at start-up and changed only through the Settings page.
// Threads: any thread, but see `load_settings` and `replace_settings`.
#pragma once

#include <cstdint>
#include <map>
#include <shared_mutex>

#include "lib/result.hpp"

namespace marrowick {

// Feature flags: a set bit switches the feature off.
namespace feature {
inline constexpr uint32_t kSaleSigns = 0x1;
inline constexpr uint32_t kMapIcons = 0x2;
inline constexpr uint32_t kAutomaticParking = 0x4;
inline constexpr uint32_t kVehicleReturns = 0x8;
inline constexpr uint32_t kParkingOutlines = 0x10;
inline constexpr uint32_t kRoutineNotices = 0x20;
inline constexpr uint32_t kListingHints = 0x40;
inline constexpr uint32_t kPetVisits = 0x80;
inline constexpr uint32_t kSleep = 0x100;
inline constexpr uint32_t kWardrobe = 0x200;
inline constexpr uint32_t kUnused = 0x400;  // switches nothing; kept and saved
inline constexpr uint32_t kControllerShortcut = 0x800;
inline constexpr uint32_t kQuickWarp = 0x1000;
inline constexpr uint32_t kGarages = 0x2000;
inline constexpr uint32_t kLamps = 0x4000;
inline constexpr uint32_t kFurniturePrices = 0x8000;
inline constexpr uint32_t kLampControls = 0x10000;
}  // namespace feature

struct Settings {
    // Property key → price in dollars (0 to 2147483647); replaces the multiplied price.
    std::map<uint32_t, uint32_t> fixed_prices;
    uint32_t home_price_percent = 100;       // 0 to 10000
    uint32_t sale_credit_percent = 100;      // 0 to 100
    uint32_t furniture_price_percent = 100;  // 0 to 10000
    uint32_t entrance_distance = 6;          // metres, 1 to 12
    uint32_t feature_flags = feature::kQuickWarp;
    uint8_t editor_key = 'H';  // "A" to "Z" or "0" to "9"

    friend bool operator==(const Settings&, const Settings&) = default;
};

Settings make_default_settings();

// Same number of entries, equal keys with equal prices in key order.
bool are_fixed_prices_equal(const std::map<uint32_t, uint32_t>& a,
                            const std::map<uint32_t, uint32_t>& b);

// A read lock on the global settings: hold it only to copy the fields needed.
class SettingsReadGuard {
public:
    SettingsReadGuard(std::shared_mutex& mutex, const Settings& settings)
        : lock_(mutex), settings_(&settings) {}

    const Settings& operator*() const { return *settings_; }
    const Settings* operator->() const { return settings_; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    const Settings* settings_;
};

// The global settings (the defaults until they are loaded).
SettingsReadGuard read_settings();

// The two settings that steps read on every tick, as one pair of one replacement.
struct KeyAndFlags {
    uint8_t editor_key = 'H';
    uint32_t feature_flags = 0;
};

// The editor key and the feature flags without the read lock: published in one atomic word by
// every replacement under the write lock, so the pair is the one the lock would show.
KeyAndFlags read_key_and_flags();

// True while the bit is clear in the feature flags.
bool is_feature_on(uint32_t bit);

// Start-up's step: remembers the settings profile and, from the save folder, loads the offers
// table of marrowick-offers.tsv and then reads marrowick-settings.tsv; without a save folder
// the defaults stay. The start thread, once.
Status load_settings();

// Replaces the global settings under the write lock. Only the Settings page's save
// (settings_apply), after the file was written.
void replace_settings(Settings settings);

// The furniture percentage as the saved-settings line shows it: 0 while furniture prices are
// switched off.
uint32_t shown_furniture_percent(const Settings& settings);

// Fails with "settings profile changed" when the save folder is no longer the one that the
// settings were loaded from (also before they were loaded).
Status check_settings_profile();

}  // namespace marrowick
