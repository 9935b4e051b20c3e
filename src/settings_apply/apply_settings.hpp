// The Settings page's save: the settings file, the global settings and the property table
// that they price, changed together or not at all.
// Threads: the script thread (the directory's tick runs the Settings page's commands).
#pragma once

#include "lib/result.hpp"
#include "settings/settings.hpp"

namespace marrowick {

// From the settings the page started with to the new ones: prices change only while the
// payment ledger holds no unfinished purchase and none is under way; the property table is
// rebuilt for the new settings, the file is written, and only then are the global settings
// replaced and the rebuilt table installed. The failure is the ledger's or the rebuild's text,
// or a user text in the player's language; the file, the global settings and the table stay as
// they were.
Status apply_settings(const Settings& old_settings, const Settings& new_settings);

}  // namespace marrowick
