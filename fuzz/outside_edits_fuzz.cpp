// Reads arbitrary bytes as marrowick-outside.tsv: an accepted file holds no two overlapping
// edits, and its edits written again read back as the same list, the written text stable.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/files.hpp"
#include "yard/outside_file.hpp"

namespace {

const std::string& path() {
    static const std::string made = [] {
        char folder[] = "/tmp/outside-edits-fuzz-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        return std::string(folder) + "/marrowick-outside.tsv";
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!marrowick::write_file_atomically(path(), bytes)) return 0;
    auto edits = marrowick::parse_outside_edits(path());
    if (!edits) {
        if (edits.error().empty()) __builtin_trap();
        return 0;
    }
    for (size_t a = 0; a < edits->size(); ++a) {
        for (size_t b = a + 1; b < edits->size(); ++b) {
            if (marrowick::are_outside_edits_overlapping((*edits)[a], (*edits)[b])) {
                __builtin_trap();
            }
        }
    }
    const std::string written = marrowick::format_outside_edits(*edits);
    if (!marrowick::write_file_atomically(path(), written)) return 0;
    auto read_back = marrowick::parse_outside_edits(path());
    if (!read_back || *read_back != *edits) __builtin_trap();
    if (marrowick::format_outside_edits(*read_back) != written) __builtin_trap();
    return 0;
}
