// The interaction prompts that the game puts up at a point of the world: made from the kind's
// word and a point (the cells read as the game reads them), taken down by their handle, and
// asked each frame whether the player pressed them. The test lists the prompts, makes the game
// refuse new ones and presses a prompt as the player would; a press is reported to the next
// question about that prompt and then forgotten.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

// The natives (native::kPromptMake, kPromptRemove, kPromptPressed, kPromptEnable): the kind's
// word, the point as two cells and eight zero cells (answering a 32-bit handle, 0 when refused);
// the handle (the prompt disabled); the handle (answering pressed in the low byte); the handle
// (a disabled prompt enabled again). The game may hand out a disabled prompt's handle again, still
// disabled, as it does when it reuses its slot. The controls (native::kControlClaim,
// kControlPressed): 0 and the control's id; claimed for the frame, and answering pressed in the
// low byte.

// The kind word of the game's own fridge prompt.
inline constexpr uint64_t kFridgePromptKind = 0x861f2d7b4e8b80a8;

// The word that names the for-sale signs' purchase prompt.
inline constexpr uint64_t kSalePromptKind = 0x86466347;

struct Prompt {
    uint32_t handle = 0;
    uint64_t kind = 0;
    Vector3 at;
    bool removed = false;
    bool pressed = false;  // pressed by the player and not yet asked about
    // The fridge of the game's own fridge prompt (none for a prompt at a point).
    EntityHandle fridge;
};

class Prompts {
public:
    // Every prompt the game made, in order (removed ones stay, marked removed).
    std::vector<Prompt> made;
    // Every handle a removal was sent for, in order.
    std::vector<uint64_t> removals;
    // New prompts are refused (the game answers 0), as a game with no room for more does.
    bool refuse = false;
    uint32_t refused = 0;
    // How often the game was asked whether a prompt was pressed.
    uint32_t press_questions = 0;

    // A new prompt takes the slot of the last one removed: the same handle, still removed until
    // it is enabled again.
    bool reuse_removed = false;
    // Every handle an enabling was sent for, in order.
    std::vector<uint64_t> enables;

    // The controls held down by the player, by id, and every claim in order.
    std::vector<uint32_t> controls_down;
    std::vector<uint32_t> claims;
    // Control questions whose id was not claimed first in the same frame.
    uint32_t unclaimed_questions = 0;

    // The prompts that are still up, in the order they were made.
    std::vector<Prompt> live() const;
    // The prompt of the handle; null when the game never made it.
    Prompt* find(uint64_t handle);
    // The player presses the prompt's key: false when no such prompt is up.
    bool press(uint32_t handle);

    // Told of each press of a fridge prompt, as the game's own interaction starts on it.
    std::function<void(const EntityHandle& fridge)> on_fridge_press;

    void install(NativeRegistry& natives, Problems& problems);

private:
    void make(NativeContext& call, Problems& problems);
    // The game's own prompt on a fridge (native::kFridgePrompt): a 192-byte record of the fridge
    // entity (two 8-byte cells), 16 zero bytes, the 32-bit words 0 and 2 and zeros, and a 192-byte
    // record of the prompt's kind word and zeros.
    void make_fridge_prompt(NativeContext& call, Problems& problems);
    // Handles have a zero low byte, so that a handle read as a flag or cut to a byte goes wrong.
    uint32_t next_handle_ = 0x00C1A500;
};

}  // namespace sim
