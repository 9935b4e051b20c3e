/*
 * Turns a bare address into a call of the game's code by casting it to a function pointer of the
 * matching shape. The `call_*` wrappers that take a label hold a `Label` on the stack while the
 * game runs, and its destructor puts the earlier label back. `current_game_call` reads the same
 * thread-local pointer, so it sees the innermost labelled call of its own thread. Nothing here
 * checks an address; the caller must pass one whose function has exactly that shape.
 */
#include "natives/game_calls.hpp"

namespace marrowick {
namespace {

// Null means no labelled call is running on this thread. Only the pointer is kept, so the label's
// characters must outlive the call.
thread_local const char* game_call_label = nullptr;

class Label {
public:
    // `previous_` is taken before the body overwrites the pointer. Nested calls thus unwind in
    // order: if "a" leads to "b" on the same thread, "b" is reported until it returns, then "a"
    // again.
    explicit Label(const char* label) : previous_(game_call_label) { game_call_label = label; }
    ~Label() { game_call_label = previous_; }
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

private:
    const char* previous_;
};

using OneArgument = uint64_t(__attribute__((ms_abi)) *)(uint64_t argument);
using TwoArguments = uint64_t(__attribute__((ms_abi)) *)(uint64_t first, uint64_t second);
using FiveArguments = uint64_t(__attribute__((ms_abi)) *)(uint64_t first, uint64_t second,
                                                          void* third, uint64_t fourth,
                                                          uint64_t fifth);
using OnePointer = uint64_t(__attribute__((ms_abi)) *)(void* argument);
using ThreeArguments = uint64_t(__attribute__((ms_abi)) *)(uint64_t first, uint64_t second,
                                                           uint64_t third);
using NoArguments = uint64_t(__attribute__((ms_abi)) *)();
using NineArguments = uint64_t(__attribute__((ms_abi)) *)(uint64_t first, uint64_t second,
                                                          uint64_t third, void* fourth,
                                                          uint32_t fifth, uint8_t sixth,
                                                          uint8_t seventh, uint8_t eighth,
                                                          uint64_t ninth);

}  // namespace

// Sets no label, so during a handler `current_game_call` still gives the label of the enclosing
// call, or none.
void call_native_handler(uint64_t address, NativeCall* call) {
    reinterpret_cast<NativeHandler>(address)(call);
}

// The argument is zero-extended to 64 bits and the whole result is compared: with `expected` 1, a
// result of 0x100000001 is false.
bool call_lookup(const char* label, uint64_t address, uint32_t argument, uint64_t expected) {
    Label scope(label);
    return reinterpret_cast<OneArgument>(address)(argument) == expected;
}

uint64_t call_enter(const char* label, uint64_t address, uint64_t first, uint64_t second,
                    void* third, uint64_t fourth, uint64_t fifth) {
    Label scope(label);
    return reinterpret_cast<FiveArguments>(address)(first, second, third, fourth, fifth);
}

uint64_t call_leave(const char* label, uint64_t address, void* argument) {
    Label scope(label);
    return reinterpret_cast<OnePointer>(address)(argument);
}

uint64_t call_one_value(const char* label, uint64_t address, uint64_t argument) {
    Label scope(label);
    return reinterpret_cast<OneArgument>(address)(argument);
}

uint64_t call_two_values(const char* label, uint64_t address, uint64_t first, uint64_t second) {
    Label scope(label);
    return reinterpret_cast<TwoArguments>(address)(first, second);
}

uint64_t call_three_values(const char* label, uint64_t address, uint64_t first, uint64_t second,
                           uint64_t third) {
    Label scope(label);
    return reinterpret_cast<ThreeArguments>(address)(first, second, third);
}

uint64_t call_no_arguments(const char* label, uint64_t address) {
    Label scope(label);
    return reinterpret_cast<NoArguments>(address)();
}

// Arguments five to nine each take an 8-byte stack slot, of which the narrow ones fill only the
// low bytes. The parameter widths must therefore match what the game function reads.
uint64_t call_nine_arguments(const char* label, uint64_t address, uint64_t first, uint64_t second,
                             uint64_t third, void* fourth, uint32_t fifth, uint8_t sixth,
                             uint8_t seventh, uint8_t eighth, uint64_t ninth) {
    Label scope(label);
    return reinterpret_cast<NineArguments>(address)(first, second, third, fourth, fifth, sixth,
                                                    seventh, eighth, ninth);
}

std::optional<std::string_view> current_game_call() {
    // A `string_view` must not be built from a null pointer.
    if (game_call_label == nullptr) return std::nullopt;
    return game_call_label;
}

}  // namespace marrowick
