// The game's UI tree format: what the reader takes and refuses, the writer's round trip and its
// name limit, the name hash, the lookups, the builders and the read-back check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/pause_menu.hpp"
#include "lib/known_build.hpp"
#include "pause_menu/ui_tree.hpp"

namespace {

using marrowick::UiNode;
using marrowick::UiTree;

// Tree data written byte by byte, apart from the library's writer.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::string_view magic) { text(magic); }
    // Each method appends at the end and returns the object, so a chain of calls reads in the
    // order of the bytes.
    Bytes& raw(std::initializer_list<uint8_t> bytes) {
        data.insert(data.end(), bytes);
        return *this;
    }
    Bytes& text(std::string_view bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Low byte first, as the format stores its numbers: 0x8000 becomes 00 80.
    Bytes& u16(uint16_t value) { return raw({uint8_t(value), uint8_t(value >> 8)}); }
    // Also low byte first, so 0x0001FFFB becomes FB FF 01 00.
    Bytes& u32(uint32_t value) {
        return raw(
            {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
    }
    // A node head that brings a new name, and one that names an earlier one.
    Bytes& named(uint8_t index, uint8_t type, std::string_view name) {
        // The head is the index, the type, a 16-bit length and then the name's bytes. The caller
        // must give the next free index, counting from 0; nothing here checks it, which lets the
        // cases write wrong ones.
        raw({index, type}).u16(static_cast<uint16_t>(name.size()));
        return text(name);
    }
    // Two bytes are enough once the name has been brought in by an earlier node, whatever the type
    // of that node was.
    Bytes& known(uint8_t index, uint8_t type) { return raw({index, type}); }
    Bytes& zeros(size_t count) {
        data.insert(data.end(), count, 0);
        return *this;
    }
    // Stands where the next child's head would be and closes the innermost open container.
    Bytes& end() { return raw({0xFF, 0xFF}); }
    // A container's six bytes of payload.
    Bytes& head() { return zeros(6); }

    // Public so that the cases can take the bytes straight from the end of a chain.
    std::vector<uint8_t> data;
};

// "RBF0", the version word, and a root container named "Root" around `children`.
Bytes versioned_root(const std::function<void(Bytes&)>& children) {
    // Root takes name index 0, so the first new name that `children` brings must use index 1.
    Bytes bytes("RBF0");
    // The word stands between the magic and the root's head. It changes the length of fixed
    // values, so the callers must write 8 bytes for each.
    bytes.u32(0x0001FFFB).named(0, 0x00, "Root").head();
    children(bytes);
    bytes.end();
    return bytes;
}

// Containers nested `levels` deep below a root (all named "n").
std::vector<uint8_t> nested(uint32_t levels) {
    // With `levels` at 64 this opens 65 containers, the root and 64 below it, so the deepest is
    // exactly 64 levels down.
    Bytes bytes("RBF0");
    bytes.named(0, 0x00, "n").head();
    for (uint32_t i = 0; i < levels; ++i)
        bytes.known(0, 0x00).head();
    // Runs once more than the loop above, because the root needs its end mark too.
    for (uint32_t i = 0; i <= levels; ++i)
        bytes.end();
    return bytes.data;
}

// A root with `children` nodes of type 0x20, which have no payload.
std::vector<uint8_t> wide(uint32_t children) {
    // The root counts as a node as well, so 49999 children make 50000 nodes in all.
    Bytes bytes("RBF0");
    bytes.named(0, 0x00, "n").head();
    for (uint32_t i = 0; i < children; ++i)
        bytes.known(0, 0x20);
    bytes.end();
    return bytes.data;
}

std::vector<uint8_t> stock_menu(size_t rows = 7) {
    return sim::write_stock_pause_menu(sim::make_stock_pause_menu({.rows = rows}));
}

// Cases at a limit come in pairs, one on each side, so that moving a limit by one fails the test:
// names of 256 and 257 bytes, 64 and 65 levels, 50000 and 50001 nodes.
TEST(UiTree, WhatTheReaderTakesAndRefuses) {
    const std::string name256(256, 'x');
    const std::string name257(257, 'x');
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool reads;
    };
    // An index may name an earlier name or be the next free one, which brings a new name. After
    // Root has taken 0, index 1 is free and 2 is refused. Where a value is too short, the reader
    // runs on into the end mark: 4 zeros and FF FF give 6 bytes where 8 are due.
    const Case cases[] = {
        {"the magic alone", Bytes("RBF0").data, false},
        {"another magic", Bytes("RBF1").named(0, 0x00, "Root").head().end().data, false},
        {"a root without children", Bytes("RBF0").named(0, 0x00, "Root").head().end().data, true},
        {"a byte after the root", Bytes("RBF0").named(0, 0x00, "R").head().end().raw({0}).data,
         false},
        {"no end mark", Bytes("RBF0").named(0, 0x00, "R").head().data, false},
        {"half an end mark", Bytes("RBF0").named(0, 0x00, "R").head().raw({0xFF}).data, false},
        {"a short container payload", Bytes("RBF0").named(0, 0x00, "R").zeros(5).data, false},
        {"a name of 256 bytes", Bytes("RBF0").named(0, 0x00, name256).head().end().data, true},
        {"a name of 257 bytes", Bytes("RBF0").named(0, 0x00, name257).head().end().data, false},
        {"an empty name", Bytes("RBF0").named(0, 0x00, "").head().end().data, true},
        {"a negative name length", Bytes("RBF0").raw({0, 0}).u16(0x8000).head().end().data, false},
        {"a name that is not UTF-8", Bytes("RBF0").named(0, 0x00, "\xC3\x28").head().end().data,
         false},
        {"an index that names an earlier name",
         versioned_root([](Bytes& b) { b.known(0, 0x20).named(1, 0x20, "v").known(1, 0x30); }).data,
         true},
        {"an index one above the names", versioned_root([](Bytes& b) { b.known(2, 0x20); }).data,
         false},
        {"an index of 253", versioned_root([](Bytes& b) { b.known(253, 0x20); }).data, false},
        {"type 0x01", versioned_root([](Bytes& b) { b.named(1, 0x01, "v"); }).data, false},
        {"type 0x70", versioned_root([](Bytes& b) { b.named(1, 0x70, "v"); }).data, false},
        {"type 0xFF with a name index",
         versioned_root([](Bytes& b) { b.known(0, 0xFF).u32(0); }).data, false},
        {"a raw node", versioned_root([](Bytes& b) {
                           // A raw node has the fixed head FD FF, a 32-bit length and its bytes,
                           // with no name. Type FF after any other index is refused, as another
                           // case shows.
                           b.raw({0xFD, 0xFF}).u32(2).raw({1, 2});
                       }).data,
         true},
        {"a raw node cut short", versioned_root([](Bytes& b) {
                                     // The length says 3 but two bytes follow, so the first FF of
                                     // the end mark is taken as the third. The single FF left over
                                     // is no complete head.
                                     b.raw({0xFD, 0xFF}).u32(3).raw({1, 2});
                                 }).data,
         false},
        {"a sized text",
         versioned_root([](Bytes& b) { b.named(1, 0x60, "t").u16(2).text("ab"); }).data, true},
        {"a sized text of negative length",
         versioned_root([](Bytes& b) { b.named(1, 0x60, "t").u16(0xFFFE).text("ab"); }).data,
         false},
        {"a fixed value of 8 bytes",
         versioned_root([](Bytes& b) { b.named(1, 0x40, "v").zeros(8); }).data, true},
        {"a fixed value of 4 bytes where 8 are due",
         versioned_root([](Bytes& b) { b.named(1, 0x40, "v").zeros(4); }).data, false},
        {"a node 64 levels below the root", nested(64), true},
        {"a node 65 levels below the root", nested(65), false},
        {"50000 nodes", wide(49999), true},
        {"50001 nodes", wide(50000), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::parse_ui_tree(c.data).has_value(), c.reads) << c.what;
    }
}

// The reader has to tell the version word from the root's head, as both come directly after the
// magic, and must then use the right length for fixed values.
TEST(UiTree, TheVersionWordMakesFixedValuesEightBytesLong) {
    // With the word, a 0x10 value takes 8 bytes; without it, the same four bytes start the root.
    auto versioned = marrowick::parse_ui_tree(
        versioned_root([](Bytes& b) { b.named(1, 0x10, "v").u32(7).u32(9); }).data);
    ASSERT_TRUE(versioned);
    EXPECT_TRUE(versioned->versioned);
    ASSERT_EQ(versioned->root.children.size(), 1u);
    // Both words belong to the one value, in the order written. Had only 4 bytes been taken, the 9
    // would have been read as the next node's head.
    EXPECT_EQ(versioned->root.children[0].payload, (std::vector<uint8_t>{7, 0, 0, 0, 9, 0, 0, 0}));

    // The same node without the version word: the value ends after 4 bytes and the end mark
    // follows at once.
    auto plain = marrowick::parse_ui_tree(
        Bytes("RBF0").named(0, 0x00, "Root").head().named(1, 0x10, "v").u32(7).end().data);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->versioned);
    EXPECT_EQ(plain->root.children.at(0).payload, (std::vector<uint8_t>{7, 0, 0, 0}));

    // Four other bytes after the magic are the root's head: index 0, a container, an empty name.
    auto other = marrowick::parse_ui_tree(Bytes("RBF0").zeros(4).head().end().data);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->versioned);
    EXPECT_EQ(other->root.name, "");
}

