// The directory's waypoint: the map's waypoint set at a listing's entrance, and checked with
// the game.
// Threads: the script thread only (natives).
#pragma once

#include "lib/result.hpp"
#include "listings/directory_records.hpp"

namespace marrowick {

// Sets the waypoint at the listing's entrance and asks the game where it is: "waypoint
// inactive" when the game has none, "waypoint not acknowledged" when it lies more than 2 m
// (horizontally) from the entrance, a native's failure text.
Status set_listing_waypoint(const DirectoryListing& listing);

}  // namespace marrowick
