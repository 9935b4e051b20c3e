// The game's natives, called by their 64-bit hash through the handler offsets of natives.tsv.
// Threads: each function says its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/result.hpp"

namespace marrowick {

struct NativeRow {
    std::string name;
    uint32_t handler;
    uint32_t argument_cells;
    uint32_t result_cells;
};

using NativeRows = std::unordered_map<uint64_t, NativeRow>;

// The rows of natives.tsv's text by hash, a later row of a hash replacing an earlier one; the
// failure names the first line that is wrong. Any thread.
Result<NativeRows> parse_native_table(std::string_view text);

// Reads natives.tsv in the data folder and fills the one native table of the process; logs
// the outcome. Answers the number of rows. The start thread, once.
Result<size_t> load_native_table(const std::string& data_folder, uint64_t image_base);

// Calls a native: the arguments are exactly the row's argument cells, and at most the row's
// result cells are asked for. Only inside the game's script context (the in-script flag): the
// script thread, and the detours that run inside the game's own code.
Status call_native(uint64_t hash, std::span<const uint64_t> arguments, std::span<uint64_t> results);

// Makes the call when it is a common one: a loaded native called as its row says, inside the
// script context, while no other call is under way on the thread. Answers false and calls
// nothing otherwise; `call_native` then makes the call or names what is wrong. For the answers
// of a few cells asked at every tick, which then build no `Status`. The threads of `call_native`.
bool call_native_directly(uint64_t hash, std::span<const uint64_t> arguments,
                          std::span<uint64_t> results);

// The same for a native of up to two arguments (an entity's two cells) whose first result cell
// is asked for, into `answer`: most of those asked at every tick. Their way copies no cells in
// loops and keeps less across the game's handler.
bool call_native_for_answer(uint64_t hash, uint64_t& answer);
bool call_native_for_answer(uint64_t hash, uint64_t argument, uint64_t& answer);
bool call_native_for_answer(uint64_t hash, uint64_t first, uint64_t second, uint64_t& answer);

// The result cell count of a loaded native, or none. Any thread.
std::optional<uint32_t> find_native_result_cells(uint64_t hash);

// True on a thread that runs inside the game's script context right now. Any thread, for
// itself.
bool in_script_flag();

// Sets the in-script flag of this thread for its lifetime and restores the old value after.
// Only code that runs inside the game's script context: the script hook's detour and the
// detours in the game's own code.
class InScriptScope {
public:
    InScriptScope();
    ~InScriptScope();
    InScriptScope(const InScriptScope&) = delete;
    InScriptScope& operator=(const InScriptScope&) = delete;

private:
    bool previous_;
};

}  // namespace marrowick
