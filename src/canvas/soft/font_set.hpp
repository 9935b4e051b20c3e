// The four font slots of the canvas (regular, semibold, display, CJK), each filled on first
// need from the first of its candidate files that reads and parses, and kept for the process.
// Threads: any thread; each slot is filled once, on first need.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "canvas/soft/font.hpp"
#include "lib/once_cell.hpp"

namespace marrowick {

inline constexpr int kRegularSlot = 0;
inline constexpr int kSemiboldSlot = 1;
inline constexpr int kDisplaySlot = 2;
inline constexpr int kCjkSlot = 3;
inline constexpr int kFontSlotCount = 4;

// The slot's candidate file names (lower case), in order of preference; empty for a slot
// that does not exist.
std::span<const std::string_view> font_slot_candidates(int slot);

// One cell per slot: the slot's font, or null when no candidate could be loaded.
struct FontSet {
    std::array<OnceCell<const Font*>, kFontSlotCount> slots;
};
FontSet& font_set();

// A few fonts in order, without allocating.
struct FontList {
    std::array<const Font*, kFontSlotCount + 1> fonts{};
    size_t count = 0;
    std::span<const Font* const> view() const { return {fonts.data(), count}; }
};

// The fonts of the listed slots that have one, in the listed order; slots are loaded on
// first need.
FontList load_canvas_fonts(std::span<const int> slots);

}  // namespace marrowick
