#include "wyndrel/single_copy.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include <fmt/format.h>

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

std::string copy_marker_name() {
    // "pid:[4026531836]"; a process that cannot read it (no /proc) goes by its id alone.
    char pid_namespace[64] = {};
    const ssize_t length = ::readlink("/proc/self/ns/pid", pid_namespace, sizeof pid_namespace - 1);
    return fmt::format("marrowick-running/{}/{}",
                       length > 0 ? std::string_view(pid_namespace, length) : "", ::getpid());
}

CopyMarker claim_copy_marker(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The first byte stays NUL: a name in the abstract namespace, with no file behind it, which
    // the system frees when the last descriptor of the socket closes.
    if (name.empty() || name.size() >= sizeof address.sun_path) return CopyMarker::Unavailable;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // Close-on-exec: a program that the game starts in its place is another process.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return CopyMarker::Unavailable;
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
        // Never listened on, so nothing can connect; it stays open for the rest of the process.
        return CopyMarker::Claimed;
    }
    const int error = errno;
    ::close(fd);
    return error == EADDRINUSE ? CopyMarker::HeldByAnother : CopyMarker::Unavailable;
}

bool is_only_copy(CopyMarker marker, std::string_view maps, uint64_t own_address) {
    switch (marker) {
        case CopyMarker::Claimed:
            return true;
        case CopyMarker::HeldByAnother:
            return false;
        case CopyMarker::Unavailable:
            break;
    }
    return is_only_copy_in(maps, own_address);
}

bool is_only_loaded_copy() {
    // Once per copy: a second look must not find this copy's own marker taken.
    static const bool only_copy = [] {
        const CopyMarker marker = claim_copy_marker(copy_marker_name());
        std::string maps;
        if (marker == CopyMarker::Unavailable) {
            auto read = read_file("/proc/self/maps", FileKind::SystemText);
            if (!read) return true;
            maps = std::move(*read);
        }
        return is_only_copy(marker, maps, reinterpret_cast<uint64_t>(&is_only_loaded_copy));
    }();
    return only_copy;
}

}  // namespace marrowick
