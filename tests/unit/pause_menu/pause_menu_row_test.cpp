// Our row in the game's pause menu: where it goes in the stock menus of 7 and 8 rows and what it
// holds, read back by the game double's own reader; the menus that are refused or left alone;
// and the house icon, drawn or left as the Settings icon.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "game/pause_menu.hpp"
#include "pause_menu/pause_menu_row.hpp"

namespace {

using sim::MenuNode;
using ::testing::ElementsAre;

// The double counts every row here, the counter included. With 7 rows Settings stands at index 5
// and the counter at 6; with 8 rows Cloakhall's row comes between them at index 6.
std::vector<uint8_t> stock_data(size_t rows = 7) {
    return sim::write_stock_pause_menu(sim::make_stock_pause_menu({.rows = rows}));
}

// Uses the double's reader, not the library's, so that a mistake shared by the library's own
// reader and writer would still show. Data that doesn't read throws, which fails the running test.
// The tree is returned by value, so callers may pass data that lives only for the call.
MenuNode read(const std::vector<uint8_t>& data) {
    std::optional<MenuNode> tree = sim::read_menu_tree(data);
    if (!tree) throw std::runtime_error("not a tree");
    return *tree;
}

// The changed data of a menu that must be changed.
marrowick::ChangedPauseMenu change(const std::vector<uint8_t>& data) {
    // The result has two layers: an error means the menu was refused, and a value holding an empty
    // optional means it was left alone. Both throw here, each with its own text, so a test can use
    // the returned change without checks.
    auto changed = marrowick::inject_pause_menu_row(data);
    if (!changed) throw std::runtime_error(changed.error());
    if (!*changed) throw std::runtime_error("left alone");
    // The first star opens the expected, the second the optional inside it.
    return std::move(**changed);
}

// Gathers the number children in tree order and skips the text ones. The order matters, because
// the icon test compares each box as an ordered list of four numbers.
std::vector<double> numbers_of(const MenuNode& layout) {
    std::vector<double> numbers;
    for (const MenuNode& child : layout.children) {
        if (child.type != sim::kMenuNumber) continue;
        double value;
        // Copying the bytes avoids reading a double through a pointer that may not be aligned. The
        // payload must hold at least 8 bytes, as nothing here checks its length.
        std::memcpy(&value, child.payload.data(), 8);
        numbers.push_back(value);
    }
    return numbers;
}

// Raw nodes are passed over because they carry no name in the format and so take no place among
// the names. The set counts a name once however many nodes use it.
void collect_names(const MenuNode& node, std::set<std::string>& names) {
    if (node.type != sim::kMenuRaw) names.insert(node.name);
    for (const MenuNode& child : node.children)
        collect_names(child, names);
}

// Gives the number that the format's limit of 253 applies to: different names in the whole tree,
// not nodes.
size_t distinct_names(const MenuNode& root) {
    std::set<std::string> names;
    collect_names(root, names);
    return names.size();
}

// Checks the insertion in three parts: the rows around ours are unchanged, the label and action
// are our own, and whatever else the row holds equals the Settings row.
TEST(PauseMenuRow, ASevenRowMenuGetsOurRowAfterSettings) {
    const std::vector<uint8_t> data = stock_data();
    const marrowick::ChangedPauseMenu changed = change(data);
    EXPECT_EQ(changed.after, "Settings");

    // Both trees go through the same reader, so whole rows can be compared node by node.
    const MenuNode stock = read(data);
    const MenuNode menu = read(changed.data);
    // These references point into `stock` and `menu`, which must therefore stay alive as named
    // locals.
    const std::vector<MenuNode>& before = *sim::navigation_rows(stock);
    const std::vector<MenuNode>& rows = *sim::navigation_rows(menu);
    // An assertion that stops the test, since the lines below index up to row 7.
    ASSERT_EQ(rows.size(), 8u);
    // Indexes 0 to 5 are the rows up to and including Settings. Ours takes index 6, which moves
    // the counter from 6 to 7.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(rows[i], before[i]) << i;
    EXPECT_EQ(rows[7], before[6]) << "the counter stays last";

    const MenuNode& row = rows[6];
    EXPECT_EQ(sim::menu_child_text(row, "Name"), "Marrowick_Properties");
    const MenuNode* label = sim::find_menu_node(row, sim::pause_menu::kLabelHash);
    ASSERT_NE(label, nullptr);
    // The label is made from the Settings label, which carries a Text child. That child has to be
    // gone, not just joined by RawText, or the label would hold two texts.
    EXPECT_EQ(sim::find_menu_child(*label, "Text"), nullptr);
    EXPECT_EQ(sim::menu_child_text(*label, "RawText"), "Marrowick");
    const MenuNode* action = sim::find_menu_node(row, sim::pause_menu::kActionHash);
    ASSERT_NE(action, nullptr);
    // The same holds for the action: what the Settings row does must not remain beside our event.
    EXPECT_EQ(sim::find_menu_child(*action, "FlowOp"), nullptr);
    EXPECT_EQ(sim::find_menu_child(*action, "SubscreenLink"), nullptr);
    const MenuNode* event = sim::find_menu_child(*action, "ScriptEventOp");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(sim::menu_child_text(*event, "EventChannel"), "PAUSE_MENU");
    EXPECT_EQ(sim::menu_child_text(*event, "HashParameter"), "Marrowick_Browse");
    // Everything else of the row is the Settings row's.
    MenuNode expected = before[5];
    // Both rows are copied so that the four children that may differ can be taken out of each
    // before the comparison. A child wrongly added, dropped or reordered among the rest then still
    // fails the test.
    MenuNode got = row;
    for (MenuNode* part : {&expected, &got}) {
        std::erase_if(part->children, [](const MenuNode& child) {
            return child.name == "Name" || child.name == "Label" || child.name == "Action" ||
                   child.name == "Icon";
        });
    }
    EXPECT_EQ(got, expected);
}

// Our row goes directly before the counter here too: of the 9 rows Cloakhall's keeps index 6, ours
// is 7 and the counter moves from 7 to 8.
TEST(PauseMenuRow, AnEightRowMenuGetsOurRowAfterCloakhall) {
    const marrowick::ChangedPauseMenu changed = change(stock_data(8));
    EXPECT_EQ(changed.after, "Cloakhall");
    const MenuNode menu = read(changed.data);
    const std::vector<MenuNode>& rows = *sim::navigation_rows(menu);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(sim::menu_name_hash(rows[6]), sim::pause_menu::kCloakhallRowHash);
    EXPECT_EQ(sim::menu_child_text(rows[7], "Name"), "Marrowick_Properties");
    EXPECT_EQ(sim::menu_name_hash(rows[8]), sim::pause_menu::kCounterRowHash);
}

// The icon holder keeps its two icons, but each image becomes a plain panel filled with
// rectangles. Both icons draw the same shape and differ in colour alone.
TEST(PauseMenuRow, OurIconIsAHouseInBothLooks) {
    const MenuNode menu = read(change(stock_data()).data);
    const MenuNode& row = (*sim::navigation_rows(menu))[6];
    const MenuNode* holder = sim::find_menu_node(row, sim::pause_menu::kIconHash);
    ASSERT_NE(holder, nullptr);
    const MenuNode* icons = sim::find_menu_child(*holder, "Children");
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->children.size(), 2u);
    // Matched to the icons by index, so the white one must come first.
    const char* colours[] = {"COLOR_WHITE", "COLOR_STROKE_DARK"};
    for (size_t i = 0; i < 2; ++i) {
        const MenuNode& icon = icons->children[i];
        ASSERT_FALSE(icon.children.empty());
        // The first child of an element holds its class name. It is stored with its length and no
        // closing zero, so the whole payload can be compared as text.
        EXPECT_EQ(std::string(icon.children[0].payload.begin(), icon.children[0].payload.end()),
                  sim::pause_menu::kPlainPanelClass);
        // These belong to an image and have no place on a plain panel, while the binding set must
        // survive the change.
        for (const char* gone : {"SpecializedLayoutParams", "TextureDictionary", "Texture"})
            EXPECT_EQ(sim::find_menu_child(icon, gone), nullptr) << gone;
        EXPECT_NE(sim::find_menu_child(icon, "BindingSet"), nullptr) << "kept";
        const MenuNode* rectangles = sim::find_menu_child(icon, "Children");
        ASSERT_NE(rectangles, nullptr);
        // 26 roof boxes in 13 pairs take indexes 0 to 25, and ten more follow, up to the chimney
        // at 35. Stopping here on another count keeps the fixed indexes into `boxes` below in
        // range.
        ASSERT_EQ(rectangles->children.size(), 36u);
        std::vector<std::vector<double>> boxes;
        for (const MenuNode& item : rectangles->children) {
            EXPECT_EQ(item.name, "Item");
            EXPECT_EQ(std::string(item.children[0].payload.begin(), item.children[0].payload.end()),
                      "UIRectangle");
            const MenuNode* layout = sim::find_menu_child(item, "LayoutParams");
            ASSERT_NE(layout, nullptr);
            // Only the numbers are gathered here; the text settings of the same layout are checked
            // by name below.
            boxes.push_back(numbers_of(*layout));
            EXPECT_EQ(sim::menu_child_text(*layout, "widthContentMode"), "CONTENT_MODE_RAW");
            EXPECT_EQ(sim::menu_child_text(*layout, "verticalAlignment"), "VALIGN_TOP");
            const MenuNode* fill = sim::find_menu_child(item, "FillProperties");
            ASSERT_NE(fill, nullptr);
            // `at` throws if the fill has no parameters, which fails the test instead of reading
            // past the list.
            const MenuNode& parameters = fill->children.at(0);
            EXPECT_EQ(std::string(parameters.children[0].payload.begin(),
                                  parameters.children[0].payload.end()),
                      sim::pause_menu::kSolidFillClass);
            EXPECT_EQ(sim::menu_child_text(parameters, "Color"), colours[i]);
        }
        // The roof's lowest pair, its top pair, and the chimney last.
        EXPECT_THAT(boxes[0], ElementsAre(4, 31, 7, 6));
        // Read as left, top, width and height, each pair is a mirror image about x = 32. The
        // lowest spans 4 to 11 and 53 to 60, the top one 28 to 35 and 29 to 36. Over the 12 steps
        // between them the left box moves 24 to the right and both rise by 24, or 2 a step on
        // average.
        EXPECT_THAT(boxes[1], ElementsAre(53, 31, 7, 6));
        EXPECT_THAT(boxes[24], ElementsAre(28, 7, 7, 6));
        EXPECT_THAT(boxes[25], ElementsAre(29, 7, 7, 6));
        EXPECT_THAT(boxes[26], ElementsAre(10, 32, 5, 26));
        EXPECT_THAT(boxes[35], ElementsAre(51, 15, 5, 15));
    }
}

