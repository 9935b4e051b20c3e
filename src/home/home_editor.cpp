// Sections: free roam and the checks of the home; opening and closing the editor; the sale and
// its end once the writer has changed the owned file.
#include "home/home_editor.hpp"

#include <algorithm>
#include <variant>

#include "catalogue/catalogue.hpp"
#include "gates/ped_gates.hpp"
#include "gates/player_gates.hpp"
#include "home/bill/furniture_bill.hpp"
#include "home/home_tick.hpp"
#include "home/paint/home_worker.hpp"
#include "home/place/registry_rebuild.hpp"
#include "home/world/world_upkeep.hpp"
#include "interiors/set_switches.hpp"
#include "language/hud_markup.hpp"
#include "language/translations.hpp"
#include "ledger/ledger_gates.hpp"
#include "lib/activity_board.hpp"
#include "lib/log.hpp"
#include "lib/writer.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "notices/notices.hpp"
#include "owned/owned_file.hpp"
#include "owned/owned_keys.hpp"
#include "pets/pets_table.hpp"
#include "presets/preset_choices.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

Status refuse(std::string_view text) {
    return fail(std::string(text));
}

}  // namespace

// ---- Free roam and the checks of the home ----

namespace {

// The player's interior in free roam, or the refusal: a user text of the player's language,
// which costs nothing until it is made a failure, or a failure's own text.
using FreeRoam = std::variant<uint32_t, std::string_view, std::string>;

// Runs the checks in order and answers with the first one that fails, so the order decides which
// text the player sees. The activity board and the player gate come before the questions about the
// ped. An interior of 0 is a valid answer (outdoors), not a refusal.
FreeRoam read_free_roam(HomeState& state) {
    if (busy_reason(kFreeRoamBusy)) return tr("Finish the current activity first");
    // The player gate's reason, with its pause's text made only when it is a failure.
    if (BlockReason busy = player_busy_reason(state.mission_flag_site)) return std::move(*busy);
    // Each query has two ways to stop: an error carries its own text onward, while a plain false
    // becomes a fixed refusal.
    auto in_play = is_game_in_play();
    if (!in_play) return std::move(in_play.error());
    if (!*in_play) return kNotInPlayReason;
    auto act = can_player_act();
    if (!act) return std::move(act.error());
    if (!*act) return tr("Return to free roam");
    auto ped = get_player_ped();
    if (!ped) return std::move(ped.error());
    auto usable = is_ped_usable(*ped);
    if (!usable) return std::move(usable.error());
    if (!*usable) return tr("Stand on foot in free roam");
    auto interior = get_entity_interior(*ped);
    if (!interior) return std::move(interior.error());
    // Outdoors (0) there is no room to wait for, so only a real interior is held back after a
    // switch of its sets.
    if (*interior != 0 && is_interior_recently_switched(*interior)) {
        return tr("Wait for the room to load");
    }
    return *interior;
}

}  // namespace

Result<uint32_t> check_free_roam(HomeState& state) {
    FreeRoam answer = read_free_roam(state);
    if (const uint32_t* interior = std::get_if<uint32_t>(&answer)) return *interior;
    if (const std::string_view* text = std::get_if<std::string_view>(&answer)) {
        // Only here is the translated view copied into a string; `find_free_roam_interior` drops
        // it uncopied.
        return fail(std::string(*text));
    }
    return fail(std::move(std::get<std::string>(answer)));
}

std::optional<uint32_t> find_free_roam_interior(HomeState& state) {
    FreeRoam answer = read_free_roam(state);
    if (const uint32_t* interior = std::get_if<uint32_t>(&answer)) return *interior;
    return std::nullopt;
}

Status check_home_selected(HomeState& state) {
    if (!state.visit) return refuse(tr("No home selected"));
    auto interior = check_free_roam(state);
    if (!interior) return fail(interior.error());
    // Asks afresh which owned place is here and compares it with the remembered visit, so a change
    // of owner or room since the visit began is caught.
    auto here = require_owned_property_here(state.game_image, *interior);
    if (!here) return fail(here.error());
    if (!is_same_place(*here, *state.visit)) return refuse(tr("Ownership or room changed"));
    return {};
}

