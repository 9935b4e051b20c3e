#include "settings/settings.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "settings/offers_table.hpp"
#include "settings/settings_file.hpp"

namespace marrowick {
namespace {

struct GlobalSettings {
    std::shared_mutex mutex;
    Settings settings;
};

GlobalSettings& global_settings() {
    static auto* global = new GlobalSettings();
    return *global;
}

// The save folder (or none) that the settings were first loaded from.
OnceCell<std::optional<std::string>> settings_profile;

// The components of a path: repeated separators, "." components and a trailing separator
// change nothing; a leading separator does.
std::pair<bool, std::vector<std::string_view>> path_components(std::string_view path) {
    std::vector<std::string_view> components;
    const bool absolute = path.starts_with('/');
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (!component.empty() && component != ".") components.push_back(component);
        start = end + 1;
    }
    return {absolute, std::move(components)};
}

bool is_same_folder(std::string_view a, std::string_view b) {
    return path_components(a) == path_components(b);
}

}  // namespace

void replace_settings(Settings settings) {
    GlobalSettings& global = global_settings();
    std::unique_lock lock(global.mutex);
    global.settings = std::move(settings);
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
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second != j->second) return false;
    }
    return true;
}

SettingsReadGuard read_settings() {
    GlobalSettings& global = global_settings();
    return SettingsReadGuard(global.mutex, global.settings);
}

bool is_feature_on(uint32_t bit) {
    return (read_settings()->feature_flags & bit) == 0;
}

Status load_settings() {
    settings_profile.set(find_save_folder());
    const std::optional<std::string>& folder = *settings_profile.get();
    if (!folder) return {};
    if (Status offers = load_offers_table(*folder); !offers) return offers;
    auto settings = parse_settings(join_path(*folder, kSettingsFileName));
    if (!settings) return fail(settings.error());
    logf("settings: {}%, {} fixed prices", settings->home_price_percent,
         settings->fixed_prices.size());
    replace_settings(std::move(*settings));
    return {};
}

Status check_settings_profile() {
    const std::optional<std::string>* profile = settings_profile.get();
    if (profile != nullptr) {
        std::optional<std::string> folder = find_save_folder();
        if (!profile->has_value() && !folder) return {};
        if (profile->has_value() && folder && is_same_folder(**profile, *folder)) return {};
    }
    return fail("settings profile changed");
}

}  // namespace marrowick
