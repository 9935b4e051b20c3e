// The mod items fitted to a vehicle: read from the game's memory when a vehicle is saved, and
// fitted again, a few tries at most, when a saved vehicle was brought back.
// Threads: the script thread only (natives); `list_missing_values` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

inline constexpr uint32_t kMostModItems = 1024;

// The item hashes in the game's order, duplicates kept; none for a vehicle without a record.
Result<std::vector<uint32_t>> read_vehicle_mod_items(EntityHandle vehicle);

// The fitting of saved items onto one restored vehicle.
struct ItemFitting {
    bool pending = false;
    EntityHandle vehicle;
    uint8_t tries = 0;
};

// The saved items, in saved order, that the current list lacks.
std::vector<uint32_t> list_missing_values(std::span<const uint32_t> wanted,
                                          std::span<const uint32_t> present);

// One step: fits the missing items while tries are left; the last step gives the report
// "{} of {} saved mod items fitted". A failure leaves the fitting pending.
Result<std::optional<std::string>> fit_saved_mod_items(ItemFitting& fitting, EntityHandle vehicle,
                                                       std::span<const uint32_t> saved);

}  // namespace marrowick
