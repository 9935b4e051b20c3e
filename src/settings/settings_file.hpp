// marrowick-settings.tsv: reading it, writing it, and saving it without overwriting a file that
// changed on disk since it was read.
// Threads: any thread; these touch the file only, not the global settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "settings/settings.hpp"

namespace marrowick {

inline constexpr std::string_view kSettingsFileName = "marrowick-settings.tsv";

// The settings in a text whose line ends are line feeds; none when the text is not a valid
// settings file.
std::optional<Settings> parse_settings_lines(std::string_view text);

// Reads the file; a missing file gives the defaults.
Result<Settings> parse_settings(const std::string& path);

// The file's text: version 1 when version 1 can hold the settings, else version 2.
std::string format_settings(const Settings& settings);

// Writes the new settings unless they do not read back the same or the file on disk no longer
// holds `old_settings`, under the lock of marrowick-settings.lock beside it held from the read
// to the rename (a lock held elsewhere: "Cannot save settings: marrowick-settings.tsv is being
// written by another game"). The failure is a text for the player.
Status save_settings(const std::string& path, const Settings& old_settings,
                     const Settings& new_settings);

}  // namespace marrowick