namespace {

// A garage counts as owned when any table row with its key passes the listing check; other homes
// are looked up in the set of visible owned keys.
Result<bool> is_visit_still_owned(const HomeVisit& visit) {
    if (visit.identity.source == PropertySource::Garage) {
        std::vector<Property> garages;
        {
            // The matching rows are copied out so that the ownership checks run after the table's
            // read guard is released.
            PropertyRowsReadGuard table = read_property_table();
            for (const Property& row : *table) {
                if (row.source == PropertySource::Garage && row.key == visit.key) {
                    garages.push_back(row);
                }
            }
        }
        return std::any_of(garages.begin(), garages.end(), [](const Property& row) {
            return check_listing_owned(row).has_value();
        });
    }
    auto owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    return owned->contains(visit.key);
}

}  // namespace

Status check_left_home(HomeState& state, uint32_t interior) {
    if (!state.visit) return refuse(tr("No home selected"));
    const HomeVisit& visit = *state.visit;
    // Any change of interior counts as leaving, including stepping from outdoors into a room or
    // the other way.
    if (interior != visit.interior) return refuse(tr("Left the home"));
    auto owned = is_visit_still_owned(visit);
    if (!owned) return fail(owned.error());
    if (!*owned) return refuse(tr("Left the home"));
    // Indoors, the matching interior and the ownership are proof enough; the position matters only
    // outdoors.
    if (interior != 0) return {};
    auto player = get_player_position();
    if (!player) return fail(player.error());
    if (visit.lot) {
        if (!is_point_on_property_lot(visit.key, *player)) return refuse(tr("Left the property"));
        return {};
    }
    // Outdoors without a lot of its own, the home reaches as far as the entrance distance from the
    // room point, that distance included, or anywhere inside the lot entries of its key.
    const float entrance_distance = static_cast<float>(read_settings()->entrance_distance);
    if (distance3(*player, visit.room_point) <= entrance_distance ||
        point_in_lot_unchecked(lot_entries(visit.key), *player)) {
        return {};
    }
    return refuse(tr("Left the property"));
}

// ---- Opening and closing the editor ----

Status open_editor(HomeState& state, bool with_overlay) {
    // Nothing is opened until the refusals are past. The session is stored after the home is
    // entered and the worker, if wanted, has started, so a failure in either returns with no
    // session set.
    if (state.session) return refuse(tr("Already editing"));
    if (is_partner_walking()) return refuse(tr("Finish the current activity first"));
    auto interior = check_free_roam(state);
    if (!interior) return fail(interior.error());
    auto place = require_owned_property_here(state.game_image, *interior);
    if (!place) return fail(place.error());
    if (has_unsettled_pet()) {
        if (std::optional<std::string> refusal = check_pet_editing()) return fail(*refusal);
        auto ped = get_player_ped();
        if (!ped) return fail(ped.error());
        // Only a request is left behind here, with the time, place and ped it was made for;
        // success in this branch does not mean that a session exists.
        state.editor_request =
            EditorRequest{now(), *place, *ped, place->key, place->interior, with_overlay};
        return {};
    }
    if (Status entered = enter_home(state, *place, true, std::nullopt); !entered) return entered;
    if (with_overlay) {
        auto window = spawn_home_worker(state.hint_picture);
        if (!window) return fail(window.error());
        // The old worker's handle is dropped only once the new worker has started, so a failed
        // start leaves it in place.
        drop_editor_window_handle(state.editor_window);
        state.editor_window = std::move(*window);
    }
    EditSession session = new_edit_session();
    // Outdoors without a lot, the session starts on its settings page.
    session.settings_page_open = place->interior == 0 && !place->lot;
    if (place->interior != 0 && state.world.live_pieces.empty()) {
        session.status = std::string(tr("No editable furniture here"));
    }
    state.session = std::move(session);
    // What was queued while no editor was open belongs to none.
    state.actions.clear();
    publish_home_editor(true);
    logf("home: opened {:08x}, {} pieces", state.layout.key, state.world.live_pieces.size());
    return {};
}

// The session's part is skipped when none is open, but the worker's handle, the queued actions and
// the published flag are cleared either way, so the call is also right with no editor open, as
// after a sale.
void close_editor(HomeState& state) {
    if (state.session) {
        // The session is taken out of the state first, so the state already counts as closed while
        // the pending edit is cleared.
        EditSession session = std::move(*state.session);
        state.session.reset();
        clear_pending_edit(session, state.game_image, state.world);
        // The layout's saves bring the session's charges to the bill's file with the pieces;
        // from now on they stand.
        if (state.store) {
            const uint32_t charged = keep_session_charges(*state.store);
            if (state.visit) {
                add_saved_furniture_charge(state.visit->key, state.visit->name, charged);
            }
        }
        // The notice is only asked for here, by key and name, and only when the session changed
        // something.
        if (session.changed && state.visit) {
            state.saved_notice = SavedNotice{state.visit->key, state.visit->name};
        }
        log_line("home: closed");
    }
    drop_editor_window_handle(state.editor_window);
    state.actions.clear();
    publish_home_editor(false);
    state.next_slow_step = now();
}

