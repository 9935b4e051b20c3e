// Whether this library is the only copy of Marrowick that runs in the process. The first copy
// to check claims a marker that is one for the whole process, whatever its file's name: a
// socket bound to an abstract name made of the process's id, which any copy in the process
// finds taken and which goes with the process. Where no such socket can be made, the check
// falls back to the file's name: the same file name mapped from two folders means two copies.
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

// The check by file name on a given map text, for the code at `own_address`.
bool is_only_copy_in(std::string_view maps, uint64_t own_address);

// What a claim of the process's marker found.
enum class CopyMarker : uint8_t {
    Claimed,        // this copy holds it now, for the rest of the process
    HeldByAnother,  // another copy in this process holds it
    Unavailable,    // no socket could be made or bound for another reason
};

// The abstract socket name of this process's marker (without its leading NUL): the process's
// id and the id of its pid namespace, so that a game in another container with the same id is
// another process.
std::string copy_marker_name();

// Binds a socket to the abstract `name` and keeps it open for the rest of the process.
CopyMarker claim_copy_marker(const std::string& name);

// The answer for a claim's outcome: by the marker, or by file name when it was unavailable.
bool is_only_copy(CopyMarker marker, std::string_view maps, uint64_t own_address);

// The check for this copy: the marker is claimed on the first call and the answer kept; the map
// text is read only when the marker is unavailable (true when it cannot be read either).
bool is_only_loaded_copy();

}  // namespace marrowick
