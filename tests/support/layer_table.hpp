// The layer table of docs/architecture.md and the check of src/'s includes against it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// One folder of src/ and the folders its files may include besides their own.
struct LayerRow {
    int layer = 0;
    std::string folder;
    std::vector<std::string> may_include;
    // "*": every folder of a lower layer.
    bool includes_every_lower = false;
};

// One include that the table does not allow but that is allowed all the same.
struct IncludeException {
    std::string file;     // from the repository's root, e.g. "src/lib/log.cpp"
    std::string include;  // as written between the quotes
};

struct LayerTable {
    std::vector<LayerRow> rows;
    std::vector<IncludeException> exceptions;
};

// The table under the header "| layer | folder | may include |" and the exceptions under
// "| file | include | why |". Malformed rows land in `problems`.
LayerTable parse_layer_table(std::string_view markdown, std::vector<std::string>& problems);

struct SourceInclude {
    std::string file;  // from the repository's root
    std::string include;
};

struct SourceTree {
    // The folders under src/ that hold a C++ file, relative to src/ ("canvas/soft").
    std::vector<std::string> folders;
    std::vector<SourceInclude> includes;  // every #include "..."
};

// Every C++ file below `root`/src.
SourceTree read_source_tree(const std::string& root);

// One text per fault: a folder without a row, an include that its folder's row does not allow,
// a row that names a folder of its own or a higher layer, an exception that matches nothing.
std::vector<std::string> check_layers(const LayerTable& table, const SourceTree& tree);

}  // namespace testing_support
