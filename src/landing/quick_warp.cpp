#include "landing/quick_warp.hpp"

namespace marrowick {

Result<QuickWarpRequest> make_quick_warp_request(const DirectoryListing&, EntityHandle, Instant) {
    return fail("quick warp is not available yet");
}

Result<WarpProgress> start_quick_warp_home(const QuickWarpRequest&, Instant, uint64_t, bool, bool) {
    return fail("quick warp is not available yet");
}

std::string translate_warp_refusal(std::string_view refusal) {
    return std::string(refusal);
}

Status set_listing_waypoint(const DirectoryListing&) {
    return fail("waypoints are not available yet");
}

}  // namespace marrowick
