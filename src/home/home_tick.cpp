// The home tick.
//
// Sections:
//   1. Entering a place and following the player's presence
//   2. The outdoor home, the waypoint's home and the interrupted fridge door
//   3. The copy confirmation's re-check and the save notices
//   4. The editor key and the gamepad gesture
//   5. The open session's step
//   6. The closed editor's slow step
//   7. home_tick
#include "home/home_tick.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "built/model_hides.hpp"
#include "catalogue/catalogue.hpp"
#include "doors/doors_table.hpp"
#include "home/bill/furniture_bill.hpp"
#include "home/home_editor.hpp"
#include "home/session/furniture_charges.hpp"
#include "home/world/piece_moves.hpp"
#include "home/world/world_upkeep.hpp"
#include "interiors/set_switches.hpp"
#include "inventory/item_ownership.hpp"
#include "language/translations.hpp"
#include "layouts/home_registry.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "listings/directory_selection.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/position_cells.hpp"
#include "notices/notices.hpp"
#include "owned/owned_keys.hpp"
#include "pause_menu/pause_menu_entry.hpp"
#include "pets/pets_table.hpp"
#include "settings/settings.hpp"
#include "wyndrel/gamepad.hpp"

namespace marrowick {
namespace {

constexpr Duration kSlowStep = std::chrono::milliseconds(850);
constexpr Duration kSessionRescan = std::chrono::seconds(2);
// Measured from the request's `created`: an opening still waiting for a pet after this long is
// given up with a message.
constexpr Duration kRequestLapse = std::chrono::seconds(5);
constexpr float kOutdoorReach = 60.0f;
constexpr float kWaypointReach = 15.0f;
constexpr float kFarCoordinate = 100000.0f;
// An interrupted fridge door is left as it is while the player stands nearer to it than this.
constexpr float kDoorAway = 2.5f;
constexpr uint64_t kFirstFridgeModel = 0x7e2b3f6f28c8fcf7;
constexpr uint64_t kSecondFridgeModel = 0xa70d57cbc99e2931;

// Virtual-key codes of the keys that keep the editor key from counting.
constexpr std::array<uint32_t, 5> kModifierKeys{0x11, 0x12, 0x10, 0x5B, 0x5C};

// No place gives an empty optional, which equals an empty `scanned_place`: "nowhere" and "nothing
// scanned" therefore compare as the same and cause no reset.
std::optional<ScannedPlace> scanned_of(const HomeVisit* place) {
    if (place == nullptr) return std::nullopt;
    return ScannedPlace{place->identity, place->key, place->interior, place->room_point};
}

std::optional<ScannedPlace> scanned_of(const std::optional<HomeVisit>& place) {
    return scanned_of(place ? &*place : nullptr);
}

// Both key and receipt time must match, so a layout saved under another receipt time of the same
// home is not taken for the present one. The pointer leads into `store.layouts` and holds only
// until that vector changes.
const HomeLayout* find_store_layout(const LayoutStore& store, PropertyKey key,
                                    uint64_t receipt_time) {
    auto found =
        std::find_if(store.layouts.begin(), store.layouts.end(), [&](const HomeLayout& home) {
            return home.key == key && home.receipt_time == receipt_time;
        });
    return found == store.layouts.end() ? nullptr : &*found;
}

// Forgets the place after a refusal: no visit, the world reset, the slow step due at once.
void forget_place(HomeState& state, Instant moment) {
    state.visit.reset();
    // The lot presence can outlive this call, because without a new lot the remembered one is
    // tested again and kept while the player is still near it.
    update_home_presence(state, std::nullopt, std::nullopt);
    state.next_slow_step = moment;
}

// A failed read of the owned keys counts as not owned.
bool is_key_owned_here(PropertyKey key) {
    auto owned = visible_owned_keys();
    return owned && owned->contains(key);
}

}  // namespace

// ---- 1. Entering a place and following the player's presence --------------------------------

void update_home_presence(HomeState& state, const std::optional<LotRecord>& lot,
                          const std::optional<HomeVisit>& presence) {
    // The scan record stands only for the place that the presence follows. Any difference, no
    // presence at all included, drops it, so that it never describes a place other than the one
    // followed.
    if (state.scanned_place && !(scanned_of(presence) == state.scanned_place)) {
        state.scanned_place.reset();
    }
    auto player = get_player_position();
    std::optional<LotRecord> record = lot;
    // With no lot given, the remembered lot is tried again, so the presence lasts until the player
    // leaves it or no longer owns it. It has to be copied here, before the flag is cleared below.
    if (!record && state.lot_presence.present) {
        record = LotRecord{state.lot_presence.key, state.lot_presence.room_point};
    }
    state.lot_presence.present = false;
    // An unknown player position ends the presence too, as all these tests must pass for it to be
    // set again.
    if (player && record && is_near_lot(record->key, *player) && is_key_owned_here(record->key)) {
        state.lot_presence = LotPresence{true, record->key, record->room_point};
    }
    const std::optional<Vector3> first = state.lot_presence.present
                                             ? std::optional<Vector3>(state.lot_presence.room_point)
                                             : std::nullopt;
    const std::optional<Vector3> second =
        presence ? std::optional<Vector3>(presence->room_point) : std::nullopt;
    reset_home_world(state.world, first, second);
}

// Makes `place` the current visit: clears what belonged to another place, picks the saved layout,
// gathers the pieces, replays the saved edits on them and records the visit last. For a new place
// the old visit is gone before the first step that can fail, so a failure leaves no visit. A
// failed re-entry of the same place keeps the visit it had.
Status enter_home(HomeState& state, const HomeVisit& place, bool scan_without_layout,
                  const std::optional<HomeVisit>& presence) {
    // The place that the player's presence follows, without a copy: a re-entry of the same
    // place copies nothing.
    const HomeVisit* presence_place =
        place.interior != 0 ? &place : (presence ? &*presence : nullptr);
    // A re-entry with the same scan record and the same visit skips the reset, so the world's
    // pieces stay. For a lot without presence both sides of the first comparison are empty, which
    // counts as equal.
    if (!(scanned_of(presence_place) == state.scanned_place) || !state.visit ||
        !is_same_place(*state.visit, place)) {
        std::optional<LotRecord> lot;
        if (place.lot) lot = LotRecord{place.key, place.room_point};
        update_home_presence(
            state, lot,
            presence_place != nullptr ? std::optional<HomeVisit>(*presence_place) : std::nullopt);
        state.visit.reset();
    }
    // The store is checked only after the reset above, so a player who has moved on does not keep
    // the former place's visit when there is no store.
    if (!state.store) {
        if (state.last_layout_error) {
            return fail(std::string(layout_error_text(*state.last_layout_error)));
        }
        return fail("layouts not loaded");
    }
    const uint64_t receipt_time = owner_receipt_key(place.identity);
    // The layout is copied out of the store. Edits change `state.layout` alone until
    // `store_session_layout` hands it back, and entering again without that replaces them with the
    // stored rows.
    if (const HomeLayout* saved = find_store_layout(*state.store, place.key, receipt_time)) {
        state.layout = *saved;
    } else {
        state.layout = HomeLayout{};
        // The empty layout carries the present receipt time, so that the first edit stored from it
        // is found again by `find_store_layout`.
        state.layout.receipt_time = receipt_time;
    }
    state.layout.key = place.key;

    if (place.lot) {
        if (Status collected = collect_outdoor_pieces(state.world, place.room_point, state.layout);
            !collected) {
            return collected;
        }
        if (Status replayed = replay_home_edits(state.world, state.game_image, 0, state.layout);
            !replayed) {
            return replayed;
        }
    } else if (place.interior != 0) {
        // The span views `state.layout.rows` without owning them, so the layout must not be
        // changed until the scan has returned.
        const std::optional<std::span<const LayoutRow>> rows =
            scan_without_layout ? std::nullopt
                                : std::optional<std::span<const LayoutRow>>(state.layout.rows);
        if (Status scanned = scan_home_pieces(state.world, state.game_image, place.interior,
                                              place.room_point, rows);
            !scanned) {
            return scanned;
        }
        // Of the place itself: a copy of it into an optional would allocate its name at each scan.
        state.scanned_place = scanned_of(&place);
        if (Status replayed =
                replay_home_edits(state.world, state.game_image, place.interior, state.layout);
            !replayed) {
            return replayed;
        }
    }
    state.visit = place;
    // Replaces the due time that the closed editor's step has just set: while a home is entered
    // again at its slow steps, they come about 2 s apart, not 850 ms.
    state.next_slow_step = now() + kSessionRescan;
    return {};
}

// ---- 2. The outdoor home, the waypoint's home and the interrupted fridge door ------------------

namespace {

// `home` points into the span handed to `find_outdoor_home`. The vectors that hold such pointers
// outlive the call to keep their storage, so they are cleared before they are filled and must not
// be read between calls.
struct OutdoorCandidate {
    const HomeLayout* home;
    Vector3 point;
    bool inside_outline;
    float distance;
};

// What the outdoor look keeps between slow steps on the script thread, cleared and refilled:
// a look near the same lots allocates nothing.
struct OutdoorLook {
    struct Row {
        const HomeLayout* home;
        bool is_home;   // a home's row of the table, whose own point stands for a lot without rooms
        Vector3 point;  // the row's point
    };
    std::vector<Row> rows;
    LotEntries lot;
    std::vector<OutdoorCandidate> candidates;
    // The visit of the last room matched, whose name keeps its storage.
    std::optional<HomeVisit> visit;
};

OutdoorLook& outdoor_look() {
    thread_local OutdoorLook look;
    return look;
}

// The owned visit at the candidate's room, its ownership from the kept read of the owned file,
// as the slow step asks at its due times while the player stays.
bool match_outdoor_room(const OutdoorCandidate& candidate, uint64_t image_base,
                        std::optional<HomeVisit>& visit) {
    auto interior = get_interior_at(candidate.point);
    // Interior 0 means that the point lies in no interior, so there is no room to match there.
    if (!interior || *interior == 0 || is_interior_recently_switched(*interior)) return false;
    if (Status found = find_owned_visit_into(visit, image_base, *interior); !found || !visit) {
        return false;
    }
    // The room point is compared exactly. A candidate made from a table row's own point thus
    // passes only when the owned visit has that very point as its room point.
    return visit->key == candidate.home->key &&
           owner_receipt_key(visit->identity) == candidate.home->receipt_time &&
           visit->room_point == candidate.point;
}

}  // namespace

// Works in three passes: the table's points for homes with saved rows, then the rooms in reach of
// the player, then the ownership check in order of preference. Distance and outline only choose
// and sort. `match_outdoor_room` decides, so when the nearest room is refused the next one is
// tried.
std::optional<HomeVisit> find_outdoor_home(std::span<const HomeLayout> homes, const Vector3& player,
                                           uint64_t image_base) {
    OutdoorLook& look = outdoor_look();
    look.rows.clear();
    {
        // The read guard lives only in this block. Points are copied out by value, so nothing
        // refers to the table once the lots are read and the rooms matched.
        PropertyRowsReadGuard table = read_property_table();
        for (const HomeLayout& home : homes) {
            // A layout without rows has no edits to show outdoors, so it is passed over before the
            // table is searched.
            if (home.rows.empty()) continue;
            // A `Place` row with the same key does not end the search, and a later row of another
            // source can still be found.
            auto found = std::find_if(table->begin(), table->end(), [&](const Property& row) {
                return row.key == home.key && row.source != PropertySource::Place;
            });
            if (found == table->end()) continue;
            look.rows.push_back(
                {&home, found->source == PropertySource::Home, {found->x, found->y, found->z}});
        }
    }
    look.candidates.clear();
    for (const OutdoorLook::Row& row : look.rows) {
        read_lot_entries(row.home->key, look.lot);
        const bool inside = point_in_lot_unchecked(look.lot, player);
        const auto consider = [&](const Vector3& point) {
            const float distance = distance3(player, point);
            // Either test is enough. A room 80 m away counts while the player stands inside the
            // lot's outline, and one 45 m away counts from outside it. A room 70 m away from
            // outside does not.
            if (distance <= kOutdoorReach || inside) {
                look.candidates.push_back({row.home, point, inside, distance});
            }
        };
        for (const Vector3& point : look.lot.rooms)
            consider(point);
        // A home whose lot lists no rooms is still considered, by its own point in the table.
        if (look.lot.rooms.empty() && row.is_home) consider(row.point);
    }
    // Inside the outline first, then the nearest, ties in the order found: sorted in place by
    // insertion (the candidates are few), which allocates nothing and stays within the list
    // whatever the distances compare as.
    const auto before = [](const OutdoorCandidate& a, const OutdoorCandidate& b) {
        // The outline outweighs distance: a room 50 m away on the player's own lot comes before
        // one 10 m away on a neighbouring lot.
        if (a.inside_outline != b.inside_outline) return a.inside_outline;
        return a.distance < b.distance;
    };
    std::vector<OutdoorCandidate>& candidates = look.candidates;
    for (size_t at = 1; at < candidates.size(); ++at) {
        for (size_t to = at; to > 0 && before(candidates[to], candidates[to - 1]); --to)
            std::swap(candidates[to], candidates[to - 1]);
    }
    for (const OutdoorCandidate& candidate : look.candidates) {
        // Hands back a copy, so the kept visit still owns its name's storage at the next call.
        if (match_outdoor_room(candidate, image_base, look.visit)) return look.visit;
    }
    return std::nullopt;
}

// Answers an error when a read fails, an empty optional when no waypoint is set or no single
// property matches, and the key otherwise.
Result<std::optional<PropertyKey>> find_owned_home_at_waypoint() {
    using Answer = std::optional<PropertyKey>;
    auto set = call_native_bool(kWaypointActiveNative, {});
    if (!set) return fail(set.error());
    if (!*set) return Answer();
    std::array<uint64_t, 2> cells{};
    if (Status read = call_native(kWaypointPositionNative, {}, cells); !read) {
        return fail(read.error());
    }
    const Vector3 waypoint = position_of(cells[0], cells[1]);
    const float x = waypoint.x;
    const float y = waypoint.y;
    auto owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    std::vector<Property> rows;
    {
        // Rows are copied so that the table's lock is released before the item queries below.
        PropertyRowsReadGuard table = read_property_table();
        for (const Property& row : *table) {
            // Homes are filtered by key here. Garages all pass, and whether one is held is asked
            // later by item, only for those near the waypoint.
            if (row.source == PropertySource::Home && owned->contains(row.key)) {
                rows.push_back(row);
            } else if (row.source == PropertySource::Garage) {
                rows.push_back(row);
            }
        }
    }
    std::optional<PropertyKey> match;
    size_t matches = 0;
    for (const Property& row : rows) {
        const auto near = [](float value) {
            return std::isfinite(value) && std::fabs(value) < kFarCoordinate;
        };
        // Must come before the distance test: a NaN coordinate gives a NaN distance, which is not
        // greater than the reach, so such a row would count as a match.
        if (!near(row.x) || !near(row.y) || !near(row.z)) continue;
        // Only x and y count, so height plays no part. A row offset by 9 and 12 lies exactly 15 m
        // away and still matches.
        if (std::hypot(row.x - x, row.y - y) > kWaypointReach) continue;
        if (row.source == PropertySource::Garage) {
            auto held = is_item_held(row.item);
            if (!held) return fail(held.error());
            if (!*held) continue;
        }
        match = row.key;
        ++matches;
    }
    // Two matches within reach are ambiguous and answer nothing, rather than whichever row came
    // last.
    return matches == 1 ? match : Answer();
}

// Moves the door's piece back to its saved target if the door is still there, is one of the two
// known models and belongs to a saved edit. A condition that is not met is a quiet success. Only a
// failed read or move is reported as an error.
Status reset_interrupted_door(HomeState& state, const HomeVisit& place, EntityHandle door) {
    auto present = is_entity_present(door);
    if (!present) return fail(present.error());
    if (!*present) return {};
    auto model = get_entity_model(door);
    if (!model) return fail(model.error());
    if (!is_same_model_hash(*model, kFirstFridgeModel) &&
        !is_same_model_hash(*model, kSecondFridgeModel)) {
        return {};
    }
    auto at = get_entity_position(door);
    if (!at) return fail(at.error());
    auto player = get_player_position();
    if (!player) return fail(player.error());
    // The visit must already be that of `place`, because the rows and live pieces used below come
    // from the state and not from the argument.
    if (distance3(*player, *at) < kDoorAway || !state.visit ||
        !is_same_place_identity(place, *state.visit) || !state.store ||
        state.store->status != LayoutSaveStatus::Saved) {
        return {};
    }
    const uint64_t fridge =
        is_same_model_hash(*model, kFirstFridgeModel) ? kFirstFridgeModel : kSecondFridgeModel;
    const std::optional<LayoutRow> row =
        find_unique_layout_row_at(state.layout.rows, place.room_point, fridge, *at);
    if (!row || !row->target) return {};
    const std::optional<LivePiece> live = find_live_piece(state.world, row->key);
    // The row was found by model and position, which does not yet prove that it stands for this
    // entity. Another piece of the same model could be at that spot, so the live piece must be the
    // door itself.
    if (!live || live->entity != door) return {};
    auto shown = is_piece_edit_confirmed(state.world, row->key, row->target);
    if (!shown) return fail(shown.error());
    if (!*shown) return {};
    auto moved = move_piece(state.world, state.game_image, {row->key, row->attribute}, row->target);
    if (!moved) return fail(moved.error());
    log_line("fridge: reset interrupted door");
    return {};
}

// ---- 3. The copy confirmation's re-check and the save notices ----------------------------------

namespace {

// After a copy was confirmed, whether the visit still stands so that its edits may be replayed;
// a refusal forgets the place.
bool may_replay_after_copy(HomeState& state, Instant moment) {
    const HomeVisit visit = *state.visit;
    auto interior = check_free_roam(state);
    if (!interior) {
        forget_place(state, moment);
        return false;
    }
    // The player is still in the same interior, or still outdoors, so what remains to be asked is
    // whether the home has been left.
    if (*interior == visit.interior) {
        if (!check_left_home(state, *interior)) {
            forget_place(state, moment);
            return false;
        }
        return true;
    }
    // The player walked out of the interior while the copy was pending. The replay may still go on
    // if no session is open and the player stays within 60 m of the room or inside the lot's
    // outline.
    if (*interior == 0 && visit.interior != 0 && !state.session) {
        auto player = get_player_position();
        bool near = player && (distance3(*player, visit.room_point) <= kOutdoorReach ||
                               point_in_lot_unchecked(lot_entries(visit.key), *player));
        if (near) {
            // Being near is not enough: the room point must still resolve to the visit's interior,
            // with no recent switch of it.
            auto there = get_interior_at(visit.room_point);
            near =
                there && *there == visit.interior && !is_interior_recently_switched(visit.interior);
        }
        if (near) {
            // Ownership is asked afresh, as the visit was recorded before the copy was confirmed.
            auto here = require_owned_property_here(state.game_image, visit.interior);
            near = here && is_same_place(*here, visit);
        }
        if (near) return true;
    }
    forget_place(state, moment);
    return false;
}

// Notices follow changes of status, not the status itself. Going from `Saved` to `Unsaved` posts
// the retry notice, and staying `Unsaved` on later ticks posts nothing. A `Saving` seen in between
// ends the spell, so another failure is told again.
void post_save_notices(HomeState& state, LayoutStore& store) {
    const LayoutSaveStatus status = store.status;
    if (status == LayoutSaveStatus::Unsaved) {
        // A file changed outside the game is never overwritten: saying "retrying" would promise
        // what cannot come.
        if (store.file_changed_elsewhere && !state.told_file_changed) {
            state.told_file_changed = true;
            post_notice_owned(
                NoticeKind::SaveFailed, state.layout.key, std::string(tr("Unsaved changes")),
                std::string(
                    tr("Your layout file was changed outside the game. It is kept as it is.")));
        } else if (state.last_save_status != LayoutSaveStatus::Unsaved &&
                   !store.file_changed_elsewhere) {
            post_notice_owned(NoticeKind::SaveFailed, state.layout.key,
                              std::string(tr("Unsaved changes")),
                              std::string(tr("Retrying automatically. Keep the game open.")));
        }
    } else {
        state.told_file_changed = false;
    }
    state.last_save_status = status;
    if (status == LayoutSaveStatus::Saved && state.saved_notice.name) {
        // The name is taken and cleared before posting, so one request yields one notice, at the
        // first tick that sees the store saved.
        std::string name = std::move(*state.saved_notice.name);
        state.saved_notice.name.reset();
        post_notice_owned(NoticeKind::Saved, state.saved_notice.key, std::move(name),
                          std::string(tr("Your changes are saved on this device.")));
    }
}

// Whether the save folder in use is still the store's; when not, the editor closes and the
// store is opened again there.
bool follow_save_folder(HomeState& state) {
    // Compared without a copy: the tick asks this at every frame.
    const std::optional<std::string_view> folder = find_save_folder_view();
    // The caller has checked that there is a store. An unknown folder is treated like a changed
    // one.
    if (folder && is_same_folder(*folder, state.store->save_folder)) return true;
    // The editor closes first, while the store and world it worked on are still in the state. Only
    // then are the world, the visit and the presences cleared and the new store opened.
    close_editor(state);
    reset_home_world(state.world, std::nullopt, std::nullopt);
    state.visit.reset();
    state.lot_presence.present = false;
    state.scanned_place.reset();
    open_home_state(state);
    return false;
}

// The opening asked for while a pet settled: made once no pet is unsettled, or given up.
void step_editor_request(HomeState& state, Instant moment) {
    // Copied, because the request is reset below while its fields are still needed.
    const EditorRequest request = *state.editor_request;
    bool lapsed =
        moment - request.created > kRequestLapse || (request.overlay && !host_game_active());
    if (!lapsed) {
        auto interior = check_free_roam(state);
        // The opening stands only for the circumstances it was asked in: the same interior, the
        // same ped, and a property with the same key and ownership. The first difference found
        // makes it lapse.
        lapsed = !interior || *interior != request.interior;
        if (!lapsed) {
            auto ped = get_player_ped();
            lapsed = !ped || *ped != request.ped;
        }
        if (!lapsed) {
            auto here = require_owned_property_here(state.game_image, request.interior);
            lapsed =
                !here || here->key != request.key || !(here->identity == request.place.identity);
        }
    }
    if (lapsed) {
        state.editor_request.reset();
        show_home_message(state, tr("Pet cleanup delayed. Try again when safe."));
        return;
    }
    // The request is kept and tested again at the next tick, until the pets have settled or it
    // lapses.
    if (has_unsettled_pet()) return;
    // Cleared before the opening, so a failed one is reported once and not tried again at each
    // tick.
    state.editor_request.reset();
    if (Status opened = open_editor(state, request.overlay); !opened) {
        show_home_message(state, opened.error());
    }
}

}  // namespace

// ---- 4. The editor key and the gamepad gesture -------------------------------------------------

namespace {

struct Triggers {
    bool key = false;
    bool gesture = false;
};

// Turns the held state of the key and the sticks into single events. The key fires on its way
// down, the gesture once its hold has lasted long enough, and neither fires again until it is let
// go.
Triggers read_triggers(HomeState& state, Instant moment, uint8_t editor_key, uint32_t flags) {
    Triggers fired;
    const bool down = is_key_down(editor_key);
    // The modifiers are asked only as the key goes down, the one moment they decide anything:
    // the other ticks ask the host after one key, not twelve.
    const bool pressed = down && !state.editor_key_was_down &&
                         std::none_of(kModifierKeys.begin(), kModifierKeys.end(),
                                      [](uint32_t key) { return is_key_down(key); });
    // Recorded even when a modifier blocked the press. Letting go of the modifier while the editor
    // key stays down therefore does not turn into a press.
    state.editor_key_was_down = down;

    bool held = false;
    // The flag's bit being set switches the gesture off, and `held` then stays false.
    if ((flags & feature::kControllerShortcut) == 0) {
        const std::optional<PadState> pad = read_gamepad();
        held = pad && (pad->buttons & (kPadLeftStick | kPadRightStick)) ==
                          (kPadLeftStick | kPadRightStick);
    }
    // Letting go of either stick ends the hold and clears the latch, which arms the gesture again.
    if (!held) {
        state.pad_hold_since.reset();
        state.pad_latched = false;
    }
    if (!pressed && !held) return fired;
    const bool active = host_game_active();
    if (held) {
        if (!state.pad_hold_since) state.pad_hold_since = moment;
        // While a directory choice is in effect or the game is not active, the hold is marked as
        // spent. It cannot fire later on, however long the sticks stay down, until they are
        // released.
        if (directory_selected_until() > program_millis() || !active) {
            state.pad_latched = true;
        } else if (moment - *state.pad_hold_since >= kPadGestureHold && !state.pad_latched) {
            // With sticks pressed at time t, this runs at the first tick at or after t plus
            // `kPadGestureHold`. The latch set next keeps later ticks of the same hold quiet.
            fired.gesture = true;
            state.pad_latched = true;
        }
    }
    // A press made while the game is not active is lost, not postponed, since the key has already
    // been recorded as down.
    fired.key = pressed && active;
    return fired;
}

// A press while paused chooses the directory, with the owned place at the waypoint shown first.
void choose_directory(bool only_gesture, uint32_t flags) {
    if (directory_selected_until() > program_millis()) return;
    // Called without a null test, which holds because a default function stays in place when
    // start-up gives none.
    if (!home_neighbours().is_directory_ready()) return;
    std::optional<PropertyKey> key;
    if ((flags & feature::kQuickWarp) == 0) {
        auto found = find_owned_home_at_waypoint();
        // A failed waypoint lookup is treated like no match: the directory is still chosen, only
        // without a home shown first.
        if (found) key = *found;
    }
    // The gesture alone counts only when the pause menu's tree is known. A key press goes through
    // without it.
    if (only_gesture && pause_menu_tree_cache() == nullptr) return;
    // Key 0 stands for no home. It is passed on as well, and before the selection, so that a key
    // left from an earlier choice does not apply.
    preselect_directory_key(key.value_or(0));
    select_directory();
}

// Answers false when the tick ends here (a failed pause read).
bool act_on_triggers(HomeState& state, const Triggers& fired, uint32_t flags) {
    if (!fired.key && !fired.gesture) return true;
    if (state.session) {
        // While the search field holds the keyboard, the trigger is used up without closing
        // anything. Otherwise the close is queued and taken by `step_session` later in the same
        // tick.
        if (!does_search_hold_keyboard(*state.session)) {
            state.actions.push_back(EditorAction{editor_action::kClose});
        }
        return true;
    }
    auto paused = call_native_bool(kPauseMenuNative, {});
    // Without knowing whether the game is paused, the trigger could mean either the directory or
    // the editor, so the tick ends here.
    if (!paused) return false;
    if (*paused) {
        choose_directory(fired.gesture && !fired.key, flags);
        return true;
    }
    // Just after a choice in the directory the press belongs to the directory.
    if (directory_selected_until() > program_millis()) return true;
    // Gives a store that could not be opened earlier another try at the moment the user asks for
    // the editor.
    if (!state.store) open_home_state(state);
    if (Status opened = open_editor(state, true); !opened) {
        post_notice_owned(NoticeKind::Home, 0, std::string(tr("Home editor")), opened.error());
        show_home_message(state, opened.error());
    }
    return true;
}

}  // namespace

// ---- 5. The open session's step -----------------------------------------------------------------

namespace {

std::string debug_float(float value) {
    std::string text = fmt::format("{}", value);
    // Whole numbers get a decimal part: 3 is formatted as "3" and becomes "3.0", while "2.5"
    // stays. The letters catch "1e+20", "inf" and "nan", which must not get one.
    if (text.find_first_of(".eni") == std::string::npos) text += ".0";
    return text;
}

std::string debug_distance(const std::optional<float>& metres) {
    return metres ? fmt::format("Some({})", debug_float(*metres)) : std::string("None");
}

// The doubled braces print as single ones. A gate of 3 m, no garage and a lock give "Access {
// gate: Some(3.0), garage: None, locked: true }".
std::string format_access(const Access& access) {
    return fmt::format("Access {{ gate: {}, garage: {}, locked: {} }}", debug_distance(access.gate),
                       debug_distance(access.garage), access.locked ? "true" : "false");
}

void end_session_with(HomeState& state, std::string_view text) {
    // The text is shown before closing, because it goes to the status line only while a session
    // exists.
    show_home_message(state, text);
    close_editor(state);
}

void store_session_layout(HomeState& state) {
    if (!state.store) return;
    // The charges are brought up to date before the layout is handed to the store, so that a save
    // of this layout does not run ahead of them.
    update_session_charges(*state.store, *state.session, state.layout);
    store_home_layout(*state.store, state.layout);
    state.session->changed = true;
    // The home registry and the doors are told only about homes. A changed layout of another
    // property source goes to the store alone.
    if (state.visit && state.visit->identity.source == PropertySource::Home) {
        put_home_registry_layout(state.layout);
        invalidate_doors();
    }
    logf("home: {:08x} changed, {} edits, access {}", state.layout.key, state.layout.rows.size(),
         format_access(state.layout.access));
}

// One tick of the open editor: check that the player is still at home, fetch the window's actions,
// rescan when due, apply the actions, then post the new view. `end_session_with` closes the
// editor, so each use of it returns at once and nothing below touches a session that has ended.
void step_session(HomeState& state, Instant moment) {
    auto interior = check_free_roam(state);
    if (!interior) return end_session_with(state, interior.error());
    if (Status stayed = check_left_home(state, *interior); !stayed) {
        return end_session_with(state, stayed.error());
    }
    // The aspect ratio used when there is no editor window to report its own.
    float aspect = 16.0f / 9.0f;
    if (state.editor_window) {
        auto poll = poll_editor_window(*state.editor_window, moment);
        if (!poll) return end_session_with(state, poll.error());
        // The window's actions go behind those already queued, such as a close from the editor key
        // earlier in this tick.
        state.actions.insert(state.actions.end(), poll->actions.begin(), poll->actions.end());
        aspect = poll->aspect;
    }
    // Not a copy: nothing below changes the visit before the placement step is done with it.
    const HomeVisit& visit = *state.visit;
    // The due time moves only when the rescan really runs. One that is held back by an edit under
    // way or a pending copy therefore happens at the first tick after that ends.
    if (moment >= state.next_slow_step && !is_edit_under_way(*state.session) &&
        !state.world.pending_creation && (visit.interior != 0 || visit.lot)) {
        state.next_slow_step = moment + kSessionRescan;
        Status rescanned = visit.lot
                               ? collect_outdoor_pieces(state.world, visit.room_point, state.layout)
                               : scan_home_pieces(state.world, state.game_image, visit.interior,
                                                  visit.room_point, std::nullopt);
        if (rescanned) {
            // A rescan gathers the pieces anew, so the saved edits are replayed on them before the
            // actions below work with the world.
            rescanned =
                replay_home_edits(state.world, state.game_image, visit.interior, state.layout);
        }
        if (!rescanned) return end_session_with(state, rescanned.error());
    }
    std::vector<EditorAction> actions = std::move(state.actions);
    // A moved-from vector is valid but its content is unspecified, so it is cleared to keep old
    // actions from running twice.
    state.actions.clear();
    auto outcome = placement_step(*state.session, visit, state.world, state.layout,
                                  std::move(actions), aspect);
    if (!outcome) {
        // A refused step removes the preview and shows the reason, but the session stays open and
        // its view is still posted below.
        clear_preview(*state.session, state.world, state.game_image);
        show_home_message(state, outcome.error());
    } else {
        switch (*outcome) {
            case SessionOutcome::Nothing:
                break;
            case SessionOutcome::Close:
                // Returns, where the other cases break, because no view is to be posted for a
                // closed editor.
                close_editor(state);
                return;
            case SessionOutcome::Sell:
                if (Status sold = sell_home(state); !sold) show_home_message(state, sold.error());
                break;
            // Both outcomes end in storing the layout. A restore first puts the original layout
            // back and makes the rescan due at once.
            case SessionOutcome::Restore:
            case SessionOutcome::Changed: {
                if (Status selected = check_home_selected(state); !selected) {
                    return end_session_with(state, selected.error());
                }
                if (*outcome == SessionOutcome::Restore) {
                    state.next_slow_step = moment;
                    const bool saving =
                        state.store && state.store->status == LayoutSaveStatus::Saving;
                    if (Status restored = restore_original_layout(
                            *state.session, state.game_image, state.world, state.layout, saving);
                        !restored) {
                        show_home_message(state, restored.error());
                        // Leaves the switch before the layout is stored, so a failed restore is
                        // not written to the store.
                        break;
                    }
                }
                store_session_layout(state);
                break;
            }
        }
    }
    // Tested again, as the outcome handled above may have ended the session or the visit.
    if (state.session && state.editor_window && state.visit) {
        update_session_view(state.session_view, *state.session, *state.visit, state.world,
                            state.layout,
                            state.store ? state.store->status : LayoutSaveStatus::Unsaved);
        post_editor_views(*state.editor_window, state.session_view);
    }
}

}  // namespace

// ---- 6. The closed editor's slow step -----------------------------------------------------------

namespace {

void step_closed_editor(HomeState& state, Instant moment) {
    // A payment waits for the layout's save that brings the editor's charges to the bill's file.
    if (furniture_bill_outstanding() != 0 && (!state.store || are_charges_saved(*state.store)) &&
        find_free_roam_interior(state)) {
        furniture_bill_tick(moment);
    }
    // Taken out of the state before anything else is decided, so that one hand-over is acted on at
    // most once.
    const std::optional<EntityHandle> door = state.interrupted_door;
    state.interrupted_door.reset();
    if (moment < state.next_slow_step || state.world.pending_creation) return;
    // Set before the tests that may end the step early, so a step that finds no store or no free
    // roam also waits 850 ms and is not repeated at each tick.
    state.next_slow_step = moment + kSlowStep;
    if (!state.store) return;
    const std::optional<uint32_t> interior = find_free_roam_interior(state);
    if (!interior) return;

    // Kept between slow steps, so that its name keeps its storage while the player stays.
    thread_local std::optional<HomeVisit> place;
    // `place` is kept from the last slow step, so it has to be emptied when the lookup fails. It
    // is also dropped when it has neither an interior nor a lot, since there would be nothing to
    // scan or collect.
    if (Status found = find_owned_visit_into(place, state.game_image, *interior);
        !found || (place && place->interior == 0 && !place->lot)) {
        place.reset();
    }
    if (place && std::find(state.noticed_keys.begin(), state.noticed_keys.end(), place->key) ==
                     state.noticed_keys.end()) {
        // Remembered before posting, so each key gets one notice until `open_home_state` clears
        // the list.
        state.noticed_keys.push_back(place->key);
        post_notice_owned(NoticeKind::Home, place->key, place->name, std::string());
    }
    std::optional<HomeVisit> candidate;
    // Homes are looked for from outside only when the player is in no interior.
    if (*interior == 0) {
        if (auto player = get_player_position()) {
            candidate = find_outdoor_home(state.store->layouts, *player, state.game_image);
        }
    }
    bool entered = false;
    if (place) {
        const HomeLayout* saved =
            find_store_layout(*state.store, place->key, owner_receipt_key(place->identity));
        // The place is entered only if a saved row belongs to this very room point. Rows of other
        // rooms of the same home do not count.
        const bool has_room_rows =
            saved != nullptr &&
            std::any_of(saved->rows.begin(), saved->rows.end(), [&](const LayoutRow& row) {
                return row.key.room_point == place->room_point;
            });
        if (has_room_rows) {
            entered = true;
            // The door comes before `enter_home`, because the reset compares it with the visit,
            // layout and live pieces as they were left by the previous entry.
            if (door) {
                if (Status reset = reset_interrupted_door(state, *place, *door); !reset) {
                    logf("fridge: interrupted door ({})", reset.error());
                }
            }
            // The outdoor candidate counts as presence only when it has an interior, which is what
            // a scan record can be compared with.
            const std::optional<HomeVisit> presence =
                candidate && candidate->interior != 0 ? candidate : std::nullopt;
            if (Status in = enter_home(state, *place, false, presence); !in) {
                show_home_message(state, in.error());
            }
        }
    }
    // Asked again, since the entry above may have started a copy. When both are entered the
    // candidate comes last, so its visit and layout are the ones left in the state.
    if (candidate && !state.world.pending_creation) {
        if (Status in = enter_home(state, *candidate, false, std::nullopt); !in) {
            show_home_message(state, in.error());
        }
    }
    // `entered` is set even when the entry failed, so a failure does not count as being nowhere
    // and does not clear the presence.
    if (!entered && !candidate) {
        // Read before the visit is reset. If nothing was set, the world was already cleared, and a
        // player far from any home does not have it reset at every slow step.
        const bool was_clear = !state.visit && !state.lot_presence.present && !state.scanned_place;
        state.visit.reset();
        if (!was_clear) update_home_presence(state, std::nullopt, std::nullopt);
    }
}

}  // namespace

// ---- 7. home_tick -------------------------------------------------------------------------------

namespace {

// The order carries meaning: copies are confirmed before the store is polled, the save folder is
// followed before an editor can open, and triggers are read before the session's step. Opening or
// closing the editor by key thus takes effect within the same tick.
void run_home_tick(HomeState& state) {
    // A sale under way holds the rest of the tick until its end is carried out.
    if (state.pending_sale) {
        (void)step_home_sale(state);
        return;
    }
    const Instant moment = tick_now();
    // Read before the confirmation, which may clear the pending copy. The replay below is for the
    // one tick in which it goes from pending to done.
    const bool copy_was_pending = state.world.pending_creation.has_value();
    if (Status confirmed = confirm_piece_copies(state.world); !confirmed) {
        show_home_message(state, confirmed.error());
    }
    if (!state.world.pending_creation && state.visit && copy_was_pending &&
        (!state.session || !is_edit_under_way(*state.session)) &&
        may_replay_after_copy(state, moment)) {
        const HomeVisit& visit = *state.visit;
        if (Status replayed =
                replay_home_edits(state.world, state.game_image, visit.interior, state.layout);
            !replayed) {
            show_home_message(state, replayed.error());
        } else if (visit.lot && !state.world.pending_creation && !state.session) {
            // An outdoor home has its slow step made due at once, so that it is collected again in
            // this tick, provided the rest of the tick is reached.
            state.next_slow_step = moment;
        }
    }

    if (state.store) {
        // Polled before the notices, so that they speak of the status as it is in this tick.
        poll_layout_store(*state.store, moment);
        post_save_notices(state, *state.store);
        // The store has just been opened anew in another folder and the visit is gone, so the rest
        // waits for the next tick.
        if (!follow_save_folder(state)) return;
    }

    if (state.editor_request) step_editor_request(state, moment);

    const auto [editor_key, flags] = read_key_and_flags();
    const Triggers fired = read_triggers(state, moment, editor_key, flags);
    if (!act_on_triggers(state, fired, flags)) return;

    // Tested after the triggers and the waiting request, either of which may have opened the
    // editor just now. Such a session gets its first step at once, and the closed editor's step is
    // skipped.
    if (state.session) {
        step_session(state, moment);
        return;
    }
    step_closed_editor(state, moment);
}

}  // namespace

void home_tick() {
    (void)with_home_state(run_home_tick);
}

}  // namespace marrowick