// ---- The sale ----

Status sell_home(HomeState& state) {
    // The checks run before anything is handed over, so a refusal leaves the state untouched. One
    // sale at a time: `pending_sale` holds the only ticket that `step_home_sale` waits for.
    if (state.pending_sale) return refuse(tr("Finish the current activity first"));
    if (Status selected = check_home_selected(state); !selected) return selected;
    const HomeVisit& visit = *state.visit;
    if (visit.identity.source != PropertySource::Home) {
        return refuse(tr("Only homes can be sold here"));
    }
    // A home's proof: its purchase time and the price paid.
    const uint64_t receipt_time = visit.identity.first;
    const auto price = static_cast<uint32_t>(visit.identity.second);
    if (visit.interior != 0) return refuse(tr("Step outside to sell"));
    // A layout that is still being saved, or whose save failed, blocks the sale, as does a missing
    // store.
    if (!state.store || state.store->status != LayoutSaveStatus::Saved) {
        return refuse(tr("Wait until your layout is saved"));
    }
    const uint64_t percent = read_settings()->sale_credit_percent;
    // Multiplied in 64 bits, since a price of 100,000,000 at 50 percent passes 5,000,000,000
    // before the division. The division rounds down: 999 at 50 percent gives 499.
    const auto credit = static_cast<uint32_t>(uint64_t{price} * percent / 100);
    if (Status allowed = check_sale_allowed(visit.key); !allowed) return allowed;
    // The owned file's change (its re-read, backup and rename) is the writer's; the home tick
    // carries out the rest once the change is answered.
    const uint64_t ticket = hand_to_writer([key = visit.key, receipt_time, price] {
        return record_home_sale(key, receipt_time, price);
    });
    // The whole visit is copied, so the sale can be finished even if the player moves on and the
    // state's visit changes meanwhile.
    state.pending_sale = PendingSale{ticket, visit, credit};
    publish_home_sale(true);
    return {};
}

bool step_home_sale(HomeState& state) {
    if (!state.pending_sale) return false;
    std::optional<Status> sold = take_written(state.pending_sale->ticket);
    // No answer yet: the sale stays pending and the next call asks again.
    if (!sold) return true;
    // Moved into a local before the reset, so that `visit` below stays valid when the state's own
    // visit is cleared.
    const PendingSale sale = std::move(*state.pending_sale);
    state.pending_sale.reset();
    // The writer's change failed, so the home, its layout and an open editor are left as they
    // were.
    if (!*sold) {
        show_home_message(state, sold->error());
        publish_home_sale(false);
        return false;
    }
    const HomeVisit& visit = sale.visit;

    // The home is no longer the player's.
    close_editor(state);
    state.saved_notice = SavedNotice{};
    reset_home_world(state.world, std::nullopt, std::nullopt);
    state.visit.reset();
    state.lot_presence.present = false;
    state.scanned_place.reset();
    // An empty layout that keeps the home's key replaces the old one both in the state and in the
    // store. The registry is rebuilt after the store has it, so that it no longer sees the sold
    // home's pieces.
    HomeLayout emptied;
    emptied.key = visit.key;
    state.layout = emptied;
    if (state.store) {
        store_home_layout(*state.store, std::move(emptied));
        rebuild_home_registry(&*state.store);
    }
    mark_properties_changed();

    // The sale already stands in the owned file, so a failure to restore the doors or the looks is
    // logged and the remaining steps still run.
    if (Status doors = home_neighbours().restore_home_doors(visit.key); !doors) {
        logf("home: sale cleanup: {}", doors.error());
    }
    if (Status looks = write_preset_choices(state.game_image, visit.key); !looks) {
        logf("home: sale cleanup: {}", looks.error());
    }
    // The credit shown is the one worked out when the sale was handed over, so a later change of
    // the percentage setting does not alter the message.
    post_notice_owned(NoticeKind::Sold, visit.key, visit.name,
                      tr_format("{} added to your Marrowick credit.", format_money(sale.credit)));
    logf("home: sold {:08x}, credit {}", visit.key, sale.credit);
    publish_home_sale(false);
    return false;
}

}  // namespace marrowick
