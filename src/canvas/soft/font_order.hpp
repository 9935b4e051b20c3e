// The order in which text looks for a glyph among the font slots, from the semibold and
// display flags and the UI language.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "language/ui_language.hpp"

namespace marrowick {

struct FontOrder {
    std::array<int, 4> slots{};
    size_t count = 0;
    std::span<const int> view() const { return {slots.data(), count}; }
};

// Display when the display flag is set; CJK in a CJK language; semibold when the semibold or
// the display flag is set; regular; CJK last in any other language.
FontOrder font_order(bool semibold, bool display, UiLanguage language);

}  // namespace marrowick
