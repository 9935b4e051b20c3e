// parking.tsv: the parking spaces of the places that can be owned, read at start-up into one
// shared list behind a reader-writer lock, and the bay test that all its readers share.
// Threads: any thread, under the list's lock; `load_parking_table` the start thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct ParkingSpace {
    uint32_t place = 0;  // the key of the place the space belongs to
    float x = 0;         // the centre of the bay
    float y = 0;
    float z = 0;
    float width = 6.0f;   // across the heading, metres
    float length = 6.0f;  // along the heading, metres
    float heading_degrees = 0;
    // The spot is held clear of the game's own vehicles.
    bool clear = false;
    bool operator==(const ParkingSpace&) const = default;
};

// One vehicle found in the world.
struct NearbyVehicle {
    EntityHandle handle;
    uint64_t model = 0;
    float x = 0;
    float y = 0;
    float z = 0;
    float heading_radians = 0;  // as the game gives it
    bool operator==(const NearbyVehicle&) const = default;
};

// The shared list in file order; the parking tick holds the read lock for its whole run.
struct ParkingSpaces {
    std::shared_mutex lock;
    std::vector<ParkingSpace> list;
};
ParkingSpaces& parking_spaces();

// A copy of the shared list, taken under its read lock.
std::vector<ParkingSpace> snapshot_parking_spaces();

// One flag word of the sixth column into the space: "-", "clear" or
// "bay=<width>x<length>@<heading>".
Status parse_bay_token(std::string_view word, ParkingSpace& space);

// One row; the failure says what is wrong with it, without its line number.
Result<ParkingSpace> parse_parking_row(std::string_view line);

// The spaces of a whole parking.tsv text; the failure names the file.
Result<std::vector<ParkingSpace>> parse_parking_table(std::string_view text);

// Start-up: records the game image for parking (once), then replaces the shared list with
// parking.tsv of the tables folder. "{} spots", or the failure.
Result<std::string> load_parking_table(const std::string& tables_folder, uint64_t image_base);

// Whether a point lies in the space's bay: within half the length along the heading, half the
// width across it and 2 m in height.
bool is_point_in_bay(const ParkingSpace& space, float x, float y, float z);

// The index of the space of the place whose bay holds the point and whose centre is nearest to
// it in the plane; the earlier of equally near spaces; none when no bay of the place holds it.
std::optional<size_t> find_space_at(const std::vector<ParkingSpace>& spaces, uint32_t place,
                                    float x, float y, float z);

// The four corners of a bay of the width (across the heading) and length (along it), turned by
// the heading in degrees about its centre: front left, front right, back right, back left as
// the local corners (+w/2, +l/2), (-w/2, +l/2), (-w/2, -l/2), (+w/2, -l/2) run. Lot marking
// paints this outline, and the placement checks keep pieces off it.
std::array<Vector3, 4> spot_outline(float width, float length, float heading_degrees,
                                    Vector3 centre);

// The distance of two points in the plane.
float planar_distance(float ax, float ay, float bx, float by);

}  // namespace marrowick
