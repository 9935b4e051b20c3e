#include "natives/story_characters.hpp"

#include <array>

#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

constexpr uint64_t kPlayedCharacterNative = 0x6bb683fc651cce47;   // 1 cell in (0), 1 out
constexpr uint64_t kPartnerCharacterNative = 0xd619914e19aa62dd;  // 0 in, 1 out

}  // namespace

Result<StoryCharacters> read_story_characters() {
    const std::array<uint64_t, 1> zero{0};
    std::array<uint64_t, 1> played{};
    if (Status called = call_native(kPlayedCharacterNative, zero, played); !called) {
        return fail(called.error());
    }
    std::array<uint64_t, 1> partner{};
    if (Status called = call_native(kPartnerCharacterNative, {}, partner); !called) {
        return fail(called.error());
    }
    return StoryCharacters{low32(played[0]), low32(partner[0])};
}

std::optional<uint32_t> active_protagonist(const StoryCharacters& characters) {
    if (characters.played == kSecondProtagonist) return kSecondProtagonist;
    if (characters.played == kFirstProtagonist) return kFirstProtagonist;
    if (characters.partner == kSecondProtagonist) return kFirstProtagonist;
    if (characters.partner == kFirstProtagonist) return kSecondProtagonist;
    return std::nullopt;
}

Result<std::optional<uint32_t>> find_active_protagonist() {
    auto characters = read_story_characters();
    if (!characters) return fail(characters.error());
    return active_protagonist(*characters);
}

}  // namespace marrowick
