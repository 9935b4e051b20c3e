// Writes x86-64 machine code into the game double's image.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "game/game_image.hpp"

namespace sim {

class CodeWriter {
public:
    CodeWriter(GameImage& image, uint64_t offset) : image_(image), offset_(offset) {}

    uint64_t offset() const { return offset_; }
    CodeWriter& bytes(std::initializer_list<uint8_t> code);
    // A pattern's bytes; its wildcards must be filled by the calls that follow (they are
    // written as 0 and the offset moves past them).
    CodeWriter& pattern(std::string_view text);
    // A 32-bit displacement to an image offset, counted from the end of the instruction
    // (`trailing` bytes of the instruction follow the displacement).
    CodeWriter& rel32_to(uint64_t target_offset, int trailing = 0);
    // A 32-bit displacement written at `field` inside code already written.
    void patch_rel32(uint64_t field, uint64_t target_offset, int trailing = 0);
    CodeWriter& u32(uint32_t value);
    // FF 25 00 00 00 00 and the 64-bit target address.
    CodeWriter& jump_to(uint64_t address);
    CodeWriter& nops_to(uint64_t end_offset);

private:
    GameImage& image_;
    uint64_t offset_;
};

}  // namespace sim
