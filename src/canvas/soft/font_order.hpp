// The order in which text looks for a glyph among the font slots, from the semibold and
// display flags and the script of the text.
// Threads: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "canvas/soft/script.hpp"

namespace marrowick {

struct FontOrder {
    std::array<int, 4> slots{};
    size_t count = 0;
    std::span<const int> view() const { return {slots.data(), count}; }
};

// Display when the display flag is set; CJK for CJK text; semibold when the semibold or the
// display flag is set; regular; CJK last for any other script.
FontOrder font_order(bool semibold, bool display, Script script);

}  // namespace marrowick
