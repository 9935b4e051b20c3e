// marrowick-presets.tsv in the save folder: which look each place has, one line per choice
// (a time that is not read, the place's key and the look's name). The rows come from outside
// the program, which reads the file afresh at each pass of the presets and only ever removes a
// sold home's rows, under the lock file beside it. A line that is no choice is passed over, the
// other lines' choices stand, and it is logged once (until the file's bad lines change); when
// the file is rewritten it stays as it was.
// Threads: any thread (the record of the bad lines logged is behind its own mutex);
// `write_preset_choices` the script thread only (natives).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

inline constexpr std::string_view kPresetChoicesFileName = "marrowick-presets.tsv";

// The chosen look's name by place; a later row of a place wins.
using PresetChoices = std::map<PropertyKey, std::string>;

// A line that is neither a comment, nor blank, nor a choice: its number counted from 1 and its
// text.
struct BadChoiceLine {
    size_t number = 0;
    std::string text;
    bool operator==(const BadChoiceLine&) const = default;
};

struct PresetChoiceLines {
    PresetChoices choices;
    std::vector<BadChoiceLine> bad_lines;  // in order
};

// The choices of a whole file's text, and the lines that are none.
PresetChoiceLines parse_preset_choices(std::string_view text);

// The file's choices; a missing file has none. Each bad line that the last read did not find
// is logged, "presets: {} line {}: not a time, a key and a preset; passed over" (path, number).
Result<PresetChoices> read_preset_choices(const std::string& path);

// The text without the choices of the place: every other line, a bad one too, stays as it is,
// in order, ending in a line feed.
std::string remove_preset_choice(std::string_view text, PropertyKey key);

// A home was sold: its rows leave the file, and its look is taken back (its added objects
// deleted, its pieces and the sets its looks govern back as the interior had them when first
// seen). The first failure is the answer; the file is already rewritten when a later step
// fails.
Status write_preset_choices(uint64_t image_base, PropertyKey key);

}  // namespace marrowick
