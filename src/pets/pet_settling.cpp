/*
 * Turns the owner's present position into a yard spot, testing stance and place before it probes
 * for the ground.
 */
#include "pets/pet_settling.hpp"

#include "gates/ped_gates.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ground_probe.hpp"
#include "natives/ped_wrappers.hpp"
#include "pets/pet_files.hpp"

namespace marrowick {
namespace {

constexpr float kProbeAbove = 0.5f;
constexpr float kProbeBelow = 2.5f;
constexpr const char* kNotInYard = "stand on foot in this home's yard";

}  // namespace

Result<Vector3> settle_pets_here(uint32_t key) {
    auto owner = get_player_ped();
    if (!owner) return fail(owner.error());
    auto at = get_entity_position(*owner);
    if (!at) return fail(at.error());
    auto standing = is_ped_standing_at(*owner, *at);
    if (!standing) return fail(standing.error());
    if (!*standing) return fail(kNotInYard);
    auto interior = get_entity_interior(*owner);
    if (!interior) return fail(interior.error());
    // The outline alone is not enough, since a point inside the house can lie within it too.
    if (*interior != 0 || !point_in_lot_unchecked(lot_entries(key), *at)) return fail(kNotInYard);
    // An owner at z 31.0 is probed from 31.5 down to 28.5; the ground height found, not the
    // owner's own, goes into the spot.
    auto ground = find_ground_below(*owner, at->x, at->y, at->z + kProbeAbove, at->z - kProbeBelow);
    if (!ground) return fail(ground.error());
    if (!*ground) return fail("no ground under the owner");
    return round_pet_spot({at->x, at->y, (*ground)->z});
}

}  // namespace marrowick
