// The visiting partner: while the player plays one protagonist, the other is a ped of the game's
// story script. When the player chose a home for the partner's visits and both stand still and
// idle in one room of that home's interior, the partner is sent once per stay to a free guest
// chair of the home near them (one walking request to the game), and the chair is released
// when neither of them is at it any longer. Log lines begin with "partner: ".
// Threads: `init_partner` the start thread; `partner_tick` the script thread only (natives);
// both take the partner state's mutex for their whole run.
#pragma once

#include <cstdint>
#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// The model of the guest chairs that the owner placed, and the task the partner sits with.
inline constexpr uint64_t kGuestChairModel = 0x4c6de926ef25f81e;
inline constexpr uint32_t kChairTask = 0x3168e410;

// The two protagonists standing together: their peds, the played character, their shared
// room and their positions.
struct PartnerPair {
    EntityHandle player;
    EntityHandle partner;
    uint64_t character = 0;
    uint32_t room = 0;
    Vector3 partner_at;
    Vector3 player_at;
};

// A chair that the partner can walk to: its piece, its seat point (0.47 m above the piece) and
// the direction it faces, in radians from 0 to 2 pi.
struct GuestChair {
    EntityHandle entity;
    Vector3 seat;
    float facing = 0;
};

// Finds the game's mission flag and readies the state; without the flag the partner never
// visits in this run and nothing is logged.
void init_partner(uint64_t image_base);

// Twice a second, from the dispatcher.
void partner_tick();

// The two protagonists idle together in the player's interior; none when a check refuses, a
// failed native call's text as the failure.
Result<std::optional<PartnerPair>> find_partner_pair(EntityHandle player, uint32_t interior);

// Whether the ped sits on the chair (runs the chair task) or stands at its seat point.
Result<bool> is_ped_at_chair(EntityHandle ped, const Vector3& seat);

// Back to the state before `init_partner` (tests).
void reset_partner_state();

}  // namespace marrowick
