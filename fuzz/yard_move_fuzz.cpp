// Reads arbitrary bytes as marrowick-yard.tsv against a fixed survey: the reader accepts only
// the very text that the formatter writes for the offsets it finds, and never fails without a
// reason.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/files.hpp"
#include "yard/yard_survey.hpp"

namespace {

const marrowick::YardSurvey& survey() {
    static const marrowick::YardSurvey parsed = *marrowick::parse_yard_survey(
        "# marrowick yard 1\n"
        "static\t1a2b0001\t85a0bcc1\t-1190\t-348\t38\t180\t2\n"
        "neighbour\t-1187\t-348\t38\t180\t2\n"
        "pad\t-1194\t-346\t38\n"
        "path\t-1204\t-336\t-1196\t-336\t1\n");
    return parsed;
}

const std::string& path() {
    static const std::string made = [] {
        char folder[] = "/tmp/yard-move-fuzz-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        return std::string(folder) + "/marrowick-yard.tsv";
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!marrowick::write_file_atomically(path(), bytes)) return 0;
    auto move = marrowick::read_yard_move(survey(), path());
    if (!move) {
        if (move.error().empty()) __builtin_trap();
        return 0;
    }
    if (!*move) __builtin_trap();  // the file is there
    if (marrowick::format_yard_move(survey(), (*move)->x_offset, (*move)->y_offset) != bytes) {
        __builtin_trap();
    }
    return 0;
}
