/*
 * Recognises the pause menu in a block of UI tree data and returns new bytes in which a changed
 * copy of the Settings row stands before the last row. inject_pause_menu_row drives the work: it
 * parses the data, keeps an unchanged copy, checks the stock rows, edits a copied row, inserts it,
 * writes the tree and reads it back against the unchanged copy. An empty result means that the
 * data is not the pause menu, while a failure means that it is, but not in a form that is changed.
 * The input bytes are only read, so either outcome leaves them as they were.
 */
#include "pause_menu/pause_menu_row.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "lib/known_build.hpp"

namespace marrowick {
namespace {

// A stock menu has 7 rows (Settings sixth, the counter last) or 8 (Cloakhall's row between).
constexpr size_t kSettingsPosition = 5;
// Holds Cloakhall's row only in a menu of 8; in a menu of 7 this index is the counter.
constexpr size_t kCloakhallPosition = 6;

struct IconRectangle {
    double left, top, width, height;
};

// A house in the icon's 64-unit square: the roof in thirteen steps up from each side, the
// walls, the floor, the door and the chimney.
constexpr std::array<IconRectangle, 36> make_house() {
    // The size is exact: 13 steps give two rectangles each, and the ten of kRest make 26 + 10 =
    // 36. When a part is added or removed, the size has to change in every place that names it.
    std::array<IconRectangle, 36> house{};
    size_t at = 0;
    // Each step moves 2 units inwards and 2 up, less than a rectangle's 7 by 6, so neighbours
    // overlap and the slope has no gaps. The left side runs from (4, 31) to (28, 7), the right
    // from (53, 31) to (29, 7), and the two meet at the ridge.
    for (int i = 0; i <= 12; ++i) {
        house[at++] = {4.0 + 2 * i, 31.0 - 2 * i, 7, 6};
        house[at++] = {53.0 - 2 * i, 31.0 - 2 * i, 7, 6};
    }
    // The floor leaves 28 to 36 open between its two pieces, which is the doorway: the door's
    // posts end at 38 + 15 = 53, where the floor begins.
    constexpr IconRectangle kRest[] = {
        {10, 32, 5, 26}, {49, 32, 5, 26},                   // the walls
        {15, 53, 13, 5}, {36, 53, 13, 5},                   // the floor
        {23, 38, 5, 15}, {36, 38, 5, 15}, {28, 38, 8, 5},   // the door
        {44, 10, 5, 10}, {49, 10, 7, 5},  {51, 15, 5, 15},  // the chimney
    };
    for (const IconRectangle& rectangle : kRest)
        house[at++] = rectangle;
    return house;
}

// Evaluated at compile time, so writing past the end of the array in make_house fails the build.
constexpr std::array<IconRectangle, 36> kHouse = make_house();

struct IconLook {
    std::string_view name;
    std::string_view colour;
};

// The order counts: rebuild_row_icon matches entry i with the i-th child of the icon holder, both
// by name and for the colour.
constexpr IconLook kIconLooks[] = {{"IMG_Icon", "COLOR_WHITE"},
                                   {"IMG_Icon_Focused", "COLOR_STROKE_DARK"}};

// The sizes are compared first because std::equal, given only the start of the second range, would
// read past its end if that were shorter. The cast makes bytes from 0x80 up compare alike where
// char is signed.
bool has_bytes(const std::vector<uint8_t>& payload, std::string_view bytes) {
    return payload.size() == bytes.size() &&
           std::equal(payload.begin(), payload.end(), bytes.begin(),
                      [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

// Compares the bytes of the first child named `width` with those of the double 64.0. A 4-byte
// value, as in a tree without the version word, therefore fails, which keeps the 8-byte numbers of
// the drawing out of such a tree.
bool is_width_64(const UiNode& layout) {
    for (const UiNode& child : layout.children) {
        if (child.name != "width") continue;
        const double expected = 64.0;
        return child.payload.size() == sizeof expected &&
               std::memcmp(child.payload.data(), &expected, sizeof expected) == 0;
    }
    return false;
}

// Requires the parts that the redrawing replaces or removes, so that an icon of another build is
// left alone. The test for children has to come before front(), and a node without a name hash
// compares unequal.
bool is_drawable_icon(const UiNode& icon, std::string_view name) {
    return ui_name_hash(icon) == ui_text_hash(name) && !icon.children.empty() &&
           has_bytes(icon.children.front().payload, "UIImage") &&
           find_ui_child(icon.children, "BindingSet") != nullptr &&
           find_ui_child(icon.children, "TextureDictionary") != nullptr &&
           find_ui_child(icon.children, "Texture") != nullptr;
}

// Removes every child with one of the names, whatever its type, and ignores names that are absent.
// Pointers to children of this list are stale afterwards.
void remove_named(std::vector<UiNode>& children, std::initializer_list<std::string_view> names) {
    std::erase_if(children, [&](const UiNode& child) {
        return std::find(names.begin(), names.end(), child.name) != names.end();
    });
}

bool has_text(const std::vector<UiNode>& children, std::string_view name, std::string_view text) {
    return ui_child_text(children, name) == text;
}

// The checks of the stock rows; the label of the row after which ours goes.
std::optional<std::string_view> check_stock_rows(const std::vector<UiNode>& rows) {
    // The size test has to come first, since it makes the index of the Settings row valid. A row
    // without a readable name has no hash and so never matches.
    if ((rows.size() != 7 && rows.size() != 8) ||
        ui_name_hash(rows[kSettingsPosition]) != kSettingsRowHash ||
        ui_name_hash(rows.back()) != kLastRowHash) {
        return std::nullopt;
    }
    // The labels returned are views of string literals, so they stay valid after the tree is gone.
    if (rows.size() == 7) return "Settings";
    const UiNode& cloakhall = rows[kCloakhallPosition];
    if (ui_name_hash(cloakhall) != kCloakhallRowHash) return std::nullopt;
    // Cloakhall's row is known by its name and also by what it does: its action must send OPEN on
    // the CLOAKHALL channel.
    const UiNode* action = find_ui_node_by_hash(cloakhall, kRowActionHash);
    if (action == nullptr) return std::nullopt;
    const UiNode* event = find_ui_child(action->children, "ScriptEventOp");
    if (event == nullptr || !has_text(event->children, "EventChannel", "CLOAKHALL") ||
        !has_text(event->children, "HashParameter", "OPEN")) {
        return std::nullopt;
    }
    return "Cloakhall";
}

// Our row, made from a copy of the Settings row; false when the copy lacks a part to replace.
bool make_own_row(UiNode& row) {
    // Each part is overwritten in place, so its position among its siblings stays. A false return
    // can leave the row half changed, which is why the caller passes a copy and drops it on
    // failure.
    UiNode* name = find_ui_child(row.children, "Name");
    if (name == nullptr) return false;
    *name = make_ui_text_node("Name", kOwnRowName);

    UiNode* label = find_ui_node_by_hash(row, kRowLabelHash);
    UiNode* text = label == nullptr ? nullptr : find_ui_child(label->children, "Text");
    if (text == nullptr) return false;
    *text = make_ui_text_node("RawText", "Marrowick");

    // Only FlowOp is required, as the sign that this is the expected Settings action; the other
    // operations are removed if they are there. Old ones must go before ours is added, or the row
    // would still do what Settings does.
    UiNode* action = find_ui_node_by_hash(row, kRowActionHash);
    if (action == nullptr || find_ui_child(action->children, "FlowOp") == nullptr) return false;
    remove_named(action->children, {"ScriptEventOp", "SubscreenLink", "CodeEventOp", "FlowOp"});
    std::vector<UiNode> event;
    event.push_back(make_ui_text_node("EventChannel", "PAUSE_MENU"));
    event.push_back(make_ui_text_node("HashParameter", kOwnEventParameter));
    action->children.push_back(make_ui_container("ScriptEventOp", std::move(event)));

    // The icon is optional: if it cannot be redrawn, the row keeps the Settings icon and is still
    // used.
    UiNode drawn = row;
    if (rebuild_row_icon(drawn)) row = std::move(drawn);
    return true;
}

}  // namespace

// Nests the nodes as the tree wants them: an Item of type UIRectangle with its layout and, inside
// FillProperties, one solid fill that carries the colour. The four numbers are 8-byte doubles and
// fit only a versioned tree.
UiNode make_icon_rectangle(std::string_view colour, double left, double top, double width,
                           double height) {
    std::vector<UiNode> layout;
    layout.push_back(make_ui_number("leftMargin", left));
    layout.push_back(make_ui_number("topMargin", top));
    layout.push_back(make_ui_number("width", width));
    layout.push_back(make_ui_number("height", height));
    layout.push_back(make_ui_text_node("widthContentMode", "CONTENT_MODE_RAW"));
    layout.push_back(make_ui_text_node("heightContentMode", "CONTENT_MODE_RAW"));
    layout.push_back(make_ui_text_node("horizontalAlignment", "HALIGN_LEFT"));
    layout.push_back(make_ui_text_node("verticalAlignment", "VALIGN_TOP"));
    std::vector<UiNode> colour_node;
    colour_node.push_back(make_ui_text_node("Color", colour));
    std::vector<UiNode> parameters;
    parameters.push_back(
        make_ui_element("FillParameters", kSolidFillClass, std::move(colour_node)));
    std::vector<UiNode> parts;
    parts.push_back(make_ui_container("LayoutParams", std::move(layout)));
    parts.push_back(make_ui_container("FillProperties", std::move(parameters)));
    return make_ui_element("Item", "UIRectangle", std::move(parts));
}

bool rebuild_row_icon(UiNode& row) {
    UiNode* holder = find_ui_node_by_hash(row, kRowIconHash);
    if (holder == nullptr) return false;
    const UiNode* layout = find_ui_child(holder->children, "LayoutParams");
    UiNode* icons = find_ui_child(holder->children, "Children");
    if (layout == nullptr || !is_width_64(*layout) || icons == nullptr ||
        icons->children.size() != std::size(kIconLooks)) {
        return false;
    }
    // Both icons are checked before either is touched, so a mismatch in the second cannot leave
    // the first redrawn.
    for (size_t i = 0; i < std::size(kIconLooks); ++i) {
        if (!is_drawable_icon(icons->children[i], kIconLooks[i].name)) return false;
    }
    for (size_t i = 0; i < std::size(kIconLooks); ++i) {
        UiNode& icon = icons->children[i];
        // Changes the element's type by replacing the bytes of its leading type text. The writer
        // takes the length from the payload, so nothing else has to be adjusted.
        icon.children.front().payload.assign(kPlainPanelClass.begin(), kPlainPanelClass.end());
        remove_named(icon.children, {"SpecializedLayoutParams", "TextureDictionary", "Texture"});
        std::vector<UiNode> rectangles;
        rectangles.reserve(kHouse.size());
        for (const IconRectangle& r : kHouse) {
            rectangles.push_back(
                make_icon_rectangle(kIconLooks[i].colour, r.left, r.top, r.width, r.height));
        }
        icon.children.push_back(make_ui_container("Children", std::move(rectangles)));
    }
    return true;
}

Result<std::optional<ChangedPauseMenu>> inject_pause_menu_row(std::span<const uint8_t> data) {
    std::optional<UiTree> tree = parse_ui_tree(data);
    if (!tree || find_ui_node_by_hash(tree->root, kPauseScreenHash) == nullptr ||
        find_ui_node_by_hash(tree->root, kPauseMenuHash) == nullptr) {
        return std::nullopt;
    }
    // Taken before any change, because the read-back check compares against it.
    const UiTree stock = *tree;
    UiNode* list = find_pause_nav_list(tree->root);
    if (list == nullptr) return fail(std::string(kNoNavigationList));
    // Stops a second row from being added when data that was already changed comes through again.
    if (find_ui_node_by_hash(*list, kOwnRowHash) != nullptr) {
        return fail(std::string(kAlreadyHasOurRow));
    }
    std::vector<UiNode>& rows = list->children;
    const std::optional<std::string_view> after = check_stock_rows(rows);
    if (!after) return fail(std::string(kNotTheStockRows));
    // A copy and not a reference: the original Settings row must stay, and the insertion below may
    // move the rows in memory.
    UiNode row = rows[kSettingsPosition];
    if (!make_own_row(row)) return fail(std::string(kNotTheStockRows));

    // The index of the last row, which moves down by one: with 7 rows ours takes index 6 and the
    // counter goes to 7.
    const size_t position = rows.size() - 1;
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
    std::optional<std::vector<uint8_t>> written = write_ui_tree(*tree);
    // Guards against data that was written but means something else, such as a payload whose size
    // does not fit its type.
    if (!written || !check_ui_tree_readback(*written, stock, position)) {
        return fail(std::string(kNoReadBack));
    }
    return ChangedPauseMenu{std::move(*written), *after};
}

}  // namespace marrowick
