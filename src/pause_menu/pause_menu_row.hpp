// The program's row in the game's pause menu: the changed tree that holds it, just before the
// last stock row, and the house icon drawn for it.
//
// The row is a copy of the Settings row with its name, label and action replaced: it is named
// `Marrowick_Properties`, labelled "Marrowick", and its action is a script event on the channel
// `PAUSE_MENU` with the hash parameter `Marrowick_Browse`. Its icon becomes a house of 36
// rectangles when the Settings row's icon has the shape that the drawing replaces; else the row
// keeps the Settings icon.
// Threads: any thread (the tree detour calls it on the game's threads).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "pause_menu/ui_tree.hpp"

namespace marrowick {

// The refusals of a pause-menu tree that the program does not change.
inline constexpr std::string_view kNoNavigationList = "it has no navigation list";
inline constexpr std::string_view kAlreadyHasOurRow = "it already has a Marrowick row";
inline constexpr std::string_view kNotTheStockRows =
    "its rows are not the stock ones: Settings sixth, then the counter or Cloakhall's row";
inline constexpr std::string_view kNoReadBack =
    "the changed menu did not read back as the stock one plus our row";

struct ChangedPauseMenu {
    std::vector<uint8_t> data;
    // The label of the row after which ours stands: "Settings" or "Cloakhall".
    std::string_view after;
};

// The tree data with our row added: none when the data is not a tree or not the pause menu's
// (the game keeps it as it is), or the refusal when it is the pause menu but not one that the
// program changes.
Result<std::optional<ChangedPauseMenu>> inject_pause_menu_row(std::span<const uint8_t> data);

// Draws the house into both icons of the row: true when both were redrawn; false leaves the row
// as it was.
bool rebuild_row_icon(UiNode& row);

// One rectangle of the icon, in the 64-unit square of the icon: left, top, width, height.
UiNode make_icon_rectangle(std::string_view colour, double left, double top, double width,
                           double height);

}  // namespace marrowick
