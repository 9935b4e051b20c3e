/*
 * Writes and reads the game's menu trees as bytes, and builds and searches them in memory. The
 * builders make MenuNode values, write_menu_tree puts the header before what write_node lays out
 * recursively, and read_menu_tree runs a Reader over such data and gives back an equal kind of
 * tree. Both directions share one rule: names are numbered in the order they first appear, so
 * writer and reader must walk the nodes in the same order. The finders return pointers into the
 * tree they are given, which last only until the child lists holding those nodes change.
 */
#include "game/menu_tree.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "game/game_build.hpp"

namespace sim {
namespace {

// Names take the indexes 0 to 252, so 0xFD stays free to open a raw node and 0xFF to open the end
// mark.
constexpr size_t kMostNames = 253;

void put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends one node and, for a container, all below it. `names` is shared by the whole walk: a
// name's place in it is its index. A container `a` without children as the root gives 00 00, 01
// 00, 61, six payload bytes and FF FF. Children of a node that is not a container are not written.
void write_node(const MenuNode& node, std::vector<uint8_t>& out, std::vector<std::string>& names) {
    if (node.type == kMenuRaw) {
        out.insert(out.end(), {0xFD, 0xFF});
        put32(out, static_cast<uint32_t>(node.payload.size()));
        out.insert(out.end(), node.payload.begin(), node.payload.end());
        return;
    }
    auto found = std::find(names.begin(), names.end(), node.name);
    // For a new name this is names.size(), the index it gets below, and the reader knows by the
    // same equality that the name's length and bytes follow.
    const size_t index = static_cast<size_t>(found - names.begin());
    if (index >= kMostNames) throw std::length_error("a menu tree of more than 253 names");
    out.push_back(static_cast<uint8_t>(index));
    out.push_back(node.type);
    if (found == names.end()) {
        names.push_back(node.name);
        put16(out, static_cast<uint16_t>(node.name.size()));
        out.insert(out.end(), node.name.begin(), node.name.end());
    }
    if (node.type == kMenuSizedText) put16(out, static_cast<uint16_t>(node.payload.size()));
    out.insert(out.end(), node.payload.begin(), node.payload.end());
    if (node.type != kMenuContainer) return;
    for (const MenuNode& child : node.children)
        write_node(child, out, names);
    put16(out, 0xFFFF);
}

class Reader {
public:
    // `at` must not lie beyond the data's end, because has() subtracts it from the size without a
    // sign. `fixed` is the byte length of the values whose type byte implies their size.
    Reader(std::span<const uint8_t> data, size_t at, size_t fixed)
        : data_(data), at_(at), fixed_(fixed) {}

    bool done() const { return at_ == data_.size(); }

