/*
 * Reads the played character and the partner from the game, then works out the active protagonist
 * from the two ids alone, with no further call. If either native fails, the error is returned and
 * no half-read pair.
 */
#include "natives/story_characters.hpp"

#include <array>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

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
    // The order matters: the played character decides before the partner is looked at. With an
    // unrelated character played and the second protagonist as partner, the answer is the first.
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