// Comparing bytes, not trees, also covers what a tree comparison would miss: the version word, the
// order in which names get their indexes, and where a name is written out and where only its index
// is.
TEST(UiTree, ATreeWritesBackToItsOwnBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"the stock pause menu", stock_menu()},
        {"the stock pause menu of 8 rows", stock_menu(8)},
        {"every kind without the version word", Bytes("RBF0")
                                                    .named(0, 0x00, "Root")
                                                    .raw({1, 2, 3, 4, 0, 0})
                                                    .named(1, 0x10, "a")
                                                    .u32(0x01020304)
                                                    .named(2, 0x20, "b")
                                                    .named(3, 0x30, "c")
                                                    .named(4, 0x40, "d")
                                                    .u32(5)
                                                    .named(5, 0x50, "e")
                                                    .zeros(12)
                                                    .named(6, 0x60, "f")
                                                    .u16(3)
                                                    .text("xyz")
                                                    .raw({0xFD, 0xFF})
                                                    .u32(1)
                                                    .raw({0x7F})
                                                    .known(1, 0x00)
                                                    .head()
                                                    .known(6, 0x60)
                                                    .u16(0)
                                                    .end()
                                                    .end()
                                                    .data},
    };
    // The writer's result is compared with the bytes directly, and a failed write is not equal to
    // them, so it needs no check of its own.
    for (const Case& c : cases) {
        auto tree = marrowick::parse_ui_tree(c.data);
        ASSERT_TRUE(tree) << c.what;
        EXPECT_EQ(marrowick::write_ui_tree(*tree), c.data) << c.what;
    }

    // A name given twice under two indexes is written once: the writer reuses the first.
    const std::vector<uint8_t> twice =
        versioned_root([](Bytes& b) { b.named(1, 0x20, "v").named(2, 0x20, "v"); }).data;
    // Reading keeps two nodes named "v" and forgets which index each one used.
    auto tree = marrowick::parse_ui_tree(twice);
    ASSERT_TRUE(tree);
    auto written = marrowick::write_ui_tree(*tree);
    ASSERT_TRUE(written);
    // The second node shrinks from 5 bytes (index, type, two of length and one of name) to the 2
    // of its index and type.
    EXPECT_EQ(*written,
              versioned_root([](Bytes& b) { b.named(1, 0x20, "v").known(1, 0x20); }).data);
}

