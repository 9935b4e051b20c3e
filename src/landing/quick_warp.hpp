// Quick warp home: the directory makes a `QuickWarpRequest` when the player picks Quick warp on
// one of their own homes or garages, keeps it while it leaves the pause menu, and offers it to
// `start_quick_warp_home` on each of its ticks until it starts or is refused; starting it puts
// the player at the entrance and starts the landing. Beside it, the directory's waypoint.
//
// The landing itself comes with the landing tick; until then a request is never made and the
// waypoint is not set, each with its own refusal.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/packs/property.hpp"
#include "directory/model/directory_records.hpp"
#include "directory/model/listing_checks.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct QuickWarpRequest {
    std::string name;
    uint32_t kind = 0;  // 0 a home, 1 a garage
    PropertyKey key = 0;
    float x = 0;  // the entrance, where the player is to stand
    float y = 0;
    float z = 0;
    // What `check_listing_owned` answered when the request was made.
    ListingOwnership ownership;
    EntityHandle player;
    Instant made{};
    friend bool operator==(const QuickWarpRequest&, const QuickWarpRequest&) = default;
};

enum class WarpProgress : uint8_t {
    Started,  // the player is at the entrance and the landing runs
    NotYet,   // offer it again on a later tick
};

// The request for the listing and the player's ped, or the refusal.
Result<QuickWarpRequest> make_quick_warp_request(const DirectoryListing& listing,
                                                 EntityHandle player, Instant now);

// Starts the warp when the caller is ready and the game lets it; the failure is the refusal.
Result<WarpProgress> start_quick_warp_home(const QuickWarpRequest& request, Instant now,
                                           uint64_t mission_flag, bool paused, bool ready);

// The text the player sees for a refusal.
std::string translate_warp_refusal(std::string_view refusal);

// A waypoint at the listing's entrance, checked with the game.
Status set_listing_waypoint(const DirectoryListing& listing);

}  // namespace marrowick
