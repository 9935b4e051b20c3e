// Which owned place the player is in or at: the property row that the player's interior and
// position match, with the room point that names the room (the lot's room point of the
// player's interior, the entrance, or, outdoors inside the lot outline, the entrance 1000 m
// lower), and the player's visit of an owned place built from it. The home tick, the editor,
// the fixtures, the lamps and the pets ask these; `is_current_home_ready` tells the pets and the
// partner whether a visit is of the home they mean.
// Threads: the script thread only (natives); `is_same_place_identity`, `is_same_place` and
// `is_current_home_ready` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "listings/listing_checks.hpp"
#include "owned/owned_keys.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// How far below the entrance the room point of a lot's outdoor pieces lies.
inline constexpr float kOutdoorRoomDepth = 1000.0f;

// A copy of the matched row of the property table and the room point of the match.
struct PropertyMatch {
    Property row;
    Vector3 room_point;
};

// The owned place the player is in (also called the home context): what names it in the files
// (its key and its ownership), the interior the player is in (0 outdoors), the room point and
// whether the player stood outdoors inside the lot outline.
struct HomeVisit {
    std::string name;
    ListingOwnership identity;
    uint64_t image_base = 0;  // the game image that the caller passed
    PropertyKey key = 0;
    uint32_t interior = 0;
    Vector3 room_point;
    bool lot = false;
    bool operator==(const HomeVisit&) const = default;
};

// The owned place at the player, given the player's interior (0 outdoors): none, the one match,
// or, when several rows match, "More than one property matches this location" in the player's
// language (a row whose lot outline holds the player wins over those whose outline does not).
// A native's, the owned file's or a garage check's failure is the answer.
Result<std::optional<PropertyMatch>> find_property_at(uint32_t interior);

struct OwnedPlace {
    PropertyKey key = 0;
    ListingOwnership identity;
    bool operator==(const OwnedPlace&) const = default;
};

// The place at the player with its ownership from the kept read of the owned file
// (`check_listing_owned_kept`: the lamps and the fixtures ask at their due times); none when no
// place matches.
Result<std::optional<OwnedPlace>> find_owned_property_here(uint32_t interior);

// The visit of the owned place at the player, its ownership read afresh; none when no place
// matches. The image base is only kept in the answer.
Result<std::optional<HomeVisit>> find_owned_visit_here(uint64_t image_base, uint32_t interior);

// The same into the caller's visit, its ownership from the kept read of the owned file, reset
// when no place matches or on a failure: a visit that matches again is assigned over the one
// there, whose name keeps its storage (the home tick's slow step asks about once a second).
Status find_owned_visit_into(std::optional<HomeVisit>& visit, uint64_t image_base,
                             uint32_t interior);

// The visit of the owned place at the player; without one, "Stand inside an owned property or
// near your home entrance" in the player's language. The image base is only kept in the answer.
Result<HomeVisit> require_owned_property_here(uint64_t image_base, uint32_t interior);

// The same with the ownership from the kept read of the owned file, for the checks that the
// script thread's ticks make again and again (the residents' saved interior).
Result<HomeVisit> require_owned_property_kept(uint64_t image_base, uint32_t interior);

// A home by the owned keys, a garage by its receipt item, a place of the catalogue never.
Result<bool> is_property_owned(const OwnedKeys& owned_keys, const Property& row);

// The same key and the same ownership.
bool is_same_place_identity(const HomeVisit& a, const HomeVisit& b);

// The same key, ownership, interior and room point (compared exactly).
bool is_same_place(const HomeVisit& a, const HomeVisit& b);

// A home of the pets or the partner: its key, the receipt of its ownership and the interior.
struct CurrentHomeQuery {
    PropertyKey key = 0;
    uint64_t receipt_time = 0;
    uint32_t price = 0;
    uint32_t interior = 0;
};

// Whether the visit is of that home's interior under that ownership (a home's proof with the
// same purchase time and price).
bool is_current_home_ready(const CurrentHomeQuery& query, const HomeVisit& visit);

}  // namespace marrowick