// An unknown icon is no reason to refuse the menu. Our row is still added, and it carries the
// Settings row's icon holder exactly as it was found.
TEST(PauseMenuRow, OurRowKeepsTheSettingsIconWhenTheIconIsNotTheOneKnown) {
    struct Case {
        const char* what;
        // Edits the icon holder of the Settings row in the tree, before the menu is written to
        // bytes.
        std::function<void(MenuNode& icon_holder)> change;
    };
    const Case cases[] = {
        {"an icon 48 wide",
         [](MenuNode& holder) {
             *sim::find_menu_child(holder, "LayoutParams") = sim::menu_container(
                 "LayoutParams", {sim::menu_number("width", 48), sim::menu_number("height", 64)});
         }},
        {"one icon",
         [](MenuNode& holder) { sim::find_menu_child(holder, "Children")->children.pop_back(); }},
        {"icons in the other order",
         [](MenuNode& holder) {
             // Both icons are present and intact here; only their order is wrong. That is enough
             // to keep the old icon, since the two colours are given out by place.
             auto& icons = sim::find_menu_child(holder, "Children")->children;
             std::swap(icons[0], icons[1]);
         }},
        {"an icon without its texture",
         [](MenuNode& holder) {
             // The second icon is the one altered, in this case and the next, so a check that
             // looked at the first alone would not pass.
             auto& icon = sim::find_menu_child(holder, "Children")->children[1];
             std::erase_if(icon.children,
                           [](const MenuNode& child) { return child.name == "Texture"; });
         }},
        {"an icon that is not an image",
         [](MenuNode& holder) {
             // Replaces the class name and leaves every other child of the icon in place.
             auto& icon = sim::find_menu_child(holder, "Children")->children[1];
             icon.children[0].payload = {'U', 'I', 'T', 'e', 'x', 't'};
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh stock tree, so no change carries over into the next.
        MenuNode stock = sim::make_stock_pause_menu();
        MenuNode& settings = (*sim::navigation_rows(stock))[5];
        c.change(*sim::find_menu_node(settings, sim::pause_menu::kIconHash));
        // Copied after the change, so the expected icon is the altered one and not the stock icon.
        const MenuNode settings_icon = *sim::find_menu_node(settings, sim::pause_menu::kIconHash);
        const MenuNode menu = read(change(sim::write_stock_pause_menu(stock)).data);
        const MenuNode& row = (*sim::navigation_rows(menu))[6];
        EXPECT_EQ(sim::menu_child_text(row, "Name"), "Marrowick_Properties") << c.what;
        EXPECT_EQ(*sim::find_menu_node(row, sim::pause_menu::kIconHash), settings_icon) << c.what;
    }
}

// Each case makes one change to a menu that would otherwise be accepted, and checks the reason
// given as well as the refusal. That way a case can't pass because some other check happened to
// fail first.
TEST(PauseMenuRow, MenusOfAnotherShapeAreRefused) {
    // The return type is spelled out because a plain lambda would deduce a value and return a
    // copy, and the edits below would then be lost.
    auto rows_of = [](MenuNode& menu) -> std::vector<MenuNode>& {
        return *sim::navigation_rows(menu);
    };
    auto part_of = [](MenuNode& row, uint32_t hash) -> MenuNode& {
        return *sim::find_menu_node(row, hash);
    };
    struct Case {
        const char* what;
        // The number of rows before the change. The case of 9 rows starts from 8 and inserts one.
        size_t rows;
        std::function<void(MenuNode&)> change;
        std::string_view refusal;
    };
    const std::string_view stock = marrowick::kNotTheStockRows;
    const Case cases[] = {
        {"6 rows", 7, [&](MenuNode& m) { rows_of(m).erase(rows_of(m).begin()); }, stock},
        {"9 rows, Settings still sixth", 8,
         [&](MenuNode& m) { rows_of(m).insert(rows_of(m).begin() + 6, rows_of(m)[0]); }, stock},
        {"Settings fifth", 7, [&](MenuNode& m) { std::swap(rows_of(m)[4], rows_of(m)[5]); }, stock},
        {"another row last", 7, [&](MenuNode& m) { rows_of(m).back() = rows_of(m)[0]; }, stock},
        {"an eighth row between that is not Cloakhall's", 8,
         [&](MenuNode& m) { rows_of(m)[6] = rows_of(m)[0]; }, stock},
        {"Cloakhall's row on another channel", 8,
         [&](MenuNode& m) {
             // The row keeps its name and place and only its event changes. Cloakhall's row is
             // thus known by channel and parameter too, not by its name alone.
             MenuNode& action = part_of(rows_of(m)[6], sim::pause_menu::kActionHash);
             *sim::find_menu_child(*sim::find_menu_child(action, "ScriptEventOp"), "EventChannel") =
                 sim::menu_text("EventChannel", "CLOAK");
         },
         stock},
        {"Cloakhall's row with another parameter", 8,
         [&](MenuNode& m) {
             // The channel stays right here, which shows that the parameter is checked by itself.
             MenuNode& action = part_of(rows_of(m)[6], sim::pause_menu::kActionHash);
             *sim::find_menu_child(*sim::find_menu_child(action, "ScriptEventOp"),
                                   "HashParameter") = sim::menu_text("HashParameter", "CLOSE");
         },
         stock},
        {"Cloakhall's row without its event", 8,
         [&](MenuNode& m) {
             MenuNode& action = part_of(rows_of(m)[6], sim::pause_menu::kActionHash);
             std::erase_if(action.children,
                           [](const MenuNode& c) { return c.name == "ScriptEventOp"; });
         },
         stock},
        {"a Settings row without a label text", 7,
         [&](MenuNode& m) {
             // Our label is built from this one by replacing its Text, so a Settings row that has
             // none is not the row expected.
             MenuNode& label = part_of(rows_of(m)[5], sim::pause_menu::kLabelHash);
             std::erase_if(label.children, [](const MenuNode& c) { return c.name == "Text"; });
         },
         stock},
        {"a Settings row without a flow", 7,
         [&](MenuNode& m) {
             // The flow is what our event replaces, so its absence also means another kind of row.
             MenuNode& action = part_of(rows_of(m)[5], sim::pause_menu::kActionHash);
             std::erase_if(action.children, [](const MenuNode& c) { return c.name == "FlowOp"; });
         },
         stock},
        {"our row deep inside a stock row", 7,
         [&](MenuNode& m) {
             // The name sits inside the label of the third row, not on a row itself, so the search
             // for our row has to cover the whole tree. It is in capitals because names are
             // matched by a hash that ignores case.
             MenuNode& label = part_of(rows_of(m)[2], sim::pause_menu::kLabelHash);
             label.children.push_back(
                 sim::menu_container("Extra", {sim::menu_text("Name", "MARROWICK_PROPERTIES")}));
         },
         marrowick::kAlreadyHasOurRow},
        {"a holder without its list", 7,
         [&](MenuNode& m) {
             // The holder is still found by its name, but its list no longer is. The reason is
             // therefore the absent list and not the wrong rows.
             MenuNode& holder = *sim::find_menu_node(m, sim::pause_menu::kNavigationHash);
             sim::find_menu_child(holder, "Children")->name = "Rows";
         },
         marrowick::kNoNavigationList},
        {"more names than the writer can take", 7,
         [&](MenuNode& m) {
             // The fillers go outside the navigation list, so the rows still look like the stock
             // ones and only the name limit can fail. The count is taken once, before the loop:
             // with 80 names, i would run from 80 to 252 and add 173, making 253. The menu itself
             // can still be written, but our row's new names no longer fit.
             MenuNode& backdrop = *sim::find_menu_child(
                 *sim::find_menu_child(*sim::find_menu_node(m, sim::pause_menu::kMenuHash),
                                       "Children"),
                 "Backdrop");
             // The stock names and these make the 253 that the format holds.
             for (size_t i = distinct_names(m); i < 253; ++i)
                 backdrop.children.push_back(sim::menu_container("filler" + std::to_string(i)));
         },
         marrowick::kNoReadBack},
    };
    for (const Case& c : cases) {
        MenuNode menu = sim::make_stock_pause_menu({.rows = c.rows});
        c.change(menu);
        auto changed = marrowick::inject_pause_menu_row(sim::write_stock_pause_menu(menu));
        // Stops the test on a wrong success, because `error()` below may only be called on a
        // refusal.
        ASSERT_FALSE(changed) << c.what;
        EXPECT_EQ(changed.error(), c.refusal) << c.what;
    }
}

// Other data is no error: the call succeeds and returns an empty optional. This differs from the
// refusals above, where the pause menu was found but could not be changed.
TEST(PauseMenuRow, DataThatIsNotThePauseMenuIsLeftAlone) {
    // Renames the node with this hash, so that the lookup by name no longer finds it while the
    // data remains a valid tree.
    auto without = [](uint32_t hash) {
        MenuNode menu = sim::make_stock_pause_menu();
        *sim::find_menu_child(*sim::find_menu_node(menu, hash), "Name") =
            sim::menu_text("Name", "Elsewhere");
        return sim::write_menu_tree(menu);
    };
    // The last byte is the second half of the root's end mark, so the reader must refuse the data.
    std::vector<uint8_t> cut = stock_data();
    cut.pop_back();
    const std::vector<uint8_t> cases[] = {without(sim::pause_menu::kScreenHash),
                                          without(sim::pause_menu::kMenuHash),
                                          cut,
                                          {'R', 'B', 'F', '0'}};
    for (const std::vector<uint8_t>& data : cases) {
        // The message calls `error()` only when the assertion fails, which is when there is an
        // error to show.
        auto changed = marrowick::inject_pause_menu_row(data);
        ASSERT_TRUE(changed) << changed.error();
        // The star opens the expected; what is tested is whether the optional inside holds a
        // change.
        EXPECT_FALSE(*changed);
    }
}

}  // namespace
