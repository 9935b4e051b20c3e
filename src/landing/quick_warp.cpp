/*
 * Turns a picked home or garage into a request that remembers the player, the ownership and the
 * whole property row, and later starts a landing from it. The same check runs when the request is
 * made and again just before the landing, so a change in between refuses the warp. Starting is
 * meant to be offered repeatedly: a failure carries the refusal text, while `NotYet` leaves the
 * request as it was with its age still counting. Refusals are English texts inside the code, and
 * the last function maps them to the player's language.
 */
#include "landing/quick_warp.hpp"

#include <cmath>

#include "catalogue/catalogue.hpp"
#include "gates/ped_gates.hpp"
#include "gates/player_gates.hpp"
#include "landing/landing.hpp"
#include "language/translations.hpp"
#include "lib/activity_board.hpp"
#include "lib/log.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// The limit is inclusive: a request made at 10 s can still start at 16 s and is refused at 16.1 s.
constexpr Duration kRequestLife = seconds_f(6.0);
constexpr float kFarthest = 100000.0f;

constexpr const char* kChanged = "The player or home changed.";

// NaN and the infinities fail, and so does exactly 100000 in either direction; -99999 passes.
bool is_world_coordinate(float value) {
    return std::isfinite(value) && std::fabs(value) < kFarthest;
}

bool is_row_current(const Property& row) {
    // The guard lives until the return, so the table is held for this one comparison and no
    // longer.
    const PropertyRowsReadGuard table = read_property_table();
    return is_property_current(row, *table);
}

}  // namespace

Result<QuickWarpRequest> make_quick_warp_request(const DirectoryListing& listing,
                                                 EntityHandle player, Instant now) {
    const Property row = listing_property(listing);
    auto ownership = check_listing_owned(row);
    if (!ownership) return fail(ownership.error());
    // The braces fill the members by position, so this order must follow the struct's declaration.
    QuickWarpRequest request{row.name,   static_cast<uint32_t>(row.source),
                             row.key,    row.x,
                             row.y,      row.z,
                             *ownership, player,
                             now,        row};
    // The check takes a finished request, so it runs on the new one. It also compares `player`
    // with the current ped, so an outdated handle is refused here.
    if (Status checked = check_quick_warp_home(request); !checked) return fail(checked.error());
    auto usable = is_ped_usable(player);
    if (!usable) return fail(usable.error());
    if (!*usable) return fail("Stand on foot in free roam to warp.");
    return request;
}

Status check_quick_warp_home(const QuickWarpRequest& request) {
    if (Status profile = check_settings_profile(); !profile) return profile;
    if (!is_feature_on(feature::kQuickWarp)) return fail("Quick warp is off in Settings.");
    // A bad kind, key or coordinate gets the same refusal as a changed row. The property table is
    // read only when the plain values pass.
    if (request.kind > 1 || request.key == 0 || !is_world_coordinate(request.x) ||
        !is_world_coordinate(request.y) || !is_world_coordinate(request.z) ||
        !is_row_current(request.row)) {
        return fail(kChanged);
    }
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    if (*ped != request.player) return fail(kChanged);
    // Ownership is asked afresh and must equal the stored answer; still being owned, but in
    // another way, is refused too.
    auto ownership = check_listing_owned(request.row);
    if (!ownership) return fail(ownership.error());
    if (*ownership != request.ownership) return fail(kChanged);
    if (auto busy = busy_reason(kQuickWarpBusy)) return fail(std::string(busy->text));
    return {};
}

Result<WarpProgress> start_quick_warp_home(const QuickWarpRequest& request, Instant now,
                                           uint64_t mission_flag, bool paused, bool ready) {
    if (!ready || now - request.made > kRequestLife) {
        return fail("Warp cancelled. Try again in free roam.");
    }
    if (BlockReason busy = player_busy_reason(mission_flag)) return fail(*busy);
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    if (*ped != request.player) return fail("The player changed.");
    // Every path in this branch returns, so nothing below runs while paused: a usable pause menu
    // waits, and any other pause ends the warp.
    if (paused) {
        auto usable = is_pause_menu_usable(mission_flag);
        if (!usable) return fail(usable.error());
        if (*usable) return WarpProgress::NotYet;
        return fail("Play interrupted.");
    }
    if (BlockReason blocked = player_blocked_reason(mission_flag)) return fail(*blocked);
    auto can_act = can_player_act();
    if (!can_act) return fail(can_act.error());
    // Waiting does not renew `made`, so repeated `NotYet` answers end in the age refusal above.
    if (!*can_act) return WarpProgress::NotYet;
    auto going_on = is_play_going_on();
    if (!going_on) return fail(going_on.error());
    if (!*going_on) return WarpProgress::NotYet;
    // Placed after all the waiting answers, so the full check is made on the very tick that starts
    // the landing.
    if (Status checked = check_quick_warp_home(request); !checked) return fail(checked.error());
    // This is where the player stands now, not the entrance.
    auto at = get_entity_position(*ped);
    if (!at) return fail(at.error());
    auto standing = is_ped_standing_at(*ped, *at);
    if (!standing) return fail(standing.error());
    if (!*standing) return fail("Stand on solid ground to warp.");
    auto landing =
        start_landing(request.x, request.y,
                      OwnedEntrance{request.ownership, mission_flag, request.key, request.z});
    if (!landing) return fail(landing.error());
    logf("quick warp: {:08x} {}", request.key, *landing);
    return WarpProgress::Started;
}

// Matching is by exact text: a refusal reworded where it is made but not here falls through to the
// last line and is shown untranslated.
std::string translate_warp_refusal(std::string_view refusal) {
    if (refusal == "Play interrupted.") return std::string(tr("Play interrupted."));
    if (refusal == "The player changed.") return std::string(tr("The player changed."));
    if (refusal == "The player or home changed.")
        return std::string(tr("The player or home changed."));
    if (refusal == "Stand on solid ground to warp.")
        return std::string(tr("Stand on solid ground to warp."));
    if (refusal == "Finish the current activity first.")
        return std::string(tr("Finish the current activity first."));
    if (refusal == "Stand on foot in free roam to warp.")
        return std::string(tr("Stand on foot in free roam to warp."));
    if (refusal == "Warp cancelled. Try again in free roam.")
        return std::string(tr("Warp cancelled. Try again in free roam."));
    if (refusal == "Quick warp is off in Settings.")
        return std::string(tr("Quick warp is off in Settings."));
    return std::string(refusal);
}

}  // namespace marrowick