    // Reads the node at at_ and everything below it, and leaves at_ just behind it. Data that ends
    // early, an unknown type or an index that skips ahead gives none, which each level passes up,
    // so a failure anywhere fails the whole tree.
    std::optional<MenuNode> node() {
        if (!has(2)) return std::nullopt;
        const uint8_t index = data_[at_];
        const uint8_t type = data_[at_ + 1];
        at_ += 2;
        MenuNode node;
        // Raw nodes have no name and add none to names_, so they are taken before the index is
        // looked at.
        if (index == 0xFD && type == kMenuRaw) {
            if (!has(4)) return std::nullopt;
            const uint32_t length = get32();
            if (!bytes(length, node.payload)) return std::nullopt;
            node.type = kMenuRaw;
            return node;
        }
        // The next unused index brings its name along. With two names known, index 2 reads a
        // third, 0 and 1 refer back, and 3 fails the check below.
        if (index == names_.size()) {
            if (!has(2)) return std::nullopt;
            std::vector<uint8_t> name;
            if (!bytes(get16(), name)) return std::nullopt;
            names_.emplace_back(name.begin(), name.end());
        }
        if (index >= names_.size()) return std::nullopt;
        node.name = names_[index];
        node.type = type;
        // The payload's length comes from the type alone, except for a sized text, which carries
        // its own. A container's six bytes stand before its children.
        size_t size = 0;
        switch (type) {
            case 0x00:
                size = 6;
                break;
            case 0x10:
            case 0x40:
                size = fixed_;
                break;
            case 0x20:
            case 0x30:
                size = 0;
                break;
            case 0x50:
                size = 12;
                break;
            case kMenuSizedText:
                if (!has(2)) return std::nullopt;
                size = get16();
                break;
            default:
                return std::nullopt;
        }
        if (!bytes(size, node.payload)) return std::nullopt;
        if (type != kMenuContainer) return node;
        while (true) {
            if (!has(2)) return std::nullopt;
            // The mark is looked for before a child is read, since FF FF would otherwise be taken
            // as an index and a type.
            if (data_[at_] == 0xFF && data_[at_ + 1] == 0xFF) {
                at_ += 2;
                return node;
            }
            // The local variable `node` hides the method of that name, hence `this->`.
            std::optional<MenuNode> child = this->node();
            if (!child) return std::nullopt;
            node.children.push_back(std::move(*child));
        }
    }

private:
    bool has(size_t count) const { return data_.size() - at_ >= count; }
    // Low byte first. Like get32, it checks nothing: the caller asks has() beforehand.
    uint16_t get16() {
        const uint16_t value = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    uint32_t get32() {
        uint32_t value;
        std::memcpy(&value, data_.data() + at_, 4);
        at_ += 4;
        return value;
    }
    // Copies the next `count` bytes and steps over them; when too few are left, neither `out` nor
    // the position changes.
    bool bytes(size_t count, std::vector<uint8_t>& out) {
        if (!has(count)) return false;
        out.assign(data_.begin() + static_cast<ptrdiff_t>(at_),
                   data_.begin() + static_cast<ptrdiff_t>(at_ + count));
        at_ += count;
        return true;
    }

    std::span<const uint8_t> data_;
    size_t at_;
    size_t fixed_;
    std::vector<std::string> names_;
};

template <class Node>
Node* find_by_hash(Node& node, uint32_t hash) {
    // An empty optional equals no number, so a node without a name text does not match even a hash
    // of 0.
    if (menu_name_hash(node) == hash) return &node;
    for (auto& child : node.children) {
        if (Node* found = find_by_hash(child, hash)) return found;
    }
    return nullptr;
}

template <class Node>
Node* find_child(Node& node, std::string_view name) {
    for (auto& child : node.children) {
        if (child.name == name) return &child;
    }
    return nullptr;
}

}  // namespace

MenuNode menu_container(std::string name, std::vector<MenuNode> children) {
    return MenuNode{std::move(name), kMenuContainer, std::vector<uint8_t>(6, 0),
                    std::move(children)};
}

MenuNode menu_text(std::string name, std::string_view text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return menu_container(std::move(name), {menu_raw(std::move(bytes))});
}

MenuNode menu_element(std::string name, std::string_view type, std::vector<MenuNode> children) {
    MenuNode element = menu_container(std::move(name));
    // Byte 4 of the six is the flag that sets an element apart from a plain container.
    element.payload[4] = 1;
    element.children.push_back(
        MenuNode{"type", kMenuSizedText, std::vector<uint8_t>(type.begin(), type.end()), {}});
    for (MenuNode& child : children)
        element.children.push_back(std::move(child));
    return element;
}

MenuNode menu_number(std::string name, double value) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return MenuNode{std::move(name), kMenuNumber, std::move(bytes), {}};
}

MenuNode menu_raw(std::vector<uint8_t> bytes) {
    return MenuNode{"", kMenuRaw, std::move(bytes), {}};
}

std::vector<uint8_t> write_menu_tree(const MenuNode& root, bool versioned) {
    std::vector<uint8_t> out{'R', 'B', 'F', '0'};
    if (versioned) put32(out, pause_menu::kVersionWord);
    std::vector<std::string> names;
    write_node(root, out, names);
    return out;
}

// The word after the magic decides the layout: with the version word the root starts at byte 8 and
// fixed values have 8 bytes, otherwise the root starts at byte 4 and they have 4. Data too short
// for the word counts as unversioned. Bytes left over behind the root make the result none.
std::optional<MenuNode> read_menu_tree(std::span<const uint8_t> data) {
    if (data.size() < 4 || std::memcmp(data.data(), "RBF0", 4) != 0) return std::nullopt;
    uint32_t word = 0;
    if (data.size() >= 8) std::memcpy(&word, data.data() + 4, 4);
    const bool versioned = word == pause_menu::kVersionWord;
    Reader reader(data, versioned ? 8 : 4, versioned ? 8 : 4);
    std::optional<MenuNode> root = reader.node();
    if (!root || !reader.done()) return std::nullopt;
    return root;
}

// Only NULs at the end go; one inside the text stays. An empty raw child gives an empty text,
// while a node without a raw child gives none.
std::optional<std::string> menu_text_of(const MenuNode& node) {
    for (const MenuNode& child : node.children) {
        if (child.type != kMenuRaw) continue;
        std::string text(child.payload.begin(), child.payload.end());
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }
    return std::nullopt;
}

std::optional<uint32_t> menu_name_hash(const MenuNode& node) {
    const MenuNode* name = find_menu_child(node, "Name");
    if (name == nullptr) return std::nullopt;
    std::optional<std::string> text = menu_text_of(*name);
    if (!text) return std::nullopt;
    return menu_hash(*text);
}

const MenuNode* find_menu_node(const MenuNode& node, uint32_t hash) {
    return find_by_hash(node, hash);
}

MenuNode* find_menu_node(MenuNode& node, uint32_t hash) {
    return find_by_hash(node, hash);
}

const MenuNode* find_menu_child(const MenuNode& node, std::string_view name) {
    return find_child(node, name);
}

MenuNode* find_menu_child(MenuNode& node, std::string_view name) {
    return find_child(node, name);
}

std::optional<std::string> menu_child_text(const MenuNode& node, std::string_view name) {
    const MenuNode* child = find_menu_child(node, name);
    if (child == nullptr) return std::nullopt;
    return menu_text_of(*child);
}

}  // namespace sim
