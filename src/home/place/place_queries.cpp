/*
 * Walks the property table on each ask, tests its homes and garages against the player's interior
 * and position, and answers only when a single candidate is left. `match_row` decides for one row
 * and picks the room point, `match_property_into` gathers and narrows the candidates, and the
 * finders then read the ownership of the match, kept or afresh. The finders that read ownership
 * share one match per thread, which the next ask overwrites, so their answers are copies of it.
 */
#include "home/place/place_queries.hpp"

#include <algorithm>

#include "catalogue/catalogue.hpp"
#include "inventory/item_ownership.hpp"
#include "language/translations.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "owned/owned_keys.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// `row` points into the property table, so it holds only while the read guard of the ask that
// filled it lives.
struct Candidate {
    const Property* row;
    Vector3 room_point;
    bool inside_outline;
};

Vector3 entrance_of(const Property& row) {
    return {row.x, row.y, row.z};
}

// Both makes the outdoor room point and recognises it again in `visit_into` by exact comparison,
// so the two must go on using this one computation. An entrance at z 30 gives z -970.
Vector3 below(const Vector3& point) {
    return {point.x, point.y, point.z - kOutdoorRoomDepth};
}

// The room point at which one row matches the player, none when it does not.
Result<std::optional<Vector3>> match_row(const Property& row, const OwnedKeys& owned,
                                         const LotEntries& lot, uint32_t interior,
                                         const Vector3& player, float entrance_distance) {
    using Answer = std::optional<Vector3>;
    const Vector3 entrance = entrance_of(row);
    const bool garage = row.source == PropertySource::Garage;
    // A lot with room points is settled by them alone when the player is indoors: no room in the
    // player's interior means no match, however near the entrance is.
    if (interior != 0 && !lot.rooms.empty()) {
        for (const Vector3& room : lot.rooms) {
            auto there = get_interior_at(room);
            if (!there) return fail(there.error());
            if (*there != interior) continue;
            if (!garage) return Answer(room);
            // Asked only once the interior fits, so garages elsewhere cost no item check. Homes
            // were already filtered by the owned keys in `match_property_into`.
            auto held = is_property_owned(owned, row);
            if (!held) return fail(held.error());
            return *held ? Answer(room) : Answer();
        }
        return Answer();
    }
    // Outdoors, or without room points, a garage never matches.
    if (garage) return Answer();
    if (interior != 0) {
        auto there = get_interior_at(entrance);
        if (!there) return fail(there.error());
        if (*there == interior || point_in_lot_unchecked(lot, player)) return Answer(entrance);
        return Answer();
    }
    // Tested before the entrance distance, so a player who is inside the outline and also close to
    // the door gets the lowered point, not the entrance.
    if (point_in_lot(lot, player, 0)) return Answer(below(entrance));
    if (distance3(player, entrance) <= entrance_distance || point_in_lot_unchecked(lot, player)) {
        return Answer(entrance);
    }
    return Answer();
}

// `find_property_at` into the match: a row that matches again is assigned over the one there,
// whose name keeps its storage, so that the lamps and the home tick's slow step, which ask about
// once a second, cost no allocation while the player stays. Whether a place matched; the match
// is left as it was when none did.
Result<bool> match_property_into(uint32_t interior, PropertyMatch& match) {
    auto player = get_player_position();
    if (!player) return fail(player.error());
    const float entrance_distance = static_cast<float>(read_settings()->entrance_distance);

    PropertyRowsReadGuard table = read_property_table();
    auto owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    // The lists keep their storage between asks as well.
    thread_local std::vector<Candidate> candidates;
    thread_local LotEntries lot;
    // Drops the last ask's entries, whose row pointers outlived their read guard.
    candidates.clear();
    for (const Property& row : *table) {
        if (row.source == PropertySource::Place) continue;
        // Homes that are not owned leave here, so they can't make the location ambiguous.
        if (row.source == PropertySource::Home && !owned->contains(row.key)) continue;
        read_lot_entries(row.key, lot);
        auto room = match_row(row, *owned, lot, interior, *player, entrance_distance);
        // One row's failure ends the whole search, even if an earlier row matched.
        if (!room) return fail(room.error());
        if (!*room) continue;
        candidates.push_back({&row, **room, point_in_lot_unchecked(lot, *player)});
    }
    // Narrows only when some outline holds the player, as otherwise the erase would empty the
    // list. Two neighbours matched by entrance distance, one of them with the player in its
    // outline, leave one candidate; two overlapping outlines leave two, which fails below.
    if (std::any_of(candidates.begin(), candidates.end(),
                    [](const Candidate& each) { return each.inside_outline; })) {
        std::erase_if(candidates, [](const Candidate& each) { return !each.inside_outline; });
    }
    if (candidates.empty()) return false;
    if (candidates.size() > 1) {
        return fail(std::string(tr("More than one property matches this location")));
    }
    // Copied while `table` still holds the read lock, since the row pointer is no use after it.
    match.row = *candidates.front().row;
    match.room_point = candidates.front().room_point;
    return true;
}

