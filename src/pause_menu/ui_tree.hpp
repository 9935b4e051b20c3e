// The game's binary UI tree format, whose data begins with "RBF0": the reader and the writer,
// the tree in memory, the 32-bit name hash by which nodes are found, the lookups and node
// builders that the pause-menu row uses, deep equality and the check that a written tree reads
// back as the stock one plus our row. Nothing here calls the game or logs: the functions work on
// bytes and trees in memory.
//
// The data: "RBF0", optionally the version word 0x0001FFFB (bytes FB FF 01 00, which makes the
// fixed-size values 8 bytes long instead of 4), then exactly one node, the root. A node is its
// name index and its type byte; a new name (the index equals the number of names read so far)
// follows as a 16-bit length and its UTF-8 bytes; then the payload; a container's children
// follow it, closed by FF FF. A raw node is FD FF, a 32-bit length and its bytes.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/language_ids.hpp"

namespace marrowick {

// The type bytes that the program reads or writes by name.
inline constexpr uint8_t kUiContainer = 0x00;  // 6 bytes of payload, then the children
inline constexpr uint8_t kUiNumber = 0x40;     // a fixed-size value; ours are 8-byte doubles
inline constexpr uint8_t kUiSizedText = 0x60;  // a 16-bit length, then that many bytes
inline constexpr uint8_t kUiRaw = 0xFF;        // a 32-bit length, then that many bytes

inline constexpr uint32_t kUiVersionWord = 0x0001FFFB;
inline constexpr size_t kUiMostNames = 253;      // name indexes 0 to 252
inline constexpr uint32_t kUiMostNodes = 50000;  // raw nodes and the root count
inline constexpr uint32_t kUiMostLevel = 64;     // the root is at level 0
inline constexpr size_t kUiMostNameBytes = 256;

struct UiNode {
    std::string name;  // empty for a raw node
    uint8_t kind = kUiContainer;
    std::vector<uint8_t> payload;  // a sized text's without its length
    std::vector<UiNode> children;  // only a container has any

    // Deep equality: kinds, names, payloads and the children pairwise in order.
    friend bool operator==(const UiNode&, const UiNode&) = default;
};

struct UiTree {
    UiNode root;
    // The data carried the version word: every fixed-size value is 8 bytes long.
    bool versioned = false;
};

// One read: the data, the position, the size of a fixed value (4 or 8), the names read so far
// and the number of nodes that may still be read.
struct UiReader {
    std::span<const uint8_t> data;
    size_t at = 0;
    size_t fixed_size = 4;
    std::vector<std::string> names;
    uint32_t budget = kUiMostNodes;
};

// The whole buffer as one tree; none for every fault (short data, the magic, an index above 252
// or beyond the names, a length out of range, a name that is not UTF-8, an unknown type, a
// missing payload byte or end mark, a node too deep, too many nodes, bytes after the root).
std::optional<UiTree> parse_ui_tree(std::span<const uint8_t> data);

// One node at the reader's position, at `level` below the root, with its subtree.
std::optional<UiNode> parse_ui_node(UiReader& reader, uint32_t level);

// Appends the node and its subtree; false when a 254th name would be needed. The payload is
// written as it stands: a size that does not fit the type is found by reading it back.
bool write_ui_node(const UiNode& node, std::vector<uint8_t>& out, std::vector<std::string>& names);

// The whole data: "RBF0", the version word when the tree is versioned, then the root written
// with an empty name table; none when the writer runs out of names.
std::optional<std::vector<uint8_t>> write_ui_tree(const UiTree& tree);

// The hash by which the game names a node: Jenkins' one-at-a-time hash of the text with ASCII
// capitals taken as lower case.
constexpr uint32_t ui_text_hash(std::string_view text) {
    return jenkins_one_at_a_time(text, true);
}

// The program's row, and the parameter of its script event.
inline constexpr std::string_view kOwnRowName = "Marrowick_Properties";
inline constexpr std::string_view kOwnEventParameter = "Marrowick_Browse";
inline constexpr uint32_t kOwnRowHash = ui_text_hash(kOwnRowName);

// The node's identity: the hash of the text of the first raw child of its first child named
// `Name` (valid UTF-8, trailing NULs removed); none when there is no such child or text.
std::optional<uint32_t> ui_name_hash(const UiNode& node);

// The node itself when its hash is `hash`, else the first match below it, parent before
// children; null when there is none. The node found is part of `node`.
const UiNode* find_ui_node_by_hash(const UiNode& node, uint32_t hash);
UiNode* find_ui_node_by_hash(UiNode& node, uint32_t hash);

// The first container of the list with exactly this name; null when there is none.
const UiNode* find_ui_child(const std::vector<UiNode>& children, std::string_view name);
UiNode* find_ui_child(std::vector<UiNode>& children, std::string_view name);

// The text of the first child with exactly this name (of any type): the payload of its first
// raw child, valid UTF-8, trailing NULs removed; none otherwise.
std::optional<std::string> ui_child_text(const std::vector<UiNode>& children,
                                         std::string_view name);

// The container whose children are the pause menu's navigation rows: below the pause menu's
// node, below the holder of its navigation list, that holder's first container named
// `Children`; null when a step finds nothing.
const UiNode* find_pause_nav_list(const UiNode& root);
UiNode* find_pause_nav_list(UiNode& root);

// Node builders.
// A container with six zero bytes of payload.
UiNode make_ui_container(std::string name, std::vector<UiNode> children);
// A container whose one child is a raw node of the text's bytes and one NUL.
UiNode make_ui_text_node(std::string name, std::string_view text);
// A container with byte 4 of its payload set, the children, and before them a sized text
// `type` holding the type name.
UiNode make_ui_element(std::string name, std::string_view type_name, std::vector<UiNode> children);
// A number: the 8 bytes of the double.
UiNode make_ui_number(std::string name, double value);

bool ui_nodes_equal(const UiNode& a, const UiNode& b);

// Whether the written data reads back as the stock tree with our row at `position` of the
// navigation list, and nothing else changed.
bool check_ui_tree_readback(std::span<const uint8_t> written, const UiTree& stock, size_t position);

}  // namespace marrowick
