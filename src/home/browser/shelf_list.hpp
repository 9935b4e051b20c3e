// The editor's design shelf: how its search text, category, page and mode turn into the cards
// it shows. The shelf state is shared with the editor's overlay worker and only ever replaced
// whole once it is shared (copy on write).
// Threads: `list_shelf_designs` the script thread only (the prices ask the game); the rest any
// thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "home/browser/design_catalogue.hpp"
#include "layouts/layout_file.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

// One card of the shelf.
struct ShelfRow {
    std::string_view label;  // the design's static label
    uint8_t category = 0;
    uint64_t model = 0;  // the variant shown
    uint32_t variant = 0;
    uint32_t variants = 0;
    // 0 for a design of the catalogue, else the instance id of a piece already in the home.
    uint64_t instance_id = 0;
    uint32_t price = 0;  // dollars; 0 for a piece already in the home

    bool operator==(const ShelfRow&) const = default;
};

struct ShelfState {
    std::string search;          // at most 24 characters
    std::vector<ShelfRow> rows;  // the visible rows, at most 7
    uint8_t category = 0;        // 0 (All) to 8
    uint32_t scroll = 0;         // the first visible row
    uint32_t total = 0;          // the number of matching rows
    bool my_pieces = false;      // false: "Add furniture", true: "My pieces"
    bool search_focus = false;

    bool operator==(const ShelfState&) const = default;
};

// The shelf's part of an editing session: the shared state and, per design label, the variant
// that the owner chose last.
struct ShelfSession {
    std::shared_ptr<const ShelfState> state = std::make_shared<const ShelfState>();
    std::map<std::string, uint32_t, std::less<>> chosen_variants;
};

namespace shelf_action {
inline constexpr uint8_t kFocusSearch = 2;
inline constexpr uint8_t kTypeCharacter = 3;  // value: the code point
inline constexpr uint8_t kClearSearch = 4;
inline constexpr uint8_t kChooseCategory = 5;  // value: the category
inline constexpr uint8_t kScroll = 6;          // value: a signed number of pages of 6
inline constexpr uint8_t kChooseMode = 7;      // flag: true for "My pieces"
inline constexpr uint8_t kStepVariant = 9;     // value: the signed step; label: the card's
}  // namespace shelf_action

// One action of the shelf's controls as the editing session hands it on.
struct ShelfAction {
    uint8_t kind = 0;
    int32_t value = 0;
    bool flag = false;
    std::string_view label;
};

// What a search looks for, and the rows it found.
struct ShelfSearch {
    uint8_t category = 0;
    std::string words;  // lower case
    std::vector<ShelfRow>& found;
};

// Appends the design's row (with that variant and instance id, price 0) when it lies in the
// category and every word of the search occurs in its search text.
void match_design_search(ShelfSearch& search, const Design& design, uint32_t variant,
                         uint64_t instance_id);

// The row with the variant `step` places on, wrapping around.
ShelfRow step_shelf_variant(const ShelfRow& row, int32_t step);

// Applies one shelf action and rebuilds the visible rows: the catalogue's designs, or in "My
// pieces" the pieces added to the room of `room_point` among the home's layout rows. The caller
// (the editing session) clears its hovered and selected piece, its pointer-in-the-world flag
// and its status line and marks the shelf open before it hands an action on.
void list_shelf_designs(ShelfSession& session, const ShelfAction& action, const Vector3& room_point,
                        std::span<const LayoutRow> rows);

}  // namespace marrowick
