// Quick warp home: the directory makes a `QuickWarpRequest` when the player picks Quick warp on
// one of their own homes or garages, keeps it while it leaves the pause menu, and offers it to
// `start_quick_warp_home` on each of its ticks until it starts or is refused; starting it puts
// the player at the entrance through a landing (landing/landing.hpp). A refusal is a text that
// the player sees through `translate_warp_refusal`.
// Threads: the script thread only (natives); `translate_warp_refusal` any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "listings/directory_records.hpp"
#include "listings/listing_checks.hpp"
#include "natives/entity_handle.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// A warp that the directory asked for and that has not started yet.
struct QuickWarpRequest {
    std::string name;
    uint32_t kind = 0;  // 0 a home, 1 a garage: the row's source
    PropertyKey key = 0;
    float x = 0;  // the entrance, where the player is to stand
    float y = 0;
    float z = 0;
    // What `check_listing_owned` answered when the request was made.
    ListingOwnership ownership;
    // The player's ped at that moment.
    EntityHandle player;
    Instant made{};
    // The listing's whole property row, which the property table must still hold unchanged
    // when the warp starts.
    Property row;
    friend bool operator==(const QuickWarpRequest&, const QuickWarpRequest&) = default;
};

enum class WarpProgress : uint8_t {
    Started,  // the player is at the entrance and the landing runs
    NotYet,   // offer it again on a later tick
};

// The request for a listing and the player's ped, or the refusal.
Result<QuickWarpRequest> make_quick_warp_request(const DirectoryListing& listing,
                                                 EntityHandle player, Instant now);

// The checks that the request still holds: the profile, Quick warp on in the settings, the
// listing, the player and the ownership unchanged, nothing else under way; the refusal text.
Status check_quick_warp_home(const QuickWarpRequest& request);

// Starts the warp when the caller is ready, the request is at most 6 s old and the game lets
// it; not yet while the game is paused in a usable pause menu or the player cannot act yet;
// the failure is the refusal. `mission_flag` is the address of the game's mission-active flag.
Result<WarpProgress> start_quick_warp_home(const QuickWarpRequest& request, Instant now,
                                           uint64_t mission_flag, bool paused, bool ready);

// The text the player sees for a refusal: the warp's own refusals translated, any other text
// (a gate's reason, a native's failure) as it is.
std::string translate_warp_refusal(std::string_view refusal);

}  // namespace marrowick
