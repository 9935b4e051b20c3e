// Reads arbitrary text as marrowick-presets.tsv: the text without a place's rows reads as the
// same choices without that place's, whichever place is removed, with the same bad lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/text.hpp"
#include "presets/preset_choices.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!marrowick::is_valid_utf8(text)) return 0;  // the reader refuses such a file
    const marrowick::PresetChoiceLines read = marrowick::parse_preset_choices(text);
    auto texts_of = [](const marrowick::PresetChoiceLines& lines) {
        std::vector<std::string> texts;
        for (const marrowick::BadChoiceLine& line : lines.bad_lines)
            texts.push_back(line.text);
        return texts;
    };
    for (const auto& [key, name] : read.choices) {
        if (name.empty()) __builtin_trap();
        marrowick::PresetChoices others = read.choices;
        others.erase(key);
        const std::string rewritten = marrowick::remove_preset_choice(text, key);
        const marrowick::PresetChoiceLines again = marrowick::parse_preset_choices(rewritten);
        if (again.choices != others || texts_of(again) != texts_of(read)) __builtin_trap();
    }
    return 0;
}
