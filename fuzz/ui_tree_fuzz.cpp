// Reads arbitrary bytes as the game's UI tree: a tree it accepts writes back to data no longer
// than what was read (a name given twice is written once) that reads as the same tree; and the
// pause-menu row goes into any data only as a tree that reads back holding our row.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pause_menu/pause_menu_row.hpp"
#include "pause_menu/ui_tree.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto changed = marrowick::inject_pause_menu_row(bytes);
    auto tree = marrowick::parse_ui_tree(bytes);
    if (changed && *changed) {
        auto read = marrowick::parse_ui_tree((*changed)->data);
        if (!tree || !read ||
            marrowick::find_ui_node_by_hash(read->root, marrowick::kOwnRowHash) == nullptr) {
            __builtin_trap();
        }
    }
    if (!tree) return 0;
    // A tree that was read holds at most the names that can be written.
    auto written = marrowick::write_ui_tree(*tree);
    if (!written || written->size() > size) __builtin_trap();
    auto again = marrowick::parse_ui_tree(*written);
    if (!again || again->versioned != tree->versioned || !(again->root == tree->root)) {
        __builtin_trap();
    }
    return 0;
}
