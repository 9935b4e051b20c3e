#include "inventory/property_storage.hpp"

#include <array>
#include <cstring>

#include "inventory/inventory_natives.hpp"
#include "inventory/inventory_row.hpp"
#include "inventory/query_inventory.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

// The game's constant block that an add request begins with.
constexpr std::array<uint64_t, 3> kAddBlock{0, 0, 0xd21b3990df027728};

template <class T>
void put(uint8_t* bytes, size_t position, const T& value) {
    std::memcpy(bytes + position, &value, sizeof value);
}

}  // namespace

Result<uint32_t> add_to_property_storage(uint64_t inventory, uint32_t item) {
    auto storage = query_inventory(inventory, kPropertyStorageKind, kAnyKey);
    if (!storage) return fail(storage.error());
    if (storage->empty()) return fail("the inventory has no property storage");

    // Bytes 12 to 36 and 64 to 80 stay zero.
    alignas(8) std::array<uint8_t, 80> request{};
    put(request.data(), 0, address_cell(kAddBlock.data()));
    put<uint32_t>(request.data(), 8, 0xbc9403c8);
    put<uint32_t>(request.data(), 36, item);
    put<uint32_t>(request.data(), 40, 1);
    put(request.data(), 44, storage->front().guid);
    put<uint32_t>(request.data(), 60, 0xe99f1e83);

    const std::array<uint64_t, 2> arguments{inventory, address_cell(request.data())};
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(kAddItemNative, arguments, result); !called) {
        return fail(called.error());
    }
    if (low32(result[0]) == 0) return fail("the game refused the add request");
    return low32(result[0]);
}

}  // namespace marrowick
