/*
 * Reads the list of item hashes out of a record whose address a native hands over, and steps a
 * saved list back onto a vehicle. Each fitting step compares the saved items with those on the
 * vehicle now, so its progress lives in the vehicle itself and `ItemFitting` holds only the
 * target, the tries and whether work is left.
 */
#include "parking/mod_items.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

namespace {

// The game's record: a 32-bit count at 8, the element size at 16, the elements from 40.
constexpr uint64_t kCountAt = 8;
constexpr uint64_t kElementSizeAt = 16;
constexpr uint64_t kElementsAt = 40;

std::string unreadable(uint64_t record) {
    return fmt::format("the vehicle's mod items at {:#x} cannot be read", record);
}

}  // namespace

Result<std::vector<uint32_t>> read_vehicle_mod_items(EntityHandle vehicle) {
    // Receives the record's address through the address cell; still zero after the call means that
    // the vehicle has no record.
    alignas(8) uint64_t record = 0;
    const std::array<uint64_t, 3> arguments{vehicle.index, vehicle.tag, address_cell(&record)};
    if (Status called = call_native(kModItemsNative, arguments, {}); !called) {
        return fail(called.error());
    }
    if (record == 0) return std::vector<uint32_t>{};
    const auto count = read_game_u32(record + kCountAt);
    if (!count) return fail(unreadable(record));
    const auto size = read_game_u32(record + kElementSizeAt);
    if (!size) return fail(unreadable(record));
    // Checked before the reserve, so that a nonsensical count never sizes the allocation.
    if (*size != 4 || *count > kMostModItems) {
        return failf("the vehicle's mod items are {} of {} bytes, not item hashes", *count, *size);
    }
    std::vector<uint32_t> items;
    items.reserve(*count);
    for (uint32_t index = 0; index < *count; ++index) {
        // Element 3, for example, is read at record + 40 + 12.
        const auto item = read_game_u32(record + kElementsAt + 4ull * index);
        if (!item) return fail(unreadable(record));
        items.push_back(*item);
    }
    return items;
}

std::vector<uint32_t> list_missing_values(std::span<const uint32_t> wanted,
                                          std::span<const uint32_t> present) {
    std::vector<uint32_t> missing;
    for (uint32_t value : wanted) {
        // Tests presence, not how often: a value wanted twice and present once is not missing.
        if (std::find(present.begin(), present.end(), value) == present.end()) {
            missing.push_back(value);
        }
    }
    return missing;
}

Result<std::optional<std::string>> fit_saved_mod_items(ItemFitting& fitting, EntityHandle vehicle,
                                                       std::span<const uint32_t> saved) {
    // A different vehicle ends the fitting without a report.
    if (!fitting.pending || saved.empty() || fitting.vehicle != vehicle) {
        fitting.pending = false;
        return std::optional<std::string>{};
    }
    // The try is spent before the read, so a failed step costs one too. With 2 tries, at most two
    // steps fit items and a third only reports.
    const bool try_left = fitting.tries > 0;
    if (try_left) {
        --fitting.tries;
    } else {
        fitting.pending = false;
    }
    auto current = read_vehicle_mod_items(vehicle);
    if (!current) return fail(current.error());
    const std::vector<uint32_t> missing = list_missing_values(saved, *current);
    if (try_left && !missing.empty()) {
        for (uint32_t item : missing) {
            const std::array<uint64_t, 3> arguments{vehicle.index, vehicle.tag, item};
            if (Status called = call_native(kFitItemNative, arguments, {}); !called) {
                return fail(called.error());
            }
        }
        // No report yet: the next step reads the vehicle again to see what was taken.
        return std::optional<std::string>{};
    }
    fitting.pending = false;
    // With 5 saved and 2 missing this reads "3 of 5".
    return std::optional<std::string>{fmt::format("{} of {} saved mod items fitted",
                                                  saved.size() - missing.size(), saved.size())};
}

}  // namespace marrowick