// The names take indexes 0 to 252. The next one, 253, is FD, the byte that opens a raw node's
// head, so it can't stand for a name.
TEST(UiTree, TheWriterTakesAtMost253Names) {
    // The root's own name is the first of the 253, which is why the loop starts at 1 and adds 252.
    UiTree tree{marrowick::make_ui_container("root", {}), true};
    for (int i = 1; i < 253; ++i)
        tree.root.children.push_back(marrowick::make_ui_container(fmt::format("n{}", i), {}));
    auto written = marrowick::write_ui_tree(tree);
    ASSERT_TRUE(written) << "253 names";
    auto read = marrowick::parse_ui_tree(*written);
    ASSERT_TRUE(read);
    // Reading the tree back shows that the highest index, 252, still leads to its own name.
    EXPECT_EQ(read->root, tree.root);
    // One new name more is too many. A node that reused an earlier name would not count against
    // the limit.
    tree.root.children.push_back(marrowick::make_ui_container("one more", {}));
    EXPECT_FALSE(marrowick::write_ui_tree(tree)) << "254 names";
}

// Lets the caller choose what stands inside the Name child, including things that
// `make_ui_text_node` would not make.
UiNode named_node(std::vector<UiNode> name_children) {
    std::vector<UiNode> children;
    children.push_back(marrowick::make_ui_container("Name", std::move(name_children)));
    return marrowick::make_ui_container("node", std::move(children));
}

