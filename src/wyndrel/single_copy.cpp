#include "wyndrel/single_copy.hpp"

#include <algorithm>

#include "lib/files.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

std::vector<std::string_view> map_lines(std::string_view maps) {
    std::vector<std::string_view> lines = split(maps, '\n');
    for (auto& line : lines) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return lines;
}

std::string_view file_name_of(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<MapsLine> parse_maps_line(std::string_view line) {
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view range = line.substr(0, blank);
    size_t dash = range.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto start = parse_hex<uint64_t>(range.substr(0, dash));
    auto end = parse_hex<uint64_t>(range.substr(dash + 1));
    if (!start || !end) return std::nullopt;
    size_t slash = line.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return MapsLine{*start, *end, line.substr(slash)};
}

std::vector<std::string> collect_mapped_file(std::string_view maps, std::string_view file_name) {
    std::vector<std::string> paths;
    for (std::string_view line : map_lines(maps)) {
        auto parsed = parse_maps_line(line);
        if (parsed && file_name_of(parsed->path) == file_name) paths.emplace_back(parsed->path);
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

bool is_only_copy_in(std::string_view maps, uint64_t own_address) {
    for (std::string_view line : map_lines(maps)) {
        auto parsed = parse_maps_line(line);
        if (!parsed || parsed->start > own_address || own_address >= parsed->end) continue;
        return collect_mapped_file(maps, file_name_of(parsed->path)).size() < 2;
    }
    return true;
}

bool is_only_loaded_copy() {
    auto maps = read_file("/proc/self/maps", FileKind::SystemText);
    if (!maps) return true;
    return is_only_copy_in(*maps, reinterpret_cast<uint64_t>(&is_only_loaded_copy));
}

}  // namespace marrowick
