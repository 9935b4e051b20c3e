// Whether this library is the only copy of itself loaded in the process: the same file name
// mapped from two folders means two copies (each would hook the game).
// Threads: any thread; start-up runs the check once, on the start thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marrowick {

struct MapsLine {
    uint64_t start = 0;
    uint64_t end = 0;
    std::string_view path;
};

// One line of the process's map of mapped files; none when it is unusable.
std::optional<MapsLine> parse_maps_line(std::string_view line);

// The distinct paths (sorted) of the usable lines whose file name is the given one.
std::vector<std::string> collect_mapped_file(std::string_view maps, std::string_view file_name);

// The check on a given map text, for the code at `own_address`.
bool is_only_copy_in(std::string_view maps, uint64_t own_address);

// The check on /proc/self/maps; true when it cannot be read.
bool is_only_loaded_copy();

}  // namespace marrowick
