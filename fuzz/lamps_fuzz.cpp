// Reads arbitrary bytes as marrowick-lamps.tsv: the file reader agrees with the text's parser,
// never fails without a reason, keeps no night mode where a room row or a first-version file
// cannot hold one, and the rows it accepts written again read back as rows of the same places,
// lamps and modes, the written text stable.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "lamps/lamp_modes.hpp"
#include "lamps/lamp_rows.hpp"
#include "lib/files.hpp"

namespace {

const std::string& path() {
    static const std::string made = [] {
        char folder[] = "/tmp/lamps-fuzz-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        return std::string(folder) + "/marrowick-lamps.tsv";
    }();
    return made;
}

// The same row but for the position, which the file keeps to two decimals.
bool is_same_but_position(const marrowick::LampRow& a, const marrowick::LampRow& b) {
    if (const auto* lamp = std::get_if<marrowick::LampModeRow>(&a)) {
        const auto* other = std::get_if<marrowick::LampModeRow>(&b);
        return other != nullptr && other->place == lamp->place &&
               other->identity == lamp->identity && other->model == lamp->model &&
               other->mode == lamp->mode;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = marrowick::parse_lamps_file(bytes);
    if (!marrowick::write_file_atomically(path(), bytes)) return 0;
    auto read = marrowick::read_lamps(path());
    if (!read) {
        if (parsed || read.error() != "marrowick-lamps.tsv is damaged") __builtin_trap();
        return 0;
    }
    // Compared as written: a position may be "nan", which equals nothing.
    if (!parsed || marrowick::format_lamps_file(*read) != marrowick::format_lamps_file(*parsed)) {
        __builtin_trap();
    }
    const bool first_version = bytes.starts_with("# marrowick lamps 1");
    for (const marrowick::LampRow& row : *read) {
        if (const auto* room = std::get_if<marrowick::RoomModeRow>(&row)) {
            if (room->mode == marrowick::LampMode::Night || first_version) __builtin_trap();
        } else if (first_version &&
                   std::get<marrowick::LampModeRow>(row).mode == marrowick::LampMode::Night) {
            __builtin_trap();
        }
    }
    const std::string written = marrowick::format_lamps_file(*read);
    auto read_back = marrowick::parse_lamps_file(written);
    if (!read_back || read_back->size() != read->size()) __builtin_trap();
    for (size_t i = 0; i < read->size(); ++i) {
        if (!is_same_but_position((*read)[i], (*read_back)[i])) __builtin_trap();
    }
    if (marrowick::format_lamps_file(*read_back) != written) __builtin_trap();
    return 0;
}
