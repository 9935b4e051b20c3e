/*
 * Runs one inventory query through three natives: the first opens a slot and gives a row count,
 * the second fills one record per index, the third releases the slot. Each record is copied into
 * an owned row, so the result does not depend on the slot. The overload that returns a vector
 * wraps the one that fills the caller's, which suits repeated queries because the storage is
 * reused.
 */
#include "inventory/query_inventory.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "inventory/inventory_row.hpp"
#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

namespace {

constexpr uint32_t kNoSlot = 0xFFFFFFFF;

// The query filter that the game reads; its layout is the game's: the kind and the second key
// (0xFFFFFFFF for any), then 28 bytes of 0xFF, 16 of 0 and 4 of 0xFF.
struct alignas(8) QueryFilter {
    uint32_t kind;        // 0
    uint32_t second_key;  // 4
    std::array<uint8_t, 28> any_08;
    std::array<uint8_t, 16> zero_24;
    std::array<uint8_t, 4> any_34;
};

// The parts add up without padding: 8 + 28 = 36, 36 + 16 = 52 and 52 + 4 = 56.
static_assert(sizeof(QueryFilter) == 56);
static_assert(offsetof(QueryFilter, second_key) == 4);
static_assert(offsetof(QueryFilter, any_08) == 8);
static_assert(offsetof(QueryFilter, zero_24) == 36);
static_assert(offsetof(QueryFilter, any_34) == 52);

QueryFilter make_filter(uint32_t kind, uint32_t second_key) {
    QueryFilter filter{kind, second_key, {}, {}, {}};
    filter.any_08.fill(0xFF);
    filter.any_34.fill(0xFF);
    return filter;
}

}  // namespace

Result<std::vector<InventoryRow>> query_inventory(uint64_t inventory, uint32_t kind,
                                                  uint32_t second_key) {
    std::vector<InventoryRow> rows;
    if (Status queried = query_inventory(inventory, kind, second_key, rows); !queried) {
        return fail(queried.error());
    }
    return rows;
}

Status query_inventory(uint64_t inventory, uint32_t kind, uint32_t second_key,
                       std::vector<InventoryRow>& rows) {
    rows.clear();
    const QueryFilter filter = make_filter(kind, second_key);
    uint64_t count_cell = 0;
    std::array<uint64_t, 1> result{};
    const std::array<uint64_t, 3> open{inventory, address_cell(&filter), address_cell(&count_cell)};
    if (Status opened = call_native(kOpenQueryNative, open, result); !opened) {
        return fail(opened.error());
    }
    const uint32_t slot = low32(result[0]);
    // No slot was taken, so there is nothing to release on this path.
    if (slot == kNoSlot) return fail("no query slot was free");

    // Rows beyond the cap are left out without an error, so a full result may be incomplete.
    const size_t wanted = std::min<size_t>(low32(count_cell), kMostQueryRows);
    rows.reserve(wanted);
    std::optional<std::string> row_failure;
    for (size_t index = 0; index < wanted; ++index) {
        // A fresh zeroed record for each row keeps values of the row before from showing through.
        ItemRecord record{};
        const std::array<uint64_t, 3> read{slot, index, address_cell(&record)};
        result = {};
        if (Status got = call_native(kReadRowNative, read, result); !got) {
            // Only noted here, because returning at once would skip the release below and leave
            // the slot taken.
            row_failure = got.error();
            break;
        }
        rows.push_back(inventory_row_of(record));
    }

    const std::array<uint64_t, 1> release{slot};
    result = {};
    if (Status freed = call_native(kFreeQueryNative, release, result); !freed) {
        return fail(freed.error());
    }
    // A failed release is reported ahead of a failed row, whose text is then lost.
    if (low32(result[0]) == 0) return failf("query slot {} was not freed", slot);
    // The rows read before the failure are still in the caller's vector, so only the status tells
    // whether they are complete.
    if (row_failure) return fail(std::move(*row_failure));
    return {};
}

}  // namespace marrowick
