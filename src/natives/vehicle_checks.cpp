/*
 * Each function here packs its arguments into 64-bit cells, makes one native call and narrows the
 * answer to a bool or 32 bits, handing a failed call back as an error and never as false or 0.
 */
#include "natives/vehicle_checks.hpp"

#include <array>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_answers.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {

Result<bool> is_vehicle_occupied(EntityHandle vehicle) {
    return call_native_bool(kVehicleOccupiedNative, entity_cells(vehicle));
}

Result<bool> is_vehicle_driveable(EntityHandle vehicle) {
    // The entity's index and tag fill the first two cells.
    const std::array<uint64_t, 4> arguments{vehicle.index, vehicle.tag, 1, 1};
    return call_native_bool(kVehicleDriveableNative, arguments);
}

Result<uint32_t> read_ped_wanted(EntityHandle ped) {
    auto cell = call_native_cell(kPedWantedNative, entity_cells(ped));
    if (!cell) return fail(cell.error());
    // Drops the upper half: a cell of 0x100000002 gives 2.
    return low32(*cell);
}

Result<uint32_t> read_script_word_hash(uint64_t script_word) {
    const std::array<uint64_t, 1> arguments{script_word};
    auto cell = call_native_cell(kScriptWordHashNative, arguments);
    if (!cell) return fail(cell.error());
    return low32(*cell);
}

}  // namespace marrowick
