/*
 * Finds an inventory's property storage by query, builds the 80-byte add request around its GUID
 * and hands the request to the game. The native gets addresses and not copies, so the request and
 * its constant block must stay alive through the call.
 */
#include "inventory/property_storage.hpp"

#include <array>
#include <cstddef>

#include "inventory/inventory_row.hpp"
#include "inventory/query_inventory.hpp"
#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

namespace {

// The game's constant block that an add request begins with.
constexpr std::array<uint64_t, 3> kAddBlock{0, 0, 0xd21b3990df027728};

// The add request that the game reads; its layout is the game's.
struct AddRequest {
    uint64_t block;  // 0, the address of the constant block
    uint32_t word_08;
    uint8_t zero_0c[24];
    uint32_t item;     // 36
    uint32_t word_28;  // 40
    ItemGuid storage;  // 44, the property storage's GUID
    uint32_t word_3c;  // 60
    uint8_t zero_40[16];
};

// The fields are found by offset, so a moved field must stop the build. The 24 zero bytes from 12
// end at 36, where the item begins, and the 16-byte GUID from 44 ends at 60.
static_assert(sizeof(AddRequest) == 80);
static_assert(offsetof(AddRequest, word_08) == 8);
static_assert(offsetof(AddRequest, zero_0c) == 12);
static_assert(offsetof(AddRequest, item) == 36);
static_assert(offsetof(AddRequest, word_28) == 40);
static_assert(offsetof(AddRequest, storage) == 44);
static_assert(offsetof(AddRequest, word_3c) == 60);
static_assert(offsetof(AddRequest, zero_40) == 64);

}  // namespace

Result<uint32_t> add_to_property_storage(uint64_t inventory, uint32_t item) {
    auto storage = query_inventory(inventory, kPropertyStorageKind, kAnyKey);
    if (!storage) return fail(storage.error());
    if (storage->empty()) return fail("the inventory has no property storage");

    // With several storage rows the first in query order is used. The empty braces zero both byte
    // arrays.
    const AddRequest request{address_cell(kAddBlock.data()), 0xbc9403c8, {}, item, 1,
                             storage->front().guid,          0xe99f1e83, {}};

    const std::array<uint64_t, 2> arguments{inventory, address_cell(&request)};
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(kAddItemNative, arguments, result); !called) {
        return fail(called.error());
    }
    // A call that succeeded can still carry a refusal, told by zero in the low 32 bits.
    if (low32(result[0]) == 0) return fail("the game refused the add request");
    return low32(result[0]);
}

}  // namespace marrowick
