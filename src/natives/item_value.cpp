#include "natives/item_value.hpp"

#include <array>

#include "natives/address_cell.hpp"
#include "natives/item_record.hpp"
#include "natives/native_answers.hpp"

namespace marrowick {
namespace {

constexpr uint64_t kItemValueNative = 0x3b546f7668ff1710;  // 4 cells in, 1 out

}  // namespace

Result<std::optional<GameItemRecord>> read_vehicle_value(uint64_t inventory, const ItemGuid& guid) {
    alignas(8) const ItemGuid asked = guid;
    alignas(8) ItemRecordBytes record{};
    const std::array<uint64_t, 4> arguments{inventory, address_cell(asked.data()),
                                            address_cell(record.data()), 0};
    auto found = call_native_byte_bool(kItemValueNative, arguments);
    if (!found) return fail(found.error());
    if (!*found || record_value<ItemGuid>(record, kRecordGuid) != asked) {
        return std::optional<GameItemRecord>{};
    }
    return std::optional<GameItemRecord>{GameItemRecord{
        record_value<ItemGuid>(record, kRecordGuid), record_value<uint32_t>(record, kRecordKind),
        record_value<ItemGuid>(record, kRecordParent), record_value<uint32_t>(record, kRecordWord),
        record_value<uint64_t>(record, kRecordQuantity)}};
}

}  // namespace marrowick
