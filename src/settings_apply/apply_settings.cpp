/*
 * Takes new settings to the file and to memory in an order that leaves memory as it was when a
 * step fails. Everything that can fail comes first: the profile check, the comparison with the
 * current settings, the ledger question, the table rebuild and the file write. The two
 * replacements in memory come last, and nothing after them returns an error.
 */
#include "settings_apply/apply_settings.hpp"

#include <string>

#include "catalogue/catalogue.hpp"
#include "language/translations.hpp"
#include "ledger/ledger_gates.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "settings/settings_file.hpp"

namespace marrowick {

Status apply_settings(const Settings& old_settings, const Settings& new_settings) {
    if (Status profile = check_settings_profile(); !profile) return profile;
    {
        // Held only for the comparison, not through the rebuild and the file write.
        SettingsReadGuard current = read_settings();
        if (*current != old_settings)
            return fail(std::string(tr("Reopen Settings and try again.")));
    }
    // New prices would change what an unfinished purchase is settled against.
    if (old_settings.home_price_percent != new_settings.home_price_percent ||
        !are_fixed_prices_equal(old_settings.fixed_prices, new_settings.fixed_prices)) {
        auto clear = is_purchase_ledger_clear();
        if (!clear) return fail(clear.error());
        // The ledger can refuse in two ways: an error when the question itself fails, and false
        // while a purchase is unfinished.
        if (!*clear) {
            return fail(std::string(
                tr("Finish the pending purchase on its listing before changing prices.")));
        }
    }
    auto rebuilt = rebuild_property_table(new_settings);
    if (!rebuilt) return fail(rebuilt.error());
    auto path = make_save_path(kSettingsFileName);
    if (!path) return fail(path.error());
    if (Status saved = save_settings(*path, old_settings, new_settings); !saved) return saved;
    replace_settings(new_settings);
    install_property_table(std::move(*rebuilt));
    logf("settings: saved {}%, {} fixed prices, furniture {}%", new_settings.home_price_percent,
         new_settings.fixed_prices.size(), shown_furniture_percent(new_settings));
    return {};
}

}  // namespace marrowick
