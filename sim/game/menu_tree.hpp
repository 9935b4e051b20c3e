// The game's UI tree format as the double's game writes its menus and reads what its load
// function is handed: "RBF0", the version word FB FF 01 00 (the game's menus are versioned:
// their fixed-size values are 8 bytes long), then the root node. A node is a name index and a
// type byte, a new name as a 16-bit length and its bytes, the payload (a sized text's 16-bit
// length first) and, for a container, its children and the end mark FF FF; a raw node is FD FF,
// a 32-bit length and its bytes. The double's own reading and writing, apart from the mod's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr uint8_t kMenuContainer = 0x00;
inline constexpr uint8_t kMenuNumber = 0x40;
inline constexpr uint8_t kMenuSizedText = 0x60;
inline constexpr uint8_t kMenuRaw = 0xFF;

struct MenuNode {
    std::string name;
    uint8_t type = kMenuContainer;
    std::vector<uint8_t> payload;
    std::vector<MenuNode> children;

    friend bool operator==(const MenuNode&, const MenuNode&) = default;
};

// The game's hash of a node's name text: the one-at-a-time hash with A to Z taken in lower case.
constexpr uint32_t menu_hash(std::string_view text) {
    uint32_t hash = 0;
    for (char c : text) {
        hash += static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

// The game's nodes: a container (six bytes of payload), a text (a container whose raw child
// holds the text and a NUL), an element (a container flagged at its payload's byte 4, a sized
// text `type` first), a number (an 8-byte double), a raw node.
MenuNode menu_container(std::string name, std::vector<MenuNode> children = {});
MenuNode menu_text(std::string name, std::string_view text);
MenuNode menu_element(std::string name, std::string_view type, std::vector<MenuNode> children);
MenuNode menu_number(std::string name, double value);
MenuNode menu_raw(std::vector<uint8_t> bytes);

// The data of a tree; throws when it needs more than 253 names.
std::vector<uint8_t> write_menu_tree(const MenuNode& root, bool versioned = true);
// The tree of the data; none when it is not one.
std::optional<MenuNode> read_menu_tree(std::span<const uint8_t> data);

// The text of a node's first raw child without its NULs at the end.
std::optional<std::string> menu_text_of(const MenuNode& node);
// The hash of the text of the node's `Name` child.
std::optional<uint32_t> menu_name_hash(const MenuNode& node);
// The node or the first below it whose name hash is `hash`, parent before children.
const MenuNode* find_menu_node(const MenuNode& node, uint32_t hash);
MenuNode* find_menu_node(MenuNode& node, uint32_t hash);
// The first child of that name.
const MenuNode* find_menu_child(const MenuNode& node, std::string_view name);
MenuNode* find_menu_child(MenuNode& node, std::string_view name);
// The text of the first child of that name.
std::optional<std::string> menu_child_text(const MenuNode& node, std::string_view name);

}  // namespace sim
