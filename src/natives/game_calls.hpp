// The shapes in which the program calls the game's own code: the game's Windows x64 calling
// convention, each call labelled for the time it runs, so that a report of what this thread
// was doing inside the game can name it.
// Threads: the script thread, inside the game's script update, and a game thread inside the
// creation hook; `current_game_call` any thread, for itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "natives/native_call.hpp"

namespace marrowick {

// A native handler with the call context as its single argument.
void call_native_handler(uint64_t address, NativeCall* call);

// A game function of one 32-bit argument; true when its 64-bit result equals `expected`.
bool call_lookup(const char* label, uint64_t address, uint32_t argument, uint64_t expected);

// A game function of five arguments (a 64-bit value, 0, a pointer, 1, 0 in the script update's
// use); the fifth goes on the stack.
uint64_t call_enter(const char* label, uint64_t address, uint64_t first, uint64_t second,
                    void* third, uint64_t fourth, uint64_t fifth);

// A game function of one pointer argument.
uint64_t call_leave(const char* label, uint64_t address, void* argument);

// A game function of one 64-bit argument returning a 64-bit value.
uint64_t call_one_value(const char* label, uint64_t address, uint64_t argument);

// A game function of two 64-bit arguments returning a 64-bit value.
uint64_t call_two_values(const char* label, uint64_t address, uint64_t first, uint64_t second);

// A game function of three 64-bit arguments returning a 64-bit value.
uint64_t call_three_values(const char* label, uint64_t address, uint64_t first, uint64_t second,
                           uint64_t third);

// A game function without arguments returning a 64-bit value.
uint64_t call_no_arguments(const char* label, uint64_t address);

// A game function of nine arguments (three 64-bit values, a pointer, a 32-bit value, three bytes
// and a 64-bit value, the last five on the stack) returning a 64-bit value.
uint64_t call_nine_arguments(const char* label, uint64_t address, uint64_t first, uint64_t second,
                             uint64_t third, void* fourth, uint32_t fifth, uint8_t sixth,
                             uint8_t seventh, uint8_t eighth, uint64_t ninth);

// What this thread is doing inside the game's code right now; none outside the game's code.
std::optional<std::string_view> current_game_call();

}  // namespace marrowick