// Takes the bytes as they are and adds no closing zero, unlike `make_ui_text_node`. The name is
// empty because raw nodes have none.
UiNode raw(std::string_view bytes) {
    return UiNode{"", marrowick::kUiRaw, std::vector<uint8_t>(bytes.begin(), bytes.end()), {}};
}

// The hash comes from the text in the first raw child of the first child called Name, without
// regard to case or closing zeros. A node without such a text has no hash.
TEST(UiTree, TheNameHashIsTheHashOfTheNameChildsText) {
    using marrowick::make_ui_text_node;
    using marrowick::ui_name_hash;
    // Builds the usual form of a name, a container with one raw text inside.
    auto node_named = [](std::string_view text) {
        std::vector<UiNode> children;
        children.push_back(make_ui_text_node("Name", text));
        return marrowick::make_ui_container("node", std::move(children));
    };
    EXPECT_EQ(ui_name_hash(node_named("PAUSE_MENU")), 0x01C46AD2u);
    EXPECT_EQ(ui_name_hash(node_named("pause_menu")), 0x01C46AD2u);
    // The constant is compared with the hash in small letters, so it holds for any mix of case in
    // the row's name.
    EXPECT_EQ(marrowick::kOwnRowHash, ui_name_hash(node_named("marrowick_properties")));
    // The length is given because a view made from the literal alone would end at the first zero.
    // The 10 bytes are the 8 of "Settings" and two zeros, which must not count towards the hash.
    EXPECT_EQ(ui_name_hash(named_node({raw(std::string_view("Settings\0\0", 10))})),
              marrowick::ui_text_hash("Settings"));
    // An empty text gives a hash, the number 0, while a node with no readable text gives no value
    // at all. Callers must keep the two apart.
    EXPECT_EQ(ui_name_hash(named_node({raw("")})), 0u) << "an empty text hashes to 0";

    struct Case {
        const char* what;
        UiNode node;
        std::optional<uint32_t> hash;
    };
    // Only the kind of the Name child is changed; its raw child stays. The hash is still found, so
    // the kind of that child is not looked at.
    UiNode sized_name = named_node({raw("A")});
    sized_name.children[0].kind = marrowick::kUiSizedText;
    std::vector<UiNode> two_names;
    two_names.push_back(marrowick::make_ui_text_node("Name", "first"));
    two_names.push_back(marrowick::make_ui_text_node("Name", "second"));
    // The raw child comes second here, so the lookup has to search the children and not just take
    // the first.
    std::vector<UiNode> nested_raw;
    nested_raw.push_back(marrowick::make_ui_container("inner", {}));
    nested_raw.push_back(raw("after"));
    const Case cases[] = {
        {"no Name child", marrowick::make_ui_container("node", {}), std::nullopt},
        {"a Name child without a raw child", named_node({marrowick::make_ui_container("x", {})}),
         std::nullopt},
        {"a raw text that is not UTF-8", named_node({raw("\xFF")}), std::nullopt},
        {"a Name child of another type", sized_name, marrowick::ui_text_hash("A")},
        {"the first Name child", marrowick::make_ui_container("node", std::move(two_names)),
         marrowick::ui_text_hash("first")},
        {"the first raw child, after others", named_node(std::move(nested_raw)),
         marrowick::ui_text_hash("after")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui_name_hash(c.node), c.hash) << c.what;
}

// When several nodes match, the order of the walk decides which is found, so it is part of what
// callers rely on.
TEST(UiTree, LookupsWalkParentsBeforeChildrenAndTakeTheFirst) {
    using marrowick::make_ui_container;
    using marrowick::make_ui_text_node;
    // root { a { Name "x", deep { Name "y" } }, b { Name "y" }, Label (raw "z"), Label {...} }
    auto with_name = [](std::string name, std::string_view text, std::vector<UiNode> more = {}) {
        // Puts the Name child first and any further children after it. `more` is taken by value so
        // that its nodes can be moved on.
        std::vector<UiNode> children;
        children.push_back(make_ui_text_node("Name", text));
        for (UiNode& child : more)
            children.push_back(std::move(child));
        return make_ui_container(std::move(name), std::move(children));
    };
    std::vector<UiNode> deep;
    // "y" is the name of this node and of `b`. This one lies deeper but comes earlier, inside `a`,
    // so a search level by level would return `b` instead.
    deep.push_back(with_name("deep", "y"));
    std::vector<UiNode> children;
    children.push_back(with_name("a", "x", std::move(deep)));
    children.push_back(with_name("b", "y"));
    // The two lookups treat this node differently. `find_ui_child` passes over it, as it is no
    // container, and goes on to index 3; `ui_child_text` stops at it and finds no text.
    children.push_back(UiNode{"Label", 0x20, {}, {}});
    children.push_back(make_ui_text_node("Label", "Back\0"));
    const UiNode root = make_ui_container("root", std::move(children));

    const UiNode* y = marrowick::find_ui_node_by_hash(root, marrowick::ui_text_hash("y"));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->name, "deep") << "the first child's subtree comes before the next child";
    EXPECT_EQ(marrowick::find_ui_node_by_hash(root, marrowick::ui_text_hash("nothing")), nullptr);
    const UiNode* label = marrowick::find_ui_child(root.children, "Label");
    ASSERT_NE(label, nullptr);
    // Compares addresses, so it shows which node was returned and not only that an equal one was.
    EXPECT_EQ(label, &root.children[3]) << "only a container counts";
    EXPECT_EQ(marrowick::ui_child_text(root.children, "Label"), std::nullopt)
        << "the first child of the name has no raw child";
    // The text comes back without the closing zero that the builder stores.
    EXPECT_EQ(marrowick::ui_child_text(root.children[0].children, "Name"), "x");
}

