/*
 * Has the game fill a zeroed local record, then copies out the named fields only if the answer is
 * yes and the GUID matches.
 */
#include "natives/item_value.hpp"

#include <array>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/item_record.hpp"
#include "natives/native_answers.hpp"

namespace marrowick {

Result<std::optional<GameItemRecord>> read_item_value(uint64_t inventory, const ItemGuid& guid) {
    // `ItemGuid` is a byte array without alignment of its own; this copy gives the native an
    // 8-byte aligned address.
    alignas(8) const ItemGuid asked = guid;
    ItemRecord record{};
    const std::array<uint64_t, 4> arguments{inventory, address_cell(asked.data()),
                                            address_cell(&record), 0};
    auto found = call_native_byte_bool(kItemValueNative, arguments);
    if (!found) return fail(found.error());
    if (!*found || record.guid != asked) {
        return std::optional<GameItemRecord>{};
    }
    // The cast keeps the bits, so a quantity of -1 becomes 2^64 - 1.
    return std::optional<GameItemRecord>{GameItemRecord{record.guid, record.kind, record.parent,
                                                        record.word,
                                                        static_cast<uint64_t>(record.quantity)}};
}

}  // namespace marrowick
