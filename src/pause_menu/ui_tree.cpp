// Sections:
//   1. Reading
//   2. Writing
//   3. Names, hashes and lookups
//   4. Builders, equality and the read-back check
#include "pause_menu/ui_tree.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lib/known_build.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kMagic = "RBF0";
// This is 253, one above the highest name index, so a raw node's head cannot be taken for a named
// node.
constexpr uint8_t kRawIndex = 0xFD;
constexpr uint8_t kMostNameIndex = kUiMostNames - 1;
// No node can begin with these two bytes, since 0xFF is neither a name index nor the raw index; a
// container's end is therefore unambiguous.
constexpr uint16_t kEndMark = 0xFFFF;
constexpr size_t kContainerPayload = 6;
constexpr size_t kElementFlag = 4;

// ---- 1. Reading ----------------------------------------------------------------------------

size_t remaining(const UiReader& reader) {
    // Cannot wrap below zero as long as each read is preceded by a test of the bytes left, so that
    // the position never passes the end. The take functions below do not test this themselves.
    return reader.data.size() - reader.at;
}

// Low byte first, and the position does not move; two bytes must be left.
uint16_t peek_u16(const UiReader& reader) {
    return static_cast<uint16_t>(reader.data[reader.at] | (reader.data[reader.at + 1] << 8));
}

uint16_t take_u16(UiReader& reader) {
    const uint16_t value = peek_u16(reader);
    reader.at += 2;
    return value;
}

// Low byte first: FB FF 01 00 gives 0x0001FFFB. Each byte is widened before the shift, so the top
// one does not overflow a signed int.
uint32_t take_u32(UiReader& reader) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t{reader.data[reader.at + i]} << (8 * i);
    reader.at += 4;
    return value;
}

std::vector<uint8_t> take_bytes(UiReader& reader, size_t count) {
    const auto first = reader.data.begin() + static_cast<std::ptrdiff_t>(reader.at);
    reader.at += count;
    return {first, first + static_cast<std::ptrdiff_t>(count)};
}

// The payload's size after the node head (and a new name), or none for a type that is not one.
// A sized text's length is read here.
std::optional<size_t> read_payload_size(UiReader& reader, uint8_t kind) {
    // Sizes by type byte: two types take the reader's fixed size, 4 or 8, and two carry no payload
    // at all. The size is only what the data claims; parse_ui_node compares it with the bytes
    // left.
    switch (kind) {
        case 0x00:
            return kContainerPayload;
        case 0x10:
        case 0x40:
            return reader.fixed_size;
        case 0x20:
        case 0x30:
            return 0;
        case 0x50:
            return 12;
        case kUiSizedText: {
            if (remaining(reader) < 2) return std::nullopt;
            // The length is signed, so 0x8000 and above turn negative and are refused; 32767 is
            // the longest text.
            const auto length = static_cast<int16_t>(take_u16(reader));
            if (length < 0) return std::nullopt;
            return static_cast<size_t>(length);
        }
        default:
            return std::nullopt;
    }
}

// ---- 2. Writing ----------------------------------------------------------------------------

void put_u16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// ---- 3. Names, hashes and lookups ----------------------------------------------------------

// The text of a raw node: valid UTF-8 without its trailing NULs.
std::optional<std::string> raw_text(const UiNode& raw) {
    std::string text(raw.payload.begin(), raw.payload.end());
    if (!is_valid_utf8(text)) return std::nullopt;
    // A payload of nothing but NULs ends as an empty text, which still counts as a text. NULs in
    // the middle stay.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// The first raw child decides alone: if its bytes are not valid UTF-8 the answer is none, even
// when a later raw child would do.
std::optional<std::string> first_raw_text(const UiNode& node) {
    for (const UiNode& child : node.children) {
        if (child.kind == kUiRaw) return raw_text(child);
    }
    return std::nullopt;
}

// Accepts a child of any type, unlike find_ui_child, which wants a container.
const UiNode* find_named(const std::vector<UiNode>& children, std::string_view name) {
    for (const UiNode& child : children) {
        if (child.name == name) return &child;
    }
    return nullptr;
}

// Goes depth first in document order, so an earlier branch wins over a shallower match in a later
// one. A node without a name is still searched below.
const UiNode* search_by_hash(const UiNode& node, uint32_t hash) {
    if (ui_name_hash(node) == hash) return &node;
    for (const UiNode& child : node.children) {
        if (const UiNode* found = search_by_hash(child, hash)) return found;
    }
    return nullptr;
}

}  // namespace

