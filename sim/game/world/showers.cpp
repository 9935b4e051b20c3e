/*
 * Answers the shower natives by writing each call into one list, which calls_of then filters by
 * name. The start and the finish first turn their leading cell into text from the mod's memory,
 * the ready native answers from a field, and the others keep their cells as they came.
 */
#include "game/world/showers.hpp"

#include <optional>

#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

// The limit counts the terminator, so the longest text that is accepted has 31 characters.
constexpr size_t kLongestTag = 32;

// The NUL-terminated text at the address, read one byte at a time so that nothing past the
// terminator is touched; none when a byte cannot be read or no terminator comes.
std::optional<std::string> read_text(uint64_t address) {
    std::string text;
    for (size_t i = 0; i < kLongestTag; ++i) {
        char c = 0;
        if (!read_mod_memory(address + i, &c, 1)) return std::nullopt;
        if (c == '\0') return text;
        text.push_back(c);
    }
    return std::nullopt;
}

}  // namespace

std::vector<ShowerCall> Showers::calls_of(const std::string& native) const {
    std::vector<ShowerCall> found;
    for (const ShowerCall& call : calls) {
        if (native == call.native) found.push_back(call);
    }
    return found;
}

void Showers::install(NativeRegistry& natives, Problems& problems) {
    // The handlers are copied into the registry but hold this object and the problems by
    // reference, so both must outlive the last native call.
    auto tagged = [this, &problems](const NativeDef& def, const char* name) {
        return [this, &problems, def, name](NativeContext& call) {
            auto tag = read_text(call.arguments[0]);
            if (!tag) {
                problems.addf("{}: the tag is not a text at {:#x}", def.name, call.arguments[0]);
                // A bad tag is reported, yet the call is still recorded with an empty one, so the
                // list keeps its count and order.
                tag = std::string{};
            }
            calls.push_back({name, *tag, {call.arguments.begin() + 1, call.arguments.end()}});
        };
    };
    add_native(natives, problems, native::kShowerStart, tagged(native::kShowerStart, "start"));
    add_native(natives, problems, native::kShowerFinish, tagged(native::kShowerFinish, "finish"));
    add_native(natives, problems, native::kShowerReady, [this](NativeContext& call) {
        calls.push_back({"ready", {}, {}});
        // Read at the time of the call, so a test can change the answer between two questions.
        call.results[0] = bool_answer(ready);
    });
    auto plain = [this](const char* name) {
        return [this, name](NativeContext& call) {
            calls.push_back({name, {}, {call.arguments.begin(), call.arguments.end()}});
        };
    };
    add_native(natives, problems, native::kShowerPedFirst, plain("ped first"));
    add_native(natives, problems, native::kShowerPedSecond, plain("ped second"));
    add_native(natives, problems, native::kShowerPedThird, plain("ped third"));
    add_native(natives, problems, native::kShowerCharacter, plain("character"));
}

}  // namespace sim
