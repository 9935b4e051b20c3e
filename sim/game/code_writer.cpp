#include "game/code_writer.hpp"

#include <stdexcept>
#include <vector>

namespace sim {

CodeWriter& CodeWriter::bytes(std::initializer_list<uint8_t> code) {
    for (uint8_t byte : code)
        *image_.at(offset_++) = byte;
    return *this;
}

CodeWriter& CodeWriter::pattern(std::string_view text) {
    std::vector<uint8_t> code = pattern_bytes(text);
    image_.put_bytes(offset_, code);
    offset_ += code.size();
    return *this;
}

void CodeWriter::patch_rel32(uint64_t field, uint64_t target_offset, int trailing) {
    const int64_t displacement =
        static_cast<int64_t>(target_offset) - static_cast<int64_t>(field + 4 + trailing);
    if (displacement < INT32_MIN || displacement > INT32_MAX) {
        throw std::runtime_error("a displacement out of rel32 reach");
    }
    image_.put<int32_t>(field, static_cast<int32_t>(displacement));
}

CodeWriter& CodeWriter::rel32_to(uint64_t target_offset, int trailing) {
    patch_rel32(offset_, target_offset, trailing);
    offset_ += 4;
    return *this;
}

CodeWriter& CodeWriter::u32(uint32_t value) {
    image_.put<uint32_t>(offset_, value);
    offset_ += 4;
    return *this;
}

CodeWriter& CodeWriter::jump_to(uint64_t address) {
    bytes({0xFF, 0x25, 0, 0, 0, 0});
    image_.put<uint64_t>(offset_, address);
    offset_ += 8;
    return *this;
}

CodeWriter& CodeWriter::nops_to(uint64_t end_offset) {
    while (offset_ < end_offset)
        *image_.at(offset_++) = 0x90;
    return *this;
}

}  // namespace sim
