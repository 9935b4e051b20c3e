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
    std::vector<SourceInclude> includes;         // every #include "..."
    std::vector<SourceInclude> angled_includes;  // every #include <...>
    // The first parts of an include path that name one of the project's own folders: the
    // folders of src/, sim/ and tests/ ("lib", "game", "support") and those three themselves.
    std::vector<std::string> project_folders;
};

// Every C++ file below `root`/src.
SourceTree read_source_tree(const std::string& root);

// One text per fault: a folder without a row, an include that its folder's row does not allow,
// a row that names a folder of its own or a higher layer, an exception that matches nothing, an
// #include <...> of the project's own folders (which the table would not see).
std::vector<std::string> check_layers(const LayerTable& table, const SourceTree& tree);

// Whether the opening comment of a header's text (its first lines that begin with "//") holds a
// line "// Threads: " with the threads that may call it.
bool has_threads_line(std::string_view header_text);

// The headers below `root`/src, from the repository's root, whose opening comment has no
// "// Threads: " line.
std::vector<std::string> find_headers_without_threads_line(const std::string& root);

}  // namespace testing_support
