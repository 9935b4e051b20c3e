// The home tick, step 21 of every tick: it follows the player into and out of the owned places,
// scans their pieces and replays their saved edits, opens the editor on the editor key or the
// gamepad's stick-click gesture (or, while the game is paused, chooses the directory), steps the
// open session, confirms the copies of moved pieces, posts the save notices and drives the
// furniture bill. The steps that look at a place run at most every 0.85 s while the editor is
// closed and every 2 s while it is open.
// Threads: the script thread only (natives), with the home state's lock held (`home_tick` takes
// it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "home/home_state.hpp"
#include "lib/result.hpp"

namespace marrowick {

// How long a stick-click gesture is held before it fires.
inline constexpr Duration kPadGestureHold = std::chrono::milliseconds(650);

// Makes the owned place the visit: the world follows it (a lot's outdoor pieces, or its
// interior's pieces scanned, with the layout's models only unless `scan_without_layout`), and
// the saved edits are replayed. Without a store, the store's error in the player's language (or
// "layouts not loaded"); the first failure leaves no visit.
Status enter_home(HomeState& state, const HomeVisit& place, bool scan_without_layout,
                  const std::optional<HomeVisit>& presence);

// Keeps the scanned place only while it is the presence place, follows the player on or near an
// owned home's lot (the lot of the record given, else of the presence held), and resets the
// world to what belongs to those two places.
struct LotRecord {
    PropertyKey key = 0;
    Vector3 room_point;
};
void update_home_presence(HomeState& state, const std::optional<LotRecord>& lot,
                          const std::optional<HomeVisit>& presence);

// The interior home whose room point the player outdoors is near (within 60 m, or inside its lot
// outline), among the store's homes with saved edits, when the game names that interior the
// home's under the layout's ownership.
std::optional<HomeVisit> find_outdoor_home(std::span<const HomeLayout> homes, const Vector3& player,
                                           uint64_t image_base);

// The one owned home or garage within 15 m of the map's waypoint; none without a waypoint, with
// none or with several.
Result<std::optional<PropertyKey>> find_owned_home_at_waypoint();

// Puts the fridge's interrupted door back at its saved pose once the player is away from it.
Status reset_interrupted_door(HomeState& state, const HomeVisit& place, EntityHandle door);

}  // namespace marrowick
