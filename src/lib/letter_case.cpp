#include "lib/letter_case.hpp"

#include <unicase.h>

#include <cstdlib>
#include <memory>

#include "lib/text.hpp"

namespace marrowick {
namespace {

// libunistring's mappings of a whole text: a fresh buffer of `length` bytes, or null with
// errno set.
using CaseMapping = uint8_t* (*)(const uint8_t* text, size_t size, const char* language,
                                 uninorm_t normalisation, uint8_t* result_buffer, size_t* length);

struct FreeBuffer {
    void operator()(uint8_t* buffer) const { std::free(buffer); }
};

Result<std::string> map_case(std::string_view text, CaseMapping mapping) {
    if (!is_valid_utf8(text)) return fail("not UTF-8 text");
    if (text.empty()) return std::string();
    size_t length = 0;
    // No language: the mappings that hold in every language (Turkish dotless i aside).
    std::unique_ptr<uint8_t, FreeBuffer> mapped(
        mapping(reinterpret_cast<const uint8_t*>(text.data()), text.size(), nullptr, nullptr,
                nullptr, &length));
    if (!mapped) return fail("not enough memory for a case mapping");
    return catch_no_memory("a case mapping", [&]() -> Result<std::string> {
        return std::string(reinterpret_cast<const char*>(mapped.get()), length);
    });
}

}  // namespace

Result<std::string> to_lower_case(std::string_view text) {
    return map_case(text, u8_tolower);
}

Result<std::string> to_upper_case(std::string_view text) {
    return map_case(text, u8_toupper);
}

}  // namespace marrowick
