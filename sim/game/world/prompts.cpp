/*
 * Keeps every prompt made in one list and marks those taken down, so a handle can be found again
 * and put back up by the enable native. A press is set from outside through press and waits in the
 * record until the pressed native reads it. Held controls are a separate matter, answered from
 * controls_down and checked against the latest claim. Bad cells are mostly reported while the call
 * goes on, so one call can yield several problems.
 */
#include "game/world/prompts.hpp"

#include <algorithm>
#include <iterator>

#include "game/world/mod_memory.hpp"

namespace sim {

std::vector<Prompt> Prompts::live() const {
    std::vector<Prompt> prompts;
    std::copy_if(made.begin(), made.end(), std::back_inserter(prompts),
                 [](const Prompt& prompt) { return !prompt.removed; });
    return prompts;
}

// Finds prompts that are down as well, which enabling needs; callers that want one that is up must
// check removed themselves.
Prompt* Prompts::find(uint64_t handle) {
    for (Prompt& prompt : made) {
        if (prompt.handle == handle) return &prompt;
    }
    return nullptr;
}

bool Prompts::press(uint32_t handle) {
    Prompt* prompt = find(handle);
    if (prompt == nullptr || prompt->removed) return false;
    prompt->pressed = true;
    // The callback runs inside the press, after the flag is set, and only for prompts that carry a
    // fridge.
    if (!prompt->fridge.is_none() && on_fridge_press) on_fridge_press(prompt->fridge);
    return true;
}

void Prompts::make_fridge_prompt(NativeContext& call, Problems& problems) {
    call.results[0] = word_answer(0);
    auto target = read_mod_bytes<192>(call.arguments[0]);
    auto kind = read_mod_bytes<192>(call.arguments[1]);
    if (!target || !kind) return problems.add("fridge_prompt: a record cannot be read");
    // The handle fills the record's first 16 bytes. The checks that follow want the rest to be
    // zero except for a 2 in the four bytes at 36; a mismatch is reported but does not stop the
    // prompt.
    const EntityHandle fridge{bytes_value<uint64_t>(*target, 0), bytes_value<uint64_t>(*target, 8)};
    if (!all_bytes(*target, 16, 36, 0) || bytes_value<uint32_t>(*target, 36) != 2 ||
        !all_bytes(*target, 40, 192, 0)) {
        problems.add("fridge_prompt: the fridge's record is not the game's form");
    }
    if (bytes_value<uint64_t>(*kind, 0) != kFridgePromptKind || !all_bytes(*kind, 8, 192, 0)) {
        problems.add("fridge_prompt: the kind's record is not the game's form");
    }
    // Comes after the record checks, so a refused call still has its records checked. The answer
    // stays the 0 set at the top.
    if (refuse) {
        ++refused;
        return;
    }
    Prompt made_prompt{next_handle_, bytes_value<uint64_t>(*kind, 0), {}, false, false, fridge};
    made.push_back(made_prompt);
    call.results[0] = word_answer(next_handle_);
    next_handle_ += 0x100;
}

void Prompts::make(NativeContext& call, Problems& problems) {
    call.results[0] = word_answer(0);
    if (call.arguments[0] != kSalePromptKind) {
        problems.addf("prompt_make: the first cell is {:#x}, not the prompt kind's word",
                      call.arguments[0]);
    }
    // Cells 1 and 2 carry the point, so the check for zeros starts at 3.
    for (size_t cell = 3; cell < call.arguments.size(); ++cell) {
        if (call.arguments[cell] != 0) {
            problems.addf("prompt_make: cell {} is {:#x}, not 0", cell, call.arguments[cell]);
        }
    }
    const Vector3 at = position_argument(call, 1, problems, "prompt_make");
    if (refuse) {
        ++refused;
        return;
    }
    if (reuse_removed) {
        // Searches from the newest record back, so the prompt made last among those that are down
        // is reused. It keeps its handle and stays down until it is enabled. With none down, a new
        // one is made below.
        for (auto prompt = made.rbegin(); prompt != made.rend(); ++prompt) {
            if (!prompt->removed) continue;
            prompt->at = at;
            // Clears a press left from the prompt's earlier use, which would otherwise be answered
            // as a new one.
            prompt->pressed = false;
            call.results[0] = word_answer(prompt->handle);
            return;
        }
    }
    made.push_back({next_handle_, call.arguments[0], at, false, false, {}});
    call.results[0] = word_answer(next_handle_);
    next_handle_ += 0x100;
}

void Prompts::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kPromptMake,
               [this, &problems](NativeContext& call) { make(call, problems); });
    add_native(natives, problems, native::kFridgePrompt,
               [this, &problems](NativeContext& call) { make_fridge_prompt(call, problems); });
    add_native(natives, problems, native::kPromptRemove, [this, &problems](NativeContext& call) {
        // Noted before the lookup, so removals with unknown handles are listed too.
        removals.push_back(call.arguments[0]);
        Prompt* prompt = find(call.arguments[0]);
        if (prompt == nullptr) {
            return problems.addf("prompt_remove: {:#x} is no prompt's handle", call.arguments[0]);
        }
        if (prompt->removed) problems.addf("prompt_remove: {:#x} is down already", prompt->handle);
        prompt->removed = true;
    });
    add_native(natives, problems, native::kPromptEnable, [this, &problems](NativeContext& call) {
        enables.push_back(call.arguments[0]);
        Prompt* prompt = find(call.arguments[0]);
        if (prompt == nullptr) {
            return problems.addf("prompt_enable: {:#x} is no prompt's handle", call.arguments[0]);
        }
        // Enabling a prompt that is up is reported and changes nothing, as a freshly made one is
        // up from the start.
        if (!prompt->removed) problems.addf("prompt_enable: {:#x} is up already", prompt->handle);
        prompt->removed = false;
    });
    add_native(natives, problems, native::kControlClaim, [this, &problems](NativeContext& call) {
        if (call.arguments[0] != 0) {
            problems.addf("control_claim: the first cell is {:#x}, not 0", call.arguments[0]);
        }
        claims.push_back(static_cast<uint32_t>(call.arguments[1]));
    });
    // Released is a zero low byte with noise beside it; held, a one in the low byte.
    add_native(natives, problems, native::kControlPressed, [this, &problems](NativeContext& call) {
        const auto id = static_cast<uint32_t>(call.arguments[1]);
        if (call.arguments[0] != 0) {
            problems.addf("control_pressed: the first cell is {:#x}, not 0", call.arguments[0]);
        }
        // Only the latest claim counts: after claims of 5 and then 7, a question about 5 adds to
        // the count. The question is answered from controls_down all the same.
        if (claims.empty() || claims.back() != id) ++unclaimed_questions;
        const bool down =
            std::find(controls_down.begin(), controls_down.end(), id) != controls_down.end();
        call.results[0] = kHighNoise | (down ? byte_answer(true) : kByteNoise);
    });
    // Not pressed is a zero low byte with noise beside it; pressed, a one in the low byte.
    add_native(natives, problems, native::kPromptPressed, [this, &problems](NativeContext& call) {
        ++press_questions;
        // Set first, so the early return for a prompt that is gone or down also answers not
        // pressed.
        call.results[0] = kHighNoise | kByteNoise;
        Prompt* prompt = find(call.arguments[0]);
        if (prompt == nullptr || prompt->removed) {
            return problems.addf("prompt_pressed: {:#x} is no prompt that is up",
                                 call.arguments[0]);
        }
        if (prompt->pressed) call.results[0] = kHighNoise | byte_answer(true);
        // Reading a press uses it up: the next question answers not pressed until press is called
        // again, and two presses between questions are seen as one.
        prompt->pressed = false;
    });
}

}  // namespace sim