// Reads the head, a name if it is new, the payload and then the children by recursion. The name
// table and the node budget live in the reader and are shared by the whole tree, so nodes must be
// read strictly in order. After a failure the reader stands somewhere inside the node and is of no
// further use.
std::optional<UiNode> parse_ui_node(UiReader& reader, uint32_t level) {
    if (reader.budget == 0) return std::nullopt;
    --reader.budget;
    // Bounds the recursion, so that deeply nested data cannot exhaust the stack.
    if (level > kUiMostLevel || remaining(reader) < 2) return std::nullopt;
    const uint8_t index = reader.data[reader.at];
    const uint8_t kind = reader.data[reader.at + 1];
    reader.at += 2;

    UiNode node;
    // Both bytes must match; 0xFD with another type falls through to the index test and is refused
    // there.
    if (index == kRawIndex && kind == kUiRaw) {
        if (remaining(reader) < 4) return std::nullopt;
        const uint32_t length = take_u32(reader);
        // Tested before the bytes are copied, so a huge claimed length costs no allocation.
        if (remaining(reader) < length) return std::nullopt;
        node.kind = kUiRaw;
        node.payload = take_bytes(reader, length);
        return node;
    }
    if (index > kMostNameIndex) return std::nullopt;
    // An index equal to the table's size introduces the next name: the first named node must carry
    // index 0 and spell its name out, and a later node with index 0 reuses it. A larger index
    // skips ahead and is refused below.
    if (index == reader.names.size()) {
        if (remaining(reader) < 2) return std::nullopt;
        const auto length = static_cast<int16_t>(take_u16(reader));
        if (length < 0 || static_cast<size_t>(length) > kUiMostNameBytes ||
            remaining(reader) < static_cast<size_t>(length)) {
            return std::nullopt;
        }
        const auto* first = reinterpret_cast<const char*>(reader.data.data() + reader.at);
        std::string name(first, static_cast<size_t>(length));
        reader.at += static_cast<size_t>(length);
        if (!is_valid_utf8(name)) return std::nullopt;
        reader.names.push_back(std::move(name));
    }
    // Only 0x00, 0x10, ..., 0x60: the byte with its halves swapped is at most 6.
    const auto swapped = static_cast<uint8_t>((kind << 4) | (kind >> 4));
    // For example 0x40 becomes 0x04 and passes, while 0x41 becomes 0x14 and 0x70 becomes 0x07, and
    // both are refused.
    if (swapped > 6) return std::nullopt;
    // Has to follow the name, because a sized text stores its length after it.
    const std::optional<size_t> size = read_payload_size(reader, kind);
    if (!size || index >= reader.names.size() || remaining(reader) < *size) return std::nullopt;
    node.name = reader.names[index];
    node.kind = kind;
    node.payload = take_bytes(reader, *size);
    if (kind != kUiContainer) return node;

    while (true) {
        // A container without its end mark fails: the next child's read has too few bytes.
        if (remaining(reader) < 2) return std::nullopt;
        // Only peeked at, because these two bytes may be the head of the next child.
        if (peek_u16(reader) == kEndMark) {
            reader.at += 2;
            return node;
        }
        std::optional<UiNode> child = parse_ui_node(reader, level + 1);
        if (!child) return std::nullopt;
        node.children.push_back(std::move(*child));
    }
}

