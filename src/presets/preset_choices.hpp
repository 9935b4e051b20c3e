// marrowick-presets.tsv in the save folder: which look each place has, one line per choice
// (a time that is not read, the place's key and the look's name). The rows come from outside
// the program, which reads the file afresh at each pass of the presets and only ever removes a
// sold home's rows, under the lock file beside it.
// Threads: any thread; `write_preset_choices` the script thread only (natives).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

inline constexpr std::string_view kPresetChoicesFileName = "marrowick-presets.tsv";

// The chosen look's name by place; a later row of a place wins.
using PresetChoices = std::map<PropertyKey, std::string>;

// The choices of a whole file's text; `path` names the file in the failure "{} line {}: not a
// time, a key and a preset".
Result<PresetChoices> parse_preset_choices(std::string_view text, std::string_view path);

// The file's choices; a missing file has none.
Result<PresetChoices> read_preset_choices(const std::string& path);

// The text without the rows of the place: every other line stays, in order, ending in a line
// feed.
std::string remove_preset_choice(std::string_view text, PropertyKey key);

// A home was sold: its rows leave the file, and its look is taken back (its added objects
// deleted, its pieces and the sets its looks govern back as the interior had them when first
// seen). The first failure is the answer; the file is already rewritten when a later step
// fails.
Status write_preset_choices(uint64_t image_base, PropertyKey key);

}  // namespace marrowick
