// The landing: the player's ped is frozen and held at a target at the height of the floor it
// expects, the ground under the target is probed every 0.5 s until the game has loaded it, and
// after three matching probes in a row the player is put on it, released and watched for 3 s
// (a quick warp's player who has stood there and then walks off has arrived: the watch ends).
// When the ground does not appear within 20 s, or the player, the home or the game changes,
// the player is put back where they started, held 2.5 s and let go. Quick warp starts a landing
// at an owned entrance, the return home after a load at a saved floor. Whichever way it ends,
// the ped is released.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "listings/listing_checks.hpp"
#include "natives/entity_handle.hpp"
#include "property_rows/property.hpp"
#include "return_session/return_session.hpp"

namespace marrowick {

// What the landing looks for.
// Any ground at or near the target.
struct HighestGround {};
// The ground below a height.
struct GroundBelow {
    float height = 0;
};
// An owned home's or garage's entrance, with what quick warp found when it was asked: the
// ownership proof, the mission flag's address and the entrance's height.
struct OwnedEntrance {
    ListingOwnership ownership;
    uint64_t mission_flag = 0;
    PropertyKey key = 0;
    float z = 0;
};
// A saved position in an owned home (the return home): the whole sample, whose height is the
// floor's, and the game's interior there.
struct SavedFloor {
    LogoutSample sample;
    uint32_t interior = 0;
};
using LandingFloor = std::variant<HighestGround, GroundBelow, OwnedEntrance, SavedFloor>;

// The top and bottom of the floor's probe: 1000 down to -200 for the highest ground, else from
// 0.5 above the floor's height down to 3 below it.
struct ProbeSpan {
    float top = 0;
    float bottom = 0;
};
ProbeSpan landing_probe_span(const LandingFloor& floor);

// Under the landing mutex: freezes the player's ped and holds it at the target at the floor's
// height (the highest ground's: the player's height, at most 30); the description for the
// caller's log, or "a landing is under way" and the natives' failures.
Result<std::string> start_landing(float x, float y, const LandingFloor& floor);

// Step 11 of the tick: every 0.5 s while a landing is under way, under the landing mutex.
void landing_tick();

// The ground that the floor expects, probed at the target (the highest ground and the ground
// below a height also on rings of 2, 4 and 8 m around it): the point met (x, y and the
// ground's height), none when the expected ground is not there, or a failure text.
Result<std::optional<Vector3>> probe_landing_floor(float x, float y, const LandingFloor& floor,
                                                   EntityHandle ped);

enum class LandingPhase : uint8_t { None, Holding, Released, PutBack };

// The landing's phase, read under the landing mutex (the activity board answers whether it is
// not None without the lock).
LandingPhase read_landing_phase();

}  // namespace marrowick