// The list is reached in steps: the menu's node by its hash, the holder below it, and then the
// holder's list of children.
TEST(UiTree, TheNavigationListIsFoundThroughTheMenuAndItsHolder) {
    auto tree = marrowick::parse_ui_tree(stock_menu());
    ASSERT_TRUE(tree);
    const UiNode* rows = marrowick::find_pause_nav_list(tree->root);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->children.size(), 7u);
    // Ties the order of the list to the hash constant: Settings is the sixth of the 7 rows.
    EXPECT_EQ(marrowick::ui_name_hash(rows->children[5]), marrowick::kSettingsRowHash);

    // Without the menu's node, or with the holder outside it, there is no list.
    sim::MenuNode moved = sim::make_stock_pause_menu();
    // Only the menu's name is changed. The holder and its rows stay in the tree, so a search for
    // the holder from the root would still find them and fail the last check.
    sim::MenuNode* menu = sim::find_menu_node(moved, sim::pause_menu::kMenuHash);
    ASSERT_NE(menu, nullptr);
    sim::MenuNode* name = sim::find_menu_child(*menu, "Name");
    *name = sim::menu_text("Name", "SomeOtherPage");
    auto other = marrowick::parse_ui_tree(sim::write_menu_tree(moved));
    ASSERT_TRUE(other);
    EXPECT_EQ(marrowick::find_pause_nav_list(other->root), nullptr);
}

