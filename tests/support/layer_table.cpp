/*
 * Reads the layer table out of markdown, collects the includes of the source tree, and compares
 * the two. Parsing and scanning are separate steps that yield plain data; the check works on that
 * data alone and touches no file. Faults are gathered as texts rather than thrown, so one run
 * shows them together. A separate check looks for the threads line in the opening comment of
 * headers and shares the file listing and line splitting.
 */
#include "support/layer_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Gives a view into the caller's text, which must outlive it. A '\r' is cut at the end only, so
// that lines of a file with CRLF endings still compare equal to a table header.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The cells of a table line "| a | b | c |".
std::vector<std::string> cells_of(std::string_view line) {
    // The outer bars go first, or they would add an empty cell at each end. "| 2 | `lib` | |"
    // becomes "2", "`lib`" and "": an empty last cell still counts, so the row keeps its three.
    line = trim(line);
    if (line.starts_with('|')) line.remove_prefix(1);
    if (line.ends_with('|')) line.remove_suffix(1);
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        const size_t bar = line.find('|', start);
        cells.emplace_back(trim(line.substr(start, bar - start)));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return cells;
}

// `name` without its backticks; empty when the cell is not one backticked name.
std::string unquote(std::string_view cell) {
    cell = trim(cell);
    // Three characters are the least that hold a name, so "``" gives an empty string, which the
    // callers take as malformed.
    if (cell.size() < 3 || cell.front() != '`' || cell.back() != '`') return {};
    return std::string(cell.substr(1, cell.size() - 2));
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // `<=` lets a final newline yield one more, empty line: "a\n" gives "a" and "". Empty text
    // gives a single empty line.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// The body rows of the table whose header line is `header`.
std::vector<std::pair<size_t, std::vector<std::string>>> table_rows(
    const std::vector<std::string>& lines, std::string_view header) {
    std::vector<std::pair<size_t, std::vector<std::string>>> rows;
    for (size_t at = 0; at < lines.size(); ++at) {
        if (trim(lines[at]) != header) continue;
        for (size_t row = at + 2; row < lines.size() && trim(lines[row]).starts_with('|'); ++row) {
            rows.emplace_back(row + 1, cells_of(lines[row]));
        }
        // Only the first table with this header is read.
        break;
    }
    return rows;
}

// The whole path before the last slash, sub-folders included: "canvas/soft" of
// "canvas/soft/canvas.hpp", and empty for "a.hpp".
std::string folder_of(std::string_view include) {
    const size_t slash = include.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(include.substr(0, slash));
}

// The first folder of a path: "canvas" of "canvas/soft/canvas.hpp", none of "a.hpp".
std::string top_folder_of(std::string_view path) {
    const size_t slash = path.find('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// The C++ files below `folder` with one of the extensions, in order.
std::vector<fs::path> source_files(const fs::path& folder,
                                   std::initializer_list<std::string_view> extensions) {
    std::vector<fs::path> files;
    // Throws when the folder does not exist.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
            files.push_back(entry.path());
        }
    }
    // The order of directory iteration is unspecified; sorting keeps the reports the same from run
    // to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Goes on after a malformed row. A bad layer number or folder drops the whole row, while a bad
// item in the third column loses only that item.
LayerTable parse_layer_table(std::string_view markdown, std::vector<std::string>& problems) {
    LayerTable table;
    const auto lines = lines_of(markdown);
    const auto layer_rows = table_rows(lines, "| layer | folder | may include |");
    if (layer_rows.empty()) problems.push_back("no layer table (| layer | folder | may include |)");
    for (const auto& [line, cells] : layer_rows) {
        LayerRow row;
        const auto [end, error] =
            cells.empty()
                ? std::from_chars_result{nullptr, std::errc::invalid_argument}
                : std::from_chars(cells[0].data(), cells[0].data() + cells[0].size(), row.layer);
        // The count is tested first because the later tests index the cells. `end` must reach the
        // end of the cell, or "2x" would pass as layer 2. The last test also stores the folder's
        // name.
        if (cells.size() != 3 || error != std::errc() || end != cells[0].data() + cells[0].size() ||
            (row.folder = unquote(cells[1])).empty()) {
            problems.push_back(fmt::format(
                "layer table, line {}: a row reads | layer | `folder` | `a`, `b` |", line));
            continue;
        }
        // "`lib`, *" first adds "lib" to the list and then sets the flag for lower layers. An
        // empty cell allows no other folder, and a trailing comma is accepted because the loop
        // stops once nothing is left.
        std::string_view rest = cells[2];
        while (!trim(rest).empty()) {
            const size_t comma = rest.find(',');
            const std::string_view item = trim(rest.substr(0, comma));
            if (item == "*") {
                row.includes_every_lower = true;
            } else if (std::string name = unquote(item); !name.empty()) {
                row.may_include.push_back(std::move(name));
            } else {
                problems.push_back(fmt::format(
                    "layer table, line {}: \"{}\" is neither a `folder` nor *", line, item));
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        table.rows.push_back(std::move(row));
    }
    for (const auto& [line, cells] : table_rows(lines, "| file | include | why |")) {
        // A wrong number of cells leaves both names empty, so the test below stops before it reads
        // cells[2].
        IncludeException exception{cells.size() == 3 ? unquote(cells[0]) : "",
                                   cells.size() == 3 ? unquote(cells[1]) : ""};
        if (exception.file.empty() || exception.include.empty() || trim(cells[2]).empty()) {
            problems.push_back(fmt::format(
                "exceptions, line {}: a row reads | `src/file` | `folder/header.hpp` | why |",
                line));
            continue;
        }
        table.exceptions.push_back(std::move(exception));
    }
    return table;
}

SourceTree read_source_tree(const std::string& root) {
    SourceTree tree;
    std::set<std::string> folders;
    const fs::path src = fs::path(root) / "src";
    // Both patterns are tried on single lines and anchored at the start, so an include behind "//"
    // does not count, while one inside an #if does, whatever its condition.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    static const std::regex kAngledInclude(R"re(^\s*#\s*include\s*<([^>]+)>)re");
    for (const fs::path& path : source_files(src, {".cpp", ".hpp"})) {
        folders.insert(path.parent_path().lexically_relative(src).generic_string());
        // Generic form has forward slashes, which the folder helpers split on and the exceptions
        // are written with.
        const std::string file = path.lexically_relative(root).generic_string();
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::smatch match;
            if (std::regex_search(line, match, kInclude)) {
                tree.includes.push_back({file, match[1]});
            } else if (std::regex_search(line, match, kAngledInclude)) {
                tree.angled_includes.push_back({file, match[1]});
            }
        }
    }
    tree.folders.assign(folders.begin(), folders.end());
    // A set, since src/ and tests/ may hold folders of the same name. Only direct children are
    // added, because just the first part of an include path is compared with them.
    std::set<std::string> project{"src", "sim", "tests"};
    for (const char* top : {"src", "sim", "tests"}) {
        const fs::path folder = fs::path(root) / top;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_directory()) project.insert(entry.path().filename().string());
        }
    }
    tree.project_folders.assign(project.begin(), project.end());
    return tree;
}

// Checks the table against itself first, then the tree's folders and includes against the table,
// and last the exceptions, once it is known which were used. The maps hold pointers into `table`
// and `tree`, which stay unchanged meanwhile.
std::vector<std::string> check_layers(const LayerTable& table, const SourceTree& tree) {
    std::vector<std::string> problems;
    std::map<std::string, const LayerRow*> rows;
    for (const LayerRow& row : table.rows) {
        // emplace keeps the first row, so later lookups of a doubled folder use that one.
        if (!rows.emplace(row.folder, &row).second) {
            problems.push_back(fmt::format("`{}` has two rows in the layer table", row.folder));
        }
    }
    for (const LayerRow& row : table.rows) {
        for (const std::string& allowed : row.may_include) {
            auto found = rows.find(allowed);
            // An equal layer is refused too: a folder in layer 2 may list one of layer 1, but not
            // another of layer 2.
            if (found == rows.end()) {
                problems.push_back(
                    fmt::format("`{}` may include `{}`, which has no row", row.folder, allowed));
            } else if (found->second->layer >= row.layer) {
                problems.push_back(fmt::format(
                    "`{}` (layer {}) may include `{}` (layer {}): only lower layers may be "
                    "included",
                    row.folder, row.layer, allowed, found->second->layer));
            }
        }
    }
    for (const std::string& folder : tree.folders) {
        if (!rows.contains(folder)) {
            problems.push_back(
                fmt::format("src/{} has no row in the layer table of docs/architecture.md: add "
                            "| <layer> | `{}` | <the folders it includes> |",
                            folder, folder));
        }
    }
    std::set<size_t> used_exceptions;
    for (const SourceInclude& include : tree.includes) {
        // Cuts the leading "src/" before taking the folder: "src/lib/log.cpp" gives "lib/log.cpp"
        // and then "lib".
        const std::string own = folder_of(include.file.substr(include.file.find('/') + 1));
        const std::string target = folder_of(include.include);
        // Comes before the exceptions, so an exception for an include within one folder is never
        // marked as used and is reported at the end.
        if (target == own) continue;
        auto exception = std::find_if(
            table.exceptions.begin(), table.exceptions.end(), [&](const IncludeException& e) {
                return e.file == include.file && e.include == include.include;
            });
        // An exception lifts the checks of this loop, even the one for a target without a row, but
        // not the check for mutual includes below.
        if (exception != table.exceptions.end()) {
            used_exceptions.insert(static_cast<size_t>(exception - table.exceptions.begin()));
            continue;
        }
        auto own_row = rows.find(own);
        if (own_row == rows.end()) continue;  // reported above
        auto target_row = rows.find(target);
        if (target_row == rows.end()) {
            problems.push_back(
                fmt::format("{} includes \"{}\": `{}` is no folder of the layer table",
                            include.file, include.include, target));
            continue;
        }
        const LayerRow& row = *own_row->second;
        const bool listed = std::find(row.may_include.begin(), row.may_include.end(), target) !=
                            row.may_include.end();
        const bool lower = target_row->second->layer < row.layer;
        // A listed folder passes here whatever its layer, since a listing that is too high was
        // already reported once for its row. "*" asks for a strictly lower layer: from layer 3 it
        // allows layer 2, but not another folder of layer 3.
        if (!listed && !(row.includes_every_lower && lower)) {
            problems.push_back(fmt::format(
                "{} includes \"{}\": `{}` (layer {}) may not include `{}` (layer {})", include.file,
                include.include, own, row.layer, target, target_row->second->layer));
        }
    }
    // Each top folder of src/ is one layer: two that include each other, through any of their
    // sub-folders, hold something that a folder of its own should hold.
    std::map<std::pair<std::string, std::string>, const SourceInclude*> top_edges;
    for (const SourceInclude& include : tree.includes) {
        const std::string own = top_folder_of(include.file.substr(include.file.find('/') + 1));
        const std::string target = top_folder_of(include.include);
        if (target.empty() || target == own) continue;
        // Keeps the first include found for each pair of folders, as the example to print.
        top_edges.emplace(std::pair{own, target}, &include);
    }
    for (const auto& [edge, include] : top_edges) {
        // Both directions are in the map, so a pair is looked at only from the name that sorts
        // first: canvas to lib is examined, lib to canvas skipped, and the fault appears once.
        if (edge.first > edge.second) continue;
        auto back = top_edges.find(std::pair{edge.second, edge.first});
        if (back == top_edges.end()) continue;
        problems.push_back(fmt::format(
            "src/{} and src/{} include each other: {} includes \"{}\", {} includes \"{}\"; move "
            "what they share into a folder of its own",
            edge.first, edge.second, include->file, include->include, back->second->file,
            back->second->include));
    }
    for (const SourceInclude& include : tree.angled_includes) {
        const std::string first = include.include.substr(0, include.include.find('/'));
        if (first.size() == include.include.size()) continue;  // <cstdint>, <png.h>
        // "lib/log.hpp" in angle brackets is reported when the project has a folder "lib";
        // "fmt/format.h" passes as long as no project folder is called "fmt".
        if (std::find(tree.project_folders.begin(), tree.project_folders.end(), first) ==
            tree.project_folders.end()) {
            continue;
        }
        problems.push_back(fmt::format(
            "{} includes <{}>: the project's own headers are included with quotes, where the "
            "layer table sees them",
            include.file, include.include));
    }
    // Exceptions are tracked by index, so of two equal rows only the first counts as used and the
    // second is reported.
    for (size_t at = 0; at < table.exceptions.size(); ++at) {
        if (!used_exceptions.contains(at)) {
            problems.push_back(fmt::format("the exception for {} including \"{}\" matches nothing",
                                           table.exceptions[at].file,
                                           table.exceptions[at].include));
        }
    }
    return problems;
}

bool has_threads_line(std::string_view header_text) {
    for (const std::string& line : lines_of(header_text)) {
        const std::string_view text = trim(line);
        if (!text.starts_with("//")) return false;
        // 12 is the length of "// Threads: ". The line is already trimmed, so one with nothing
        // after the colon has lost its last space and does not match.
        if (text.starts_with("// Threads: ") && !trim(text.substr(12)).empty()) return true;
    }
    return false;
}

std::vector<std::string> find_headers_without_threads_line(const std::string& root) {
    std::vector<std::string> missing;
    for (const fs::path& path : source_files(fs::path(root) / "src", {".hpp", ".h"})) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // An empty header has no opening comment and is listed as missing too.
        if (!has_threads_line(text.str())) {
            missing.push_back(path.lexically_relative(root).generic_string());
        }
    }
    return missing;
}

}  // namespace testing_support
