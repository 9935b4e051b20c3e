// Reads arbitrary text as marrowick-presets.tsv: every refusal names the file and a line; and
// the text without a place's rows reads as the same choices without that place's, whichever
// place is removed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/text.hpp"
#include "presets/preset_choices.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!marrowick::is_valid_utf8(text)) return 0;  // the reader refuses such a file
    auto choices = marrowick::parse_preset_choices(text, "choices");
    if (!choices) {
        if (!choices.error().starts_with("choices line ")) __builtin_trap();
        return 0;
    }
    for (const auto& [key, name] : *choices) {
        if (name.empty()) __builtin_trap();
        marrowick::PresetChoices others = *choices;
        others.erase(key);
        const std::string rewritten = marrowick::remove_preset_choice(text, key);
        auto again = marrowick::parse_preset_choices(rewritten, "choices");
        if (!again || *again != others) __builtin_trap();
    }
    return 0;
}