// The builders must match the game's nodes byte for byte, including the payloads of containers and
// the closing zeros of texts.
TEST(UiTree, TheBuildersMakeTheGamesNodes) {
    const UiNode element =
        marrowick::make_ui_element("Item", "UIRectangle", {marrowick::make_ui_number("w", 1.5)});
    EXPECT_EQ(element.kind, marrowick::kUiContainer);
    // The fifth byte is 1 for an element made with a class name; a text node's six bytes, checked
    // further down, are all 0.
    EXPECT_EQ(element.payload, (std::vector<uint8_t>{0, 0, 0, 0, 1, 0}));
    // The builder adds the class name as a child of its own, ahead of those given, so one given
    // child makes two.
    ASSERT_EQ(element.children.size(), 2u);
    EXPECT_EQ(element.children[0].name, "type");
    EXPECT_EQ(element.children[0].kind, marrowick::kUiSizedText);
    // A sized text has its length in front and carries no closing zero.
    EXPECT_EQ(std::string(element.children[0].payload.begin(), element.children[0].payload.end()),
              "UIRectangle");
    double value = 0;
    // Has to come before the copy below, which reads 8 bytes whatever the payload holds.
    ASSERT_EQ(element.children[1].payload.size(), 8u);
    std::memcpy(&value, element.children[1].payload.data(), 8);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(element.children[1].kind, marrowick::kUiNumber);

    const UiNode text = marrowick::make_ui_text_node("Color", "COLOR_WHITE");
    EXPECT_EQ(text.payload, std::vector<uint8_t>(6, 0));
    ASSERT_EQ(text.children.size(), 1u);
    EXPECT_EQ(text.children[0].kind, marrowick::kUiRaw);
    // A raw text does carry a closing zero: 11 letters and the zero make 12 bytes. The length is
    // given so that the zero is part of the expected string.
    EXPECT_EQ(std::string(text.children[0].payload.begin(), text.children[0].payload.end()),
              std::string("COLOR_WHITE\0", 12));
}

// The check passes when the data reads, our row stands at the given position, and the tree without
// that row equals the stock tree. Each case below breaks one of these.
TEST(UiTree, TheReadBackHoldsOnlyTheStockTreeWithOurRowAtItsPlace) {
    auto stock = marrowick::parse_ui_tree(stock_menu());
    ASSERT_TRUE(stock);
    // Returns the bytes of the stock menu with our row at `position`. The change runs after the
    // insertion, so the indexes it uses already count our row.
    auto with_row = [&](size_t position, const std::function<void(UiNode&)>& change) {
        // A copy, because `stock` has to stay as it was to serve as the tree compared against in
        // each call.
        UiTree tree = *stock;
        UiNode* rows = marrowick::find_pause_nav_list(tree.root);
        // Taken as a copy too, since inserting into the list can move its nodes. Any row would do
        // as the source: only the name is replaced, and the check accepts the rest of the row as
        // it is.
        UiNode row = rows->children[0];
        *marrowick::find_ui_child(row.children, "Name") =
            marrowick::make_ui_text_node("Name", marrowick::kOwnRowName);
        rows->children.insert(rows->children.begin() + static_cast<long>(position), row);
        change(tree.root);
        // The star relies on the write succeeding, which needs the names to stay within the
        // writer's limit.
        return *marrowick::write_ui_tree(tree);
    };
    auto nothing = [](UiNode&) {};
    EXPECT_TRUE(marrowick::check_ui_tree_readback(with_row(6, nothing), *stock, 6));
    EXPECT_FALSE(marrowick::check_ui_tree_readback(with_row(6, nothing), *stock, 5))
        << "another row at the position";
    // With our row the list has 8 rows, at indexes 0 to 7, so 8 is the first position past its
    // end.
    EXPECT_FALSE(marrowick::check_ui_tree_readback(with_row(6, nothing), *stock, 8))
        << "a position past the rows";
    // A copy of a stock row at the position leaves the stock list once it is taken out: only its
    // name tells it from ours.
    EXPECT_FALSE(marrowick::check_ui_tree_readback(
        with_row(6,
                 [](UiNode& root) {
                     // Searched again from the root passed in, which is the changed copy. Index 6
                     // is our row and 5 is Settings, so Settings now stands there twice.
                     UiNode& rows = *marrowick::find_pause_nav_list(root);
                     rows.children[6] = rows.children[5];
                 }),
        *stock, 6))
        << "a stock row where ours should be";
    EXPECT_FALSE(marrowick::check_ui_tree_readback(
        with_row(6, [](UiNode& root) { root.children[0].payload[0] ^= 1; }), *stock, 6))
        << "one other byte changed";
    // The same bytes that passed above, less the last one, so nothing but the broken end mark can
    // make the check fail.
    std::vector<uint8_t> cut = with_row(6, nothing);
    cut.pop_back();
    EXPECT_FALSE(marrowick::check_ui_tree_readback(cut, *stock, 6)) << "data that does not read";
}

}  // namespace