// The match of the calling thread's last ask, kept for the storage of its row's name.
PropertyMatch& kept_match() {
    thread_local PropertyMatch match;
    return match;
}

}  // namespace

Result<std::optional<PropertyMatch>> find_property_at(uint32_t interior) {
    using Answer = std::optional<PropertyMatch>;
    // A local match, because its row is moved out to the caller; moving from the kept one would
    // give away the name's storage.
    PropertyMatch match;
    auto matched = match_property_into(interior, match);
    if (!matched) return fail(matched.error());
    if (!*matched) return Answer();
    return Answer(std::move(match));
}

Result<std::optional<OwnedPlace>> find_owned_property_here(uint32_t interior) {
    using Answer = std::optional<OwnedPlace>;
    PropertyMatch& match = kept_match();
    auto matched = match_property_into(interior, match);
    if (!matched) return fail(matched.error());
    if (!*matched) return Answer();
    auto identity = check_listing_owned_kept(match.row);
    if (!identity) return fail(identity.error());
    return Answer(OwnedPlace{match.row.key, *identity});
}

namespace {

// The visit into the caller's, its ownership checked by the given check.
Status visit_into(std::optional<HomeVisit>& visit, uint64_t image_base, uint32_t interior,
                  Result<ListingOwnership> (*check_owned)(const Property&)) {
    PropertyMatch& match = kept_match();
    auto matched = match_property_into(interior, match);
    // No match and a failure both clear the caller's visit, so a place the player has left never
    // lingers in it.
    if (!matched || !*matched) {
        visit.reset();
        if (!matched) return fail(matched.error());
        return {};
    }
    auto identity = check_owned(match.row);
    if (!identity) {
        visit.reset();
        return fail(identity.error());
    }
    if (!visit) visit.emplace();
    // Every field of the visit is assigned, so nothing of an earlier place survives in a reused
    // one.
    visit->name = match.row.name;
    visit->identity = *identity;
    visit->image_base = image_base;
    visit->key = match.row.key;
    visit->interior = interior;
    visit->room_point = match.room_point;
    visit->lot = interior == 0 && match.room_point == below(entrance_of(match.row));
    return {};
}

}  // namespace

Status find_owned_visit_into(std::optional<HomeVisit>& visit, uint64_t image_base,
                             uint32_t interior) {
    return visit_into(visit, image_base, interior, check_listing_owned_kept);
}

Result<std::optional<HomeVisit>> find_owned_visit_here(uint64_t image_base, uint32_t interior) {
    std::optional<HomeVisit> visit;
    if (Status found = visit_into(visit, image_base, interior, check_listing_owned); !found) {
        return fail(found.error());
    }
    return visit;
}

namespace {

// Turns an empty answer into a failure that the player can read, and passes an earlier failure on
// unchanged.
Result<HomeVisit> require_visit(Result<std::optional<HomeVisit>> visit) {
    if (!visit) return fail(visit.error());
    if (!*visit) {
        return fail(std::string(tr("Stand inside an owned property or near your home entrance")));
    }
    return std::move(**visit);
}

}  // namespace

Result<HomeVisit> require_owned_property_here(uint64_t image_base, uint32_t interior) {
    return require_visit(find_owned_visit_here(image_base, interior));
}

Result<HomeVisit> require_owned_property_kept(uint64_t image_base, uint32_t interior) {
    std::optional<HomeVisit> visit;
    if (Status found = visit_into(visit, image_base, interior, check_listing_owned_kept); !found) {
        return fail(found.error());
    }
    return require_visit(std::move(visit));
}

Result<bool> is_property_owned(const OwnedKeys& owned_keys, const Property& row) {
    switch (row.source) {
        case PropertySource::Home:
            return owned_keys.contains(row.key);
        case PropertySource::Garage:
            return is_item_held(row.item);
        case PropertySource::Place:
            break;
    }
    return false;
}

bool is_same_place_identity(const HomeVisit& a, const HomeVisit& b) {
    return a.key == b.key && a.identity == b.identity;
}

// Standing in the outline and standing at the door of one home are different places here: both
// have interior 0, but their room points lie 1000 m apart in z.
bool is_same_place(const HomeVisit& a, const HomeVisit& b) {
    return is_same_place_identity(a, b) && a.interior == b.interior && a.room_point == b.room_point;
}

// The room point is not compared, so outdoors a visit in the outline and one at the entrance both
// pass. The source is tested first, so a garage's visit never passes.
bool is_current_home_ready(const CurrentHomeQuery& query, const HomeVisit& visit) {
    return visit.identity.source == PropertySource::Home && visit.key == query.key &&
           visit.interior == query.interior && visit.identity.second == query.price &&
           visit.identity.first == query.receipt_time;
}

}  // namespace marrowick
