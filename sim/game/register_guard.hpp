// The check of the registers that the game's Windows x64 convention makes callee-saved (RBX,
// RBP, RSI, RDI, R12-R15, XMM6-XMM15) across a CALL of the game's code: the code around the CALL
// saves its caller's registers, puts known values into them, and after the CALL records what
// they hold and gives the caller its own back.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "game/code_writer.hpp"
#include "game/game_image.hpp"

namespace sim {

class RegisterGuard {
public:
    // `seed` makes the known values of one guard differ from another's.
    RegisterGuard(GameImage& image, uint64_t seed);

    // Saves the caller's callee-saved registers, keeps the stack 16-byte aligned for a CALL with
    // its shadow space, and loads the known values. RCX, RDX, R8 and R9 are left as they are.
    void write_enter(CodeWriter& code) const;
    // Records what the registers hold, gives the caller its own back and returns.
    void write_leave(CodeWriter& code) const;
    // Adds the name of every register that did not hold its known value after the CALL.
    void check(std::set<std::string>& faults) const;

private:
    GameImage& image_;
    uint64_t known_ = 0;  // the values the code keeps in them
    uint64_t seen_ = 0;   // what they held after the CALL
};

}  // namespace sim