std::optional<UiTree> parse_ui_tree(std::span<const uint8_t> data) {
    if (data.size() < kMagic.size() || std::memcmp(data.data(), kMagic.data(), 4) != 0) {
        return std::nullopt;
    }
    UiReader reader;
    reader.data = data;
    reader.at = kMagic.size();
    UiTree tree;
    if (data.size() >= 8) {
        uint32_t word = 0;
        std::memcpy(&word, data.data() + 4, 4);
        // The word cannot be mistaken for a root: a root starts with index 0 or the raw index, and
        // this word starts with FB. Without it the position stays at 4 and these bytes are read as
        // the root.
        if (word == kUiVersionWord) {
            tree.versioned = true;
            reader.fixed_size = 8;
            reader.at = 8;
        }
    }
    std::optional<UiNode> root = parse_ui_node(reader, 0);
    // Bytes left after the root mean that the data was misread or is something else.
    if (!root || reader.at != data.size()) return std::nullopt;
    tree.root = std::move(*root);
    return tree;
}

// The mirror of parse_ui_node: the table grows in the same order as the reader's, which is what
// makes the indexes agree. On false, `out` holds a partial node and has to be dropped.
bool write_ui_node(const UiNode& node, std::vector<uint8_t>& out, std::vector<std::string>& names) {
    if (node.kind == kUiRaw) {
        out.push_back(kRawIndex);
        out.push_back(kUiRaw);
        put_u32(out, static_cast<uint32_t>(node.payload.size()));
        out.insert(out.end(), node.payload.begin(), node.payload.end());
        return true;
    }
    const auto found = std::find(names.begin(), names.end(), node.name);
    // For a name not yet in the table this is the table's size, the very index by which the reader
    // recognises a new name. With 253 names in the table a new one would get 253, which the next
    // line refuses. It is computed before the push below, which makes `found` invalid.
    const auto index = static_cast<size_t>(found - names.begin());
    if (index > kMostNameIndex) return false;
    out.push_back(static_cast<uint8_t>(index));
    out.push_back(node.kind);
    if (found == names.end()) {
        names.push_back(node.name);
        put_u16(out, static_cast<uint16_t>(node.name.size()));
        out.insert(out.end(), node.name.begin(), node.name.end());
    }
    if (node.kind == kUiSizedText) put_u16(out, static_cast<uint16_t>(node.payload.size()));
    out.insert(out.end(), node.payload.begin(), node.payload.end());
    if (node.kind != kUiContainer) return true;
    for (const UiNode& child : node.children) {
        if (!write_ui_node(child, out, names)) return false;
    }
    // Written for an empty container too, since the reader looks for it after every container.
    put_u16(out, kEndMark);
    return true;
}

std::optional<std::vector<uint8_t>> write_ui_tree(const UiTree& tree) {
    std::vector<uint8_t> out(kMagic.begin(), kMagic.end());
    if (tree.versioned) put_u32(out, kUiVersionWord);
    // Starting empty numbers the names by first appearance in this tree, so the bytes may differ
    // from the game's even where the trees are equal.
    std::vector<std::string> names;
    if (!write_ui_node(tree.root, out, names)) return std::nullopt;
    return out;
}

std::optional<uint32_t> ui_name_hash(const UiNode& node) {
    const UiNode* name = find_named(node.children, "Name");
    if (name == nullptr) return std::nullopt;
    std::optional<std::string> text = first_raw_text(*name);
    if (!text) return std::nullopt;
    return ui_text_hash(*text);
}

const UiNode* find_ui_node_by_hash(const UiNode& node, uint32_t hash) {
    return search_by_hash(node, hash);
}

UiNode* find_ui_node_by_hash(UiNode& node, uint32_t hash) {
    // The cast is sound because the node came in as non-const, and the result is that node or one
    // inside it.
    return const_cast<UiNode*>(search_by_hash(node, hash));
}

