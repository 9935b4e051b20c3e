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

// The common way of a call (`call_native_directly`) for `Arguments` argument cells and
// `Results` result cells, up to three of each: most natives asked at every tick. Its way copies
// no cells in loops and keeps less across the game's handler than that of any other count
// (`call_native_of_any_cells`). The threads of `call_native`.
inline constexpr uint32_t kMostShortArguments = 3;
inline constexpr uint32_t kMostShortResults = 3;
template <uint32_t Arguments, uint32_t Results>
bool call_native_cells(uint64_t hash, const uint64_t* arguments, uint64_t* results);
bool call_native_of_any_cells(uint64_t hash, std::span<const uint64_t> arguments,
                              std::span<uint64_t> results);

namespace native_ways {

template <uint32_t Arguments>
[[gnu::always_inline]] inline bool call_with_results(uint64_t hash, const uint64_t* arguments,
                                                     std::span<uint64_t> results) {
    switch (results.size()) {
        case 0:
            return call_native_cells<Arguments, 0>(hash, arguments, results.data());
        case 1:
            return call_native_cells<Arguments, 1>(hash, arguments, results.data());
        case 2:
            return call_native_cells<Arguments, 2>(hash, arguments, results.data());
        case 3:
            return call_native_cells<Arguments, 3>(hash, arguments, results.data());
        default:
            return call_native_of_any_cells(hash, {arguments, Arguments}, results);
    }
}

}  // namespace native_ways

// Makes the call when it is a common one: a loaded native called as its row says, inside the
// script context, while no other call is under way on the thread. Answers false and calls
// nothing otherwise; `call_native` then makes the call or names what is wrong. For the answers
// of a few cells asked at every tick, which then build no `Status`. Defined here, so that a
// caller whose counts are known where it is compiled goes straight to the way of its counts
// (always inline: the count tests are then folded away, at no cost to the call).
// The threads of `call_native`.
[[gnu::always_inline]] inline bool call_native_directly(uint64_t hash,
                                                        std::span<const uint64_t> arguments,
                                                        std::span<uint64_t> results) {
    switch (arguments.size()) {
        case 0:
            return native_ways::call_with_results<0>(hash, arguments.data(), results);
        case 1:
            return native_ways::call_with_results<1>(hash, arguments.data(), results);
        case 2:
            return native_ways::call_with_results<2>(hash, arguments.data(), results);
        case 3:
            return native_ways::call_with_results<3>(hash, arguments.data(), results);
        default:
            return call_native_of_any_cells(hash, arguments, results);
    }
}

// The way of a call that `call_native_directly` refused: makes it or names what is wrong.
Status call_native_naming_the_fault(uint64_t hash, std::span<const uint64_t> arguments,
                                    std::span<uint64_t> results);

// Calls a native: the arguments are exactly the row's argument cells, and at most the row's
// result cells are asked for. Only inside the game's script context (the in-script flag): the
// script thread, and the detours that run inside the game's own code.
inline Status call_native(uint64_t hash, std::span<const uint64_t> arguments,
                          std::span<uint64_t> results) {
    if (call_native_directly(hash, arguments, results)) [[likely]]
        return {};
    return call_native_naming_the_fault(hash, arguments, results);
}

// The result cell count of a loaded native, or none. Any thread.
std::optional<uint32_t> find_native_result_cells(uint64_t hash);

// The address of a loaded native's handler in the game image, or none. Any thread.
std::optional<uint64_t> find_native_handler(uint64_t hash);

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
