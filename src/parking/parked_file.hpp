// marrowick-parked.tsv: the vehicles the player left in the bays of owned places. Four header
// versions are read; version 4 is always written, with the previous text kept in
// marrowick-parked.bak.
// Threads: any thread; `check_parked_file` the start thread; `read_parked_for_cars` and
// `collect_parked_for_cars` the script thread (the parking tick's state).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "lib/uint128.hpp"
#include "natives/entity_handle.hpp"
#include "parking/parking_table.hpp"

namespace marrowick {

inline constexpr std::string_view kParkedFileName = "marrowick-parked.tsv";

struct ParkedVehicle {
    // The GUID when this is the player's personal vehicle.
    std::optional<Uint128> personal;
    // The item hashes of the mod items fitted when it was saved, in the game's order.
    std::vector<uint32_t> mod_items;
    uint64_t time = 0;  // Unix seconds
    uint64_t model = 0;
    uint32_t place = 0;
    float x = 0;
    float y = 0;
    float z = 0;
    float heading_radians = 0;  // as the game gave it
    bool operator==(const ParkedVehicle&) const = default;
};

// The header and every row of a whole text; the failure carries no path.
Result<std::vector<ParkedVehicle>> parse_parked_header(std::string_view text);

// The version 4 text of a list.
std::string format_parked_file(std::span<const ParkedVehicle> vehicles);

// A missing file is an empty list; a failure names the path.
Result<std::vector<ParkedVehicle>> read_parked_file(const std::string& path);

// Replaces the file with the list as version 4 after copying the old text to the backup. The
// file on disk is never replaced when it does not parse or when it is not the text this program
// last read or wrote there.
Status write_parked_file(const std::string& path, std::span<const ParkedVehicle> vehicles);

// Start-up: the parked file of the save folder must read; its rows are kept.
Status check_parked_file();

// The rows as the program last read them at start-up (`check_parked_file`); the ticks read
// these instead of the file, and `collect_parked_for_cars` answers `kParkedRowsNotRead` before.
inline constexpr std::string_view kParkedRowsNotRead =
    "the parked vehicles were not read at start-up";
void keep_parked_rows(std::vector<ParkedVehicle> rows);
// The kept rows into the caller's list when they changed since `generation`, which then becomes
// theirs (0 before the first copy): an unchanged set copies nothing and allocates nothing.
// `kParkedRowsNotRead` before start-up kept them.
Status copy_kept_parked_rows(std::vector<ParkedVehicle>& rows, uint64_t& generation);

// For the cars tick: the handles of the vehicles near the player that parking counts as the
// owner's: the parking tick's watched vehicles and first drives, then each given vehicle that
// stands within 3 m of a saved vehicle of its model.
Result<std::vector<EntityHandle>> read_parked_for_cars(std::span<const NearbyVehicle> vehicles);
// The same answer from the kept rows into the caller's list (cleared first), so that the cars
// tick reads no file: the parking tick's mutex is taken alone, and then the kept rows' lock.
Status collect_parked_for_cars(std::span<const NearbyVehicle> vehicles,
                               std::vector<EntityHandle>& handles);

// Each value as 8 lower-case hexadecimal digits, joined by commas.
std::string format_hex8_list(std::span<const uint32_t> values);

}  // namespace marrowick