const UiNode* find_ui_child(const std::vector<UiNode>& children, std::string_view name) {
    for (const UiNode& child : children) {
        if (child.kind == kUiContainer && child.name == name) return &child;
    }
    return nullptr;
}

UiNode* find_ui_child(std::vector<UiNode>& children, std::string_view name) {
    return const_cast<UiNode*>(find_ui_child(std::as_const(children), name));
}

std::optional<std::string> ui_child_text(const std::vector<UiNode>& children,
                                         std::string_view name) {
    const UiNode* child = find_named(children, name);
    if (child == nullptr) return std::nullopt;
    return first_raw_text(*child);
}

const UiNode* find_pause_nav_list(const UiNode& root) {
    const UiNode* menu = find_ui_node_by_hash(root, kPauseMenuHash);
    if (menu == nullptr) return nullptr;
    // Searched only below the menu's node, so a node of the same name elsewhere in the tree is not
    // picked up.
    const UiNode* holder = find_ui_node_by_hash(*menu, kPauseNavigationHash);
    if (holder == nullptr) return nullptr;
    return find_ui_child(holder->children, "Children");
}

UiNode* find_pause_nav_list(UiNode& root) {
    return const_cast<UiNode*>(find_pause_nav_list(std::as_const(root)));
}

// ---- 4. Builders, equality and the read-back check -----------------------------------------

UiNode make_ui_container(std::string name, std::vector<UiNode> children) {
    return UiNode{std::move(name), kUiContainer, std::vector<uint8_t>(kContainerPayload, 0),
                  std::move(children)};
}

UiNode make_ui_text_node(std::string name, std::string_view text) {
    UiNode raw{{}, kUiRaw, std::vector<uint8_t>(text.begin(), text.end()), {}};
    // The NUL is part of the payload: "Marrowick" is stored as 10 bytes, and raw_text takes the
    // NUL off again.
    raw.payload.push_back(0);
    std::vector<UiNode> children;
    children.push_back(std::move(raw));
    return make_ui_container(std::move(name), std::move(children));
}

UiNode make_ui_element(std::string name, std::string_view type_name, std::vector<UiNode> children) {
    UiNode element = make_ui_container(std::move(name), {});
    element.payload[kElementFlag] = 1;
    element.children.reserve(children.size() + 1);
    // The type goes first, where is_drawable_icon and rebuild_row_icon look for it with front().
    // Its payload holds the bare text, as the writer adds the length.
    element.children.push_back(
        UiNode{"type", kUiSizedText, std::vector<uint8_t>(type_name.begin(), type_name.end()), {}});
    for (UiNode& child : children)
        element.children.push_back(std::move(child));
    return element;
}

// In a tree without the version word the reader would take only 4 of these 8 bytes, so such a
// number belongs in a versioned tree only.
UiNode make_ui_number(std::string name, double value) {
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return UiNode{std::move(name), kUiNumber, std::move(bytes), {}};
}

// Numbers are compared as bytes, not as values.
bool ui_nodes_equal(const UiNode& a, const UiNode& b) {
    return a == b;
}

bool check_ui_tree_readback(std::span<const uint8_t> written, const UiTree& stock,
                            size_t position) {
    std::optional<UiTree> read = parse_ui_tree(written);
    if (!read) return false;
    UiNode* rows = find_pause_nav_list(read->root);
    if (rows == nullptr || position >= rows->children.size() ||
        ui_name_hash(rows->children[position]) != kOwnRowHash) {
        return false;
    }
    // With our row taken out again, what remains must equal the stock tree, so any other
    // difference in a name, type, payload or order of nodes fails the check.
    rows->children.erase(rows->children.begin() + static_cast<std::ptrdiff_t>(position));
    return ui_nodes_equal(read->root, stock.root);
}

}  // namespace marrowick
