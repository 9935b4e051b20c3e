// The directory's controller.
//
// Sections:
//   1. The controller's record
//   2. Asking the game: the pause, the gates, the frontend
//   3. Leaving the pause menu and closing
//   4. Opening
//   5. The commands
//   6. The inputs of one poll
//   7. The open directory's tick
//   8. directory_tick
#include "directory/directory_controller.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "adoption/coats/coat_catalogue.hpp"
#include "buy/purchase.hpp"
#include "catalogue/catalogue.hpp"
#include "directory/directory_seams.hpp"
#include "directory/directory_window.hpp"
#include "gates/player_gates.hpp"
#include "inventory/item_ownership.hpp"
#include "landing/quick_warp.hpp"
#include "language/translations.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_selection.hpp"
#include "listings/directory_view.hpp"
#include "listings/listing_offers.hpp"
#include "listings/listing_view.hpp"
#include "listings/resident_rules.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_call.hpp"
#include "natives/ped_wrappers.hpp"
#include "notices/notices.hpp"
#include "owned/owned_keys.hpp"
#include "settings/settings.hpp"
#include "settings_apply/apply_settings.hpp"
#include "wyndrel/gamepad.hpp"

namespace marrowick {
namespace {

// ---- 1. The controller's record --------------------------------------------------------------

constexpr Duration kCheckWithPauseKey = std::chrono::milliseconds(60);
// Without a pause key the closed controller looks at the game less often. With one, open_directory
// finds a press by comparing the key between two polls, so the gap between checks has to be
// shorter.
constexpr Duration kCheckWithoutPauseKey = std::chrono::milliseconds(180);
constexpr Duration kLongPause = std::chrono::milliseconds(100);
// Compared with a strict less-than: after an input applied at 1000 ms, one at 1134 ms is dropped
// and one at 1135 ms passes.
constexpr Duration kInputRepeat = std::chrono::milliseconds(135);
// Both ends of the review window count as valid: a confirmation 350 ms or 60000 ms after the pane
// came up is accepted, one at 349 ms or 60001 ms is declined.
constexpr Duration kReviewAtLeast = std::chrono::milliseconds(350);
constexpr Duration kReviewAtMost = std::chrono::milliseconds(60000);
// Together with kResumeLimit this leaves a window from 500 to 1000 ms after the resume request in
// which follow_resume_check may send Back. A tick has to fall inside it; the first one past 1000
// ms drops the check.
constexpr Duration kResumeWait = std::chrono::milliseconds(500);
constexpr Duration kResumeLimit = std::chrono::milliseconds(1000);
constexpr int32_t kOpeningStickReach = 18999;

constexpr uint32_t kEnterKey = 13;
constexpr uint32_t kEscapeKey = 27;
// The frontend controls that the game takes: leave the pause menu, and the frontend's Back.
constexpr uint64_t kLeavePauseMenu = 0xd82e0bd2;
constexpr uint64_t kFrontendBack = 0x156f7119;

// The state of the open directory, taken out of the controller for each tick.
struct OpenDirectory {
    // open_directory fills this struct by position, so a field that is added or moved here must be
    // matched in the initializer there.
    DirectoryView view;
    // The profile's save folder as found at the opening. tick_open_directory compares it with the
    // current one and closes on a difference, so that records of one profile are not used under
    // another.
    std::optional<std::string> save_folder;
    Instant last_input_at{};
    // When the confirmation pane on screen came up, empty when no confirmation is open or its time
    // was already used. follow_review_start sets it and take_fresh_review empties it.
    std::optional<Instant> review_started_at;
    // The property whose purchase was started. It is held until no purchase is under way, when
    // tick_open_directory looks up ownership and reports the result.
    std::optional<PropertyKey> keys_wait;
    DirectoryWindow window;
    DirectoryRecordsHandle records;
    EntityHandle player;
    // A Close (or a click on Resume) was delivered and is not carried out yet: it waits for
    // the Escape key's release across polls, and goes only when the link restarts.
    bool close_requested = false;
};

// Left by `resume_from_pause`: who and where the player was when the directory asked the game
// to leave its pause menu.
struct ResumeCheck {
    std::optional<std::string> save_folder;
    Instant time{};
    EntityHandle player;
};

// At most one follow-up is normally alive here: the open directory, a warp waiting to start, or a
// check that the pause menu really went away. While any of the three is set the controller is not
// idle, and its ticks are not held back by next_check.
struct DirectoryController {
    DirectoryControllerStart start;
    // Empty while tick_open_directory runs, because the state is moved out for the length of that
    // call.
    std::optional<OpenDirectory> open;
    std::optional<QuickWarpRequest> pending_warp;
    std::optional<ResumeCheck> resume_check;
    Instant next_check{};
    // The time of the first tick that saw the current pause, from which the 100 ms of a long pause
    // are counted.
    std::optional<Instant> paused_since;
    std::set<PropertyKey> pinned;  // for the whole run, never saved
    // Sampled while the game is not paused and kept through the pause, since the question is what
    // the player was doing before it. Starting a warp, or being busy during the pause, sets it to
    // false until a new unpaused tick finds free roam again.
    bool free_roam_before_pause = false;
    bool hint_pending = false;
    // Starts as true, so a key that is already held when the first poll comes does not count as a
    // new press.
    bool pause_key_down = true;
};

struct ControllerSlot {
    std::mutex mutex;
    std::optional<DirectoryController> controller;
    // The idle controller's next check (closed, no warp offered, no resume check): written
    // under the mutex at the start and after every tick, none while the controller is not
    // idle, so that a tick before the check returns without the mutex.
    DueTime idle_check;
};

ControllerSlot& controller_slot() {
    // Allocated once and not freed, so no destructor runs at program exit and a late tick on
    // another thread still finds a valid mutex.
    static auto* slot = new ControllerSlot();
    return *slot;
}

// Goes from false to true once, at the end of start_directory_controller, and lets directory_tick
// return without touching the mutex while there is no controller.
constinit std::atomic<bool> controller_present{false};

// What one tick found out before it acts.
struct TickFacts {
    // run_directory_tick fills these in order, and later facts depend on earlier ones: usable is
    // worked out from paused, clear and focused, and long_pause comes from keep_pause_bookkeeping.
    Instant now{};
    bool paused = false;
    bool clear = false;
    bool focused = false;
    bool usable = false;
    bool long_pause = false;
};

std::string_view yes_no(bool value) {
    return value ? "true" : "false";
}

bool is_selection_pending() {
    return is_directory_selected_recently();
}

// The selection is at its moment or past it (or there is none).
bool is_selection_over() {
    // Read once into a local, so that the test for zero and the comparison with the clock judge
    // the same value even if the selection changes in between.
    const uint64_t until = directory_selected_until();
    return until == 0 || program_millis() >= until;
}

// ---- 2. Asking the game: the pause, the gates, the frontend ----------------------------------

bool is_game_paused() {
    // A failed call counts as not paused, which keeps the directory closed.
    auto paused = call_native_bool(kPauseMenuNative, {});
    return paused && *paused;
}

bool is_player_clear() {
    // Any one of these being under way stops the directory from opening, closes one that is open
    // and makes a pending warp not ready.
    return !is_fixture_action_under_way() && !is_gym_in_use() && !is_home_editor_open() &&
           !is_home_sale_under_way() && !is_landing_under_way() && !is_trip_under_way();
}

bool is_free_roam(uint64_t mission_flag) {
    if (player_busy_reason(mission_flag)) return false;
    auto in_play = is_game_in_play();
    if (!in_play || !*in_play) return false;
    auto can_act = can_player_act();
    return can_act && *can_act;
}

Result<bool> frontend_control(uint64_t control) {
    // Native arguments are 64-bit cells, so the float goes through float_cell; a plain conversion
    // of 1.0f would pass the integer 1 instead.
    const std::array<uint64_t, 3> arguments{2, control, float_cell(1.0f)};
    return call_native_bool(kFrontendControlNative, arguments);
}

std::string debug_form(const Result<bool>& answer) {
    if (answer) return fmt::format("Ok({})", *answer);
    return fmt::format("Err({:?})", answer.error());
}

bool opened_with_gamepad() {
    // Enter held down settles it for the keyboard, even when a connected gamepad has a button
    // pressed or its stick off centre.
    if (is_key_down(kEnterKey)) return false;
    const std::optional<PadState> pad = read_gamepad();
    if (!pad) return false;
    const auto beyond = [](int16_t axis) {
        // Widened to 32 bits before the absolute value, because -32768 has no positive counterpart
        // in 16 bits. The comparison is strict: 18999 is still at rest and 19000 counts as moved.
        return std::abs(static_cast<int32_t>(axis)) > kOpeningStickReach;
    };
    return pad->buttons != 0 || beyond(pad->left_x) || beyond(pad->left_y);
}

// ---- 3. Leaving the pause menu and closing ---------------------------------------------------

std::string resume_from_pause(DirectoryController& controller, const OpenDirectory& open,
                              Instant now) {
    // offer_pending_warp and follow_resume_check both wait for the selection to be over, so it is
    // cleared before the game is asked to leave the menu.
    clear_directory_selection();
    // Stored before the request and kept even if the request is declined, so that
    // follow_resume_check can still try the frontend's Back when the game stays paused.
    controller.resume_check = ResumeCheck{open.save_folder, now, open.player};
    auto taken = frontend_control(kLeavePauseMenu);
    if (taken && *taken) return "resume from pause";
    // run_quick_warp_command has already stored its warp at this point. If the menu does not take
    // the request, the warp is dropped so that it cannot start at some later moment.
    controller.pending_warp.reset();
    return "resume declined";
}

// Dropping the open directory clears the choice and stops the panel (the window's handle).
void close_directory(std::optional<OpenDirectory>& open, std::string_view reason) {
    logf("directory: {}", reason);
    open.reset();
}

// ---- 4. Opening ------------------------------------------------------------------------------

std::optional<uint64_t> find_listing(const DirectoryRecords& records, PropertyKey key) {
    // Row indexes belong to one set of records, while a property's key carries over to the next.
    // After a refresh a listing is therefore found again by key; the first match wins and no match
    // gives nullopt.
    for (uint64_t index = 0; index < records.listings.size(); ++index) {
        if (records.listings[index].key == key) return index;
    }
    return std::nullopt;
}

bool is_quick_warp_on(const DirectoryRecords& records) {
    // The flag is inverted: a set bit turns quick warp off, so settings with no flags set have it
    // on.
    return (records.settings.feature_flags & feature::kQuickWarp) == 0;
}

// Step 11: a choice was made while the game stands in a usable long pause.
void open_directory(DirectoryController& controller, const TickFacts& facts) {
    const DirectoryControllerStart& start = controller.start;
    if (start.pause_key) {
        const bool down = is_key_down(*start.pause_key);
        // Looks for the moment of pressing. If the key is held as the pause begins, the stored
        // state is true and nothing happens; its release stores false, and the next press selects
        // the directory.
        if (down && !controller.pause_key_down) select_directory();
        controller.pause_key_down = down;
    }
    // The request is taken before the time is looked at, so one whose selection has run out is
    // used up here as well and does not open the directory.
    if (!take_directory_open_request() || is_selection_over()) return;
    const PropertyKey preselected = take_directory_preselected_key();

    auto player = get_player_ped();
    if (!player || player->is_none()) {
        logf("directory: {}", player ? std::string("no player") : player.error());
        clear_directory_selection();
        return;
    }
    const DirectorySeams& seams = directory_seams();
    DirectoryRecordsHandle records = seams.refresh_records(start.homes);
    // The pinned keys live in the controller and are handed to each new view, which is how pins
    // outlast closing and reopening.
    DirectoryView view = make_directory_view(*records, controller.pinned);

    if (preselected != 0) {
        const std::optional<uint64_t> index = find_listing(*records, preselected);
        const DirectoryListing* listing = index ? &records->listings[*index] : nullptr;
        // A preselected key has to name an owned listing of kind 0 or 1 with quick warp on and
        // ownership readable. If any of that no longer holds, nothing opens at all, rather than a
        // directory showing something other than what was picked.
        if (listing && !records->ownership_unavailable && is_quick_warp_on(*records) &&
            listing->owned && listing->kind <= 1) {
            show_listing_tab(view, *records,
                             listing->kind == 1 ? ListingTab::Garages : ListingTab::MyHomes);
            open_listing_page(view, *records, *index);
            view.focus = make_action(action::kQuickWarp);
            logf("directory: map selected owned home {:08x}", preselected);
        } else {
            log_line("directory: map target changed");
            clear_directory_selection();
            return;
        }
    }

    // Without the hooked pause menu the view starts in keyboard and mouse mode whatever the
    // gamepad reports, in line with the message set below.
    view.gamepad = start.pause_menu_hooked && opened_with_gamepad();
    if (!start.pause_menu_hooked) {
        view.message = tr("Shared pause menu. Use the keyboard and mouse.");
    }
    PanelStart panel{{start.picture_path, start.properties_folder}, start.pause_menu_hooked};
    Result<DirectoryWindow> window = open_directory_window(std::move(panel), records, view);
    if (!window) {
        logf("directory: {}", window.error());
        clear_directory_selection();
        return;
    }
    // Logged before the state is put together below, since `records` is moved away there.
    logf("directory: opened, {} properties, balance verified {}", records->listings.size(),
         yes_no(records->funds.has_value()));
    // The last input time starts at now, so inputs in the first 135 ms are dropped by the repeat
    // limit, apart from hovering, typing into a text field and a Back that does not come from the
    // gamepad. This is reached after the window has opened, so a failed opening leaves the
    // controller closed.
    controller.open =
        OpenDirectory{std::move(view),    find_save_folder(), facts.now, std::nullopt, std::nullopt,
                      std::move(*window), std::move(records), *player,   false};
}

// ---- 5. The commands -------------------------------------------------------------------------

// What a command runs with.
struct CommandRun {
    // Holds references into the running tick and must not outlive it: `open` is the state that
    // tick_open_directory has taken out of the controller.
    DirectoryController& controller;
    OpenDirectory& open;
    const TickFacts& facts;
};

void refresh_records_with_message(const DirectoryController& controller, OpenDirectory& open,
                                  std::string_view message) {
    // Replacing the handle may free the old records, so a DirectoryListing pointer taken before
    // this call must not be used after it. Copy the key first if it is still needed.
    open.records = directory_seams().refresh_records(controller.start.homes);
    follow_records_update(open.view, *open.records);
    open.view.message = std::string(message);
}

void decline(CommandRun& run, std::string_view reason) {
    // The exact reason goes to the log, while the player gets one general text together with
    // freshly read records.
    logf("directory: action declined ({})", reason);
    refresh_records_with_message(run.controller, run.open,
                                 tr("Details changed or unavailable. Please review again."));
}

// The review window of the confirmation pane: shown at least 0.35 s and at most 60 s ago; used
// up by the test either way. No purchase may be under way and the game must have the focus.
bool take_fresh_review(CommandRun& run) {
    // Once the time is used up, staying on the same pane does not bring it back, because
    // follow_review_start passes an empty value on. The player has to enter the pane again, or
    // move to another listing or step, before a confirmation can succeed.
    const std::optional<Instant> started = std::exchange(run.open.review_started_at, std::nullopt);
    if (!started) return false;
    const Duration shown = run.facts.now - *started;
    if (shown < kReviewAtLeast || shown > kReviewAtMost) return false;
    return !is_purchase_under_way() && run.facts.focused;
}

// Whether the listing's row still stands in the property table as it was shown.
bool is_listing_current(const DirectoryListing& listing) {
    const Property shown = listing_property(listing);
    PropertyRowsReadGuard table = read_property_table();
    // The guard lives until the return, so the comparison runs while the table is held for
    // reading.
    return is_property_current(shown, *table);
}

const DirectoryListing* listing_of(const OpenDirectory& open, uint64_t index) {
    // Commands carry a row index, which is checked against the current records before use. The
    // pointer returned points into those records and is valid until they are replaced.
    if (!is_listing_index(*open.records, index)) return nullptr;
    return &open.records->listings[index];
}

// Commands 1 and 2.
void run_purchase(CommandRun& run, const DirectoryCommand& command) {
    OpenDirectory& open = run.open;
    const DirectoryListing* listing = listing_of(open, command.listing);
    // Taken before the listing is judged, so that a command with a bad row uses up the review as
    // well.
    const bool fresh = take_fresh_review(run);
    if (!listing || !fresh) return decline(run, "expired purchase review");
    if (!open.records->funds) return decline(run, "no balance");
    const DirectoryFunds& funds = *open.records->funds;
    PurchaseReview review;
    review.listing = listing_property(*listing);
    review.payer = funds.payer;
    review.balance = funds.balance;
    review.credit = funds.credit;
    review.entry_state = listing->purchase_state;
    // purchase_detail packs two 32-bit numbers: the item in the high half and the price in the low
    // half. For example 0x0000000A000186A0 gives item 10 and price 100000; the narrowing cast on
    // the next line cuts the item off.
    review.entry_item = static_cast<uint32_t>(listing->purchase_detail >> 32);
    review.entry_price = static_cast<uint32_t>(listing->purchase_detail);
    ReviewAnswer answer = ReviewAnswer::None;
    if (command.command == CommandKind::AnswerPaymentReview) {
        // Argument 1 says that the payment was taken and any other value that it was not. A plain
        // Buy skips this and leaves the answer at None.
        answer = command.argument == 1 ? ReviewAnswer::Taken : ReviewAnswer::NotTaken;
    }
    Result<std::string> bought = buy_listing(listing->key, review, answer);
    if (!bought) {
        // An empty error text ends the command quietly, without the declined message or a new read
        // of the records.
        if (bought.error().empty()) return;
        return decline(run, bought.error());
    }
    logf("directory: {}", *bought);
    if (answer != ReviewAnswer::NotTaken) {
        // The outcome is not known yet. The wait is recorded, and a later tick reports on the keys
        // once no purchase is under way. An answer of NotTaken has nothing to wait for and is
        // finished below.
        open.keys_wait = listing->key;
        return;
    }
    const bool withheld = is_listing_withdrawn(review.listing);
    refresh_records_with_message(
        run.controller, open,
        withheld ? tr("Done") : tr("Payment cleared. You can buy this property again."));
}

// Command 3.
void run_settings_save(CommandRun& run) {
    OpenDirectory& open = run.open;
    if (open.records->ownership_unavailable || !run.facts.focused) {
        // The page stays as it is, with the form as typed: only the records are read again.
        logf("directory: action declined ({})", "settings unavailable");
        open.records = directory_seams().refresh_records(run.controller.start.homes);
        open.view.message = tr("Details changed or unavailable. Please review again.");
        return;
    }
    // A refused save leaves the records and the typed form alone and changes just the message, so
    // the entries are still there for another try.
    if (Status saved = apply_settings(open.records->settings, open.view.settings.settings);
        !saved) {
        logf("directory: settings refused ({})", saved.error());
        open.view.message = tr_format("Could not save. {}", saved.error());
        return;
    }
    open.records = directory_seams().refresh_records(run.controller.start.homes);
    open.view.message = tr("Settings saved for this profile.");
}

// Command 4.
void run_residents_save(CommandRun& run, const DirectoryCommand& command) {
    OpenDirectory& open = run.open;
    const DirectorySeams& seams = directory_seams();
    const DirectoryListing* listing = listing_of(open, command.listing);
    // Unlike decline(), this reads no new records and leaves the form in place. It therefore ends
    // the busy state itself, and moves the focus to Cancel so that a repeated press does not send
    // the save again.
    auto declined = [&](std::string_view reason, bool settle_refused) {
        logf("pets: save declined ({})", reason);
        open.view.busy = false;
        open.view.focus = make_action(action::kCancel);
        open.view.message =
            settle_refused ? tr("Stand in this home's yard, then choose Live here.")
                           : tr("Couldn\u2019t save. Go back and check your home and profile.");
    };
    std::optional<Vector3> spot;
    if (listing && open.view.residents.action == PetAction::Settle) {
        // The spot is asked for before the review is used up. If the player stands in the wrong
        // place, the pane's time is kept and the same review can still be confirmed within its 60
        // seconds.
        Result<Vector3> settled = seams.settle_pets_here(listing->key);
        if (!settled) return declined(settled.error(), true);
        spot = *settled;
    }
    const bool fresh = take_fresh_review(run);
    if (!listing || !fresh || !is_listing_current(*listing)) {
        return declined("expired pet review", false);
    }
    if (!open.records->pets) return declined("pet records unavailable", false);
    // A copy, because the form in the view is started afresh further down while the breed's kind
    // is still needed to choose the slot.
    const ResidentForm form = open.view.residents;
    if (Status saved = seams.run_resident_action(*open.records->pets, listing->key, form, spot);
        !saved) {
        return declined(saved.error(), false);
    }
    logf("pets: saved {} at {:08x}", pet_action_name(form.action), listing->key);
    if (form.action == PetAction::Release) {
        open.view.message = tr_format("{} has a new family.", form.name);
    } else if (form.action == PetAction::Settle) {
        open.view.message = tr("Your animal lives here now.");
    } else {
        post_notice_text(NoticeKind::PetSaved, listing->key, form.name,
                         tr("Visit your home in free roam to meet your pet."));
        open.view.message = tr("Saved to this profile.");
    }
    // The page starts afresh on the overview of the slot acted on, from the new records.
    const PropertyKey key = listing->key;  // `listing` lives in the records replaced here
    // Taken out of the view and put back at the end, so that restarting the form or following the
    // new records cannot lose it.
    std::string message = std::move(open.view.message);
    open.records = seams.refresh_records(run.controller.start.homes);
    // The row may have moved in the new records, so it is looked up by key. If the home is gone
    // from them, there is no form to restart and the view just follows the update.
    if (const std::optional<uint64_t> row = find_listing(*open.records, key)) {
        start_adoption_form(open.view, *open.records, *row, slot_of_kind(form.breed.kind));
        open.view.busy = false;
    } else {
        follow_records_update(open.view, *open.records);
    }
    open.view.message = std::move(message);
}

// Command 5.
void run_partner_save(CommandRun& run, const DirectoryCommand& command) {
    OpenDirectory& open = run.open;
    const DirectoryListing* listing = listing_of(open, command.listing);
    const bool fresh = take_fresh_review(run);
    // The test for a missing listing comes first, because is_listing_current dereferences the
    // pointer.
    if (!listing || !fresh || !is_partner_home(*open.records, command.listing) ||
        !is_listing_current(*listing)) {
        return decline(run, "expired partner review");
    }
    if (!open.records->partner) return decline(run, "visit preference unavailable");
    if (Status saved =
            directory_seams().set_partner_visit_home(*open.records->partner, listing->key);
        !saved) {
        return decline(run, saved.error());
    }
    refresh_records_with_message(run.controller, open, tr("Saved to this profile."));
    if (is_partner_home(*open.records, command.listing)) {
        open.view.focus = make_action(action::kPartnerVisits);
    }
}

// Command 6: no records refresh follows.
void run_waypoint(CommandRun& run, const DirectoryCommand& command) {
    OpenDirectory& open = run.open;
    const DirectoryListing* listing = listing_of(open, command.listing);
    // A waypoint has no confirmation pane, so no review time is asked for; it is enough that the
    // listing's row still stands in the property table.
    if (!listing || !is_listing_current(*listing)) return decline(run, "listing changed");
    if (Status set = directory_seams().set_listing_waypoint(*listing); set) {
        open.view.message = tr("Waypoint set");
    } else {
        logf("directory: route ({})", set.error());
        open.view.message = tr("Route unavailable");
    }
    open.view.focus = make_action(action::kSetWaypoint);
    // Nothing of the records changed: the page takes input again and shows the outcome.
    open.view.busy = false;
}

void run_command(CommandRun& run, const DirectoryCommand& command) {
    switch (command.command) {
        case CommandKind::Buy:
        case CommandKind::AnswerPaymentReview:
            return run_purchase(run, command);
        case CommandKind::SaveSettings:
            return run_settings_save(run);
        case CommandKind::SaveResidents:
            return run_residents_save(run, command);
        case CommandKind::SavePartnerVisits:
            return run_partner_save(run, command);
        case CommandKind::SetWaypoint:
            return run_waypoint(run, command);
        // Close and QuickWarp are handled in apply_inputs, which returns before it gets here. They
        // are listed without a default case so that a compiler can point out a newly added kind.
        case CommandKind::Close:
        case CommandKind::QuickWarp:
        case CommandKind::Nothing:
            return;
    }
}

// The moment the current confirmation pane was shown, after an input moved the view from
// `before` to `after`.
std::optional<Instant> follow_review_start(const DirectoryView& before, const DirectoryView& after,
                                           std::optional<Instant> started, Instant now) {
    const bool listing_changed = before.detail_row != after.detail_row;
    // A page change restarts the time when it leads to a confirmation and clears it otherwise.
    // Residents counts as one at its review step alone, so arriving on an earlier step of that
    // page gives no time.
    if (before.page != after.page) {
        const bool review =
            after.page == DirectoryPage::PurchaseReview ||
            after.page == DirectoryPage::PartnerVisits ||
            (after.page == DirectoryPage::Residents && after.sub_page == kResidentsReviewStep);
        return review ? std::optional<Instant>{now} : std::nullopt;
    }
    switch (after.page) {
        case DirectoryPage::Settings:
            return before.sub_page != after.sub_page ? std::nullopt : started;
        case DirectoryPage::Listings:
            return started;
        case DirectoryPage::ListingPage:
            return listing_changed ? std::nullopt : started;
        case DirectoryPage::PurchaseReview:
        case DirectoryPage::PartnerVisits:
            // Moving to another listing while the pane stays open starts a new review, so time
            // spent looking at one property cannot confirm another.
            return listing_changed ? std::optional<Instant>{now} : started;
        case DirectoryPage::Residents:
            // With the same listing and step the time runs on. A change to the review step starts
            // it now, and a change to any other step clears it, so going back and forth means
            // waiting the 350 ms again.
            if (!listing_changed && before.sub_page == after.sub_page) return started;
            if (after.sub_page == kResidentsReviewStep) return now;
            return std::nullopt;
    }
    return started;
}

// ---- 6. The inputs of one poll ---------------------------------------------------------------

// How the inputs of a poll ended: all applied, or the directory closes with a reason.
struct InputsOutcome {
    std::optional<std::string> close_reason;
    // Set when text was typed. The window is then updated once after the whole batch instead of
    // after each character.
    bool typed = false;
};

// Whether the repeat limit lets the input pass, and whether it sets the last input's time.
bool passes_repeat_limit(OpenDirectory& open, const QueuedInput& queued, Instant now) {
    const DirectoryInput& input = queued.input;
    // Hovering passes without touching the last input time, so moving the mouse does not delay the
    // click that follows.
    if (input.kind == InputKind::Hover) return true;
    const bool back = !queued.from_gamepad &&
                      (input.kind == InputKind::Back ||
                       (input.kind == InputKind::Click && input.action.kind == action::kBack));
    // Inputs of one poll share the same `now`, so after one of them passes, the difference for the
    // next is 0 and it is dropped unless it is an exempt Back. A dropped input does not set the
    // time, so holding a button down still gets through every 135 ms or so.
    if (!back && now - open.last_input_at < kInputRepeat) return false;
    open.last_input_at = now;
    return true;
}

void run_quick_warp_command(CommandRun& run, const DirectoryCommand& command,
                            InputsOutcome& outcome) {
    OpenDirectory& open = run.open;
    const DirectoryListing* listing = listing_of(open, command.listing);
    // The conditions for a warp are checked again against the current records and focus. If one
    // fails, nothing is said and the directory stays open, because no close reason is set.
    if (!run.facts.focused || open.records->ownership_unavailable ||
        !is_quick_warp_on(*open.records) || !listing || !listing->owned || listing->kind > 1) {
        return;
    }
    Result<QuickWarpRequest> request =
        directory_seams().make_quick_warp_request(*listing, open.player, run.facts.now);
    if (!request) {
        logf("quick warp: refused ({})", request.error());
        open.view.message = translate_warp_refusal(request.error());
        // apply_inputs returns right after this call and does not reach its own window update, so
        // the refusal has to be shown from here.
        update_directory_window(open.window, open.records, open.view);
        return;
    }
    // Must be stored before resume_from_pause, which drops the pending warp if the game declines
    // to leave its menu.
    run.controller.pending_warp = std::move(*request);
    outcome.close_reason = resume_from_pause(run.controller, open, run.facts.now);
}

InputsOutcome apply_inputs(CommandRun& run, std::vector<QueuedInput> inputs) {
    OpenDirectory& open = run.open;
    const DirectorySeams& seams = directory_seams();
    InputsOutcome outcome;
    for (const QueuedInput& queued : inputs) {
        const DirectoryInput& input = queued.input;
        if (input.kind == InputKind::End) break;
        // Typing goes past the repeat limit, since a fast typist would otherwise lose characters.
        // It also leaves the last input time and the review time as they are.
        if (input.kind == InputKind::Type && focused_text_field(open.view)) {
            open.view.gamepad = false;
            (void)seams.apply_input(open.view, *open.records, input);  // typing names no command
            outcome.typed = true;
            continue;
        }
        if (!passes_repeat_limit(open, queued, run.facts.now)) continue;
        const DirectoryView before = open.view;
        // Set before the copy is compared below, so a switch between gamepad and keyboard counts
        // as a change of the view and reaches the window.
        open.view.gamepad = queued.from_gamepad;
        const DirectoryCommand command = seams.apply_input(open.view, *open.records, input);
        if (command.command == CommandKind::Close) {
            outcome.close_reason = "back to pause";
            return outcome;
        }
        if (command.command == CommandKind::QuickWarp) {
            run_quick_warp_command(run, command, outcome);
            return outcome;
        }
        // Has to come before run_command. The input that opens a pane stamps it here, and the
        // later confirmation carries that stamp into take_fresh_review.
        open.review_started_at =
            follow_review_start(before, open.view, open.review_started_at, run.facts.now);
        run_command(run, command);
        if (open.view != before) {
            run.controller.pinned = open.view.pinned;
            update_directory_window(open.window, open.records, open.view);
            // The rest of the batch was made against the view as it looked before this change, so
            // it is dropped instead of being applied to a different page. A change through
            // hovering does not stop the loop.
            if (input.kind != InputKind::Hover) break;
        }
    }
    return outcome;
}

// ---- 7. The open directory's tick ------------------------------------------------------------

bool is_close_delivered(const QueuedInput& queued) {
    const DirectoryInput& input = queued.input;
    return input.kind == InputKind::Close ||
           (input.kind == InputKind::Click && input.action.kind == action::kResume);
}

// Step 12; the open directory is out of the controller and goes back unless it closes.
void tick_open_directory(DirectoryController& controller, OpenDirectory open,
                         const TickFacts& facts) {
    // Each way out of this function must either close or move `held` back into the controller; a
    // return that does neither silently drops the directory. `directory` refers into `held` and
    // must not be used after either.
    std::optional<OpenDirectory> held{std::move(open)};
    OpenDirectory& directory = *held;
    auto close = [&](std::string_view reason) { close_directory(held, reason); };

    if (!is_same_folder(directory.save_folder, find_save_folder_view())) {
        return close("profile changed");
    }
    auto player = get_player_ped();
    if (!player) return close(player.error());
    // A different player handle is treated like a changed profile, because the view, the records
    // and any warp request belong to the player who opened the directory.
    if (*player != directory.player) return close("profile changed");
    Result<std::optional<WindowPoll>> polled =
        poll_directory_window(directory.window, facts.focused);
    if (!polled) return close(polled.error());
    // Renewed on each successful poll, so that the selection does not run out while the directory
    // is in use.
    renew_directory_selection();
    if (!*polled) {
        directory.close_requested = false;
        const uint8_t focus = directory.view.focus.kind;
        // There was no poll result, so the link is starting again. The focus leaves the buttons
        // that confirm something, so that the first press after the restart cannot complete a
        // purchase or clear a payment by accident.
        if (focus == action::kConfirm || focus == action::kClearPayment) {
            directory.view.focus = make_action(action::kCancel);
            update_directory_window(directory.window, directory.records, directory.view);
        }
        controller.open = std::move(held);
        return;
    }
    WindowPoll& poll = **polled;
    // A close anywhere in the batch wins over the rest of it: none of the batch's other inputs are
    // applied, not even those that came before it.
    if (std::any_of(poll.inputs.begin(), poll.inputs.end(), is_close_delivered)) {
        directory.close_requested = true;
    }
    if (directory.close_requested) {
        // While Escape is still down the directory stays open and ignores its inputs.
        // close_requested carries the close over to the first tick that finds the key released.
        if (is_key_down(kEscapeKey)) {
            controller.open = std::move(held);
            return;
        }
        if (controller.start.pause_menu_hooked) {
            return close(resume_from_pause(controller, directory, facts.now));
        }
        clear_directory_selection();
        return close("closed to shared pause menu");
    }
    if (directory.keys_wait && !is_purchase_under_way()) {
        // Emptied as it is read, so the result is reported once. The inputs of this poll are
        // dropped, because the records and the view change under them.
        const PropertyKey key = *std::exchange(directory.keys_wait, std::nullopt);
        std::optional<Property> row;
        {
            PropertyRowsReadGuard table = read_property_table();
            for (const Property& each : *table) {
                if (each.key == key && static_cast<uint32_t>(each.source) < 2) {
                    // The row is copied out so that the table's guard can end before the ownership
                    // questions are asked.
                    row = each;
                    break;
                }
            }
        }
        bool owned = false;
        if (row) {
            // A home is owned through its key and the other source through an item held. A failed
            // answer counts as not owned, which leads to the message that asks the player to check
            // before trying again.
            if (row->source == PropertySource::Home) {
                auto held_key = is_key_owned(row->key);
                owned = held_key && *held_key;
            } else {
                auto held_item = is_item_held(row->item);
                owned = held_item && *held_item;
            }
        }
        refresh_records_with_message(controller, directory,
                                     owned ? tr("Your keys are ready. Resume to see your receipt.")
                                           : tr("Check ownership and payment before retrying."));
        update_directory_window(directory.window, directory.records, directory.view);
        controller.open = std::move(held);
        return;
    }
    // Inputs from a window that has not caught up are dropped rather than applied to a view it may
    // not be showing yet.
    if (!poll.caught_up) {
        controller.open = std::move(held);
        return;
    }
    CommandRun run{controller, directory, facts};
    const InputsOutcome outcome = apply_inputs(run, std::move(poll.inputs));
    if (outcome.close_reason) return close(*outcome.close_reason);
    if (outcome.typed) update_directory_window(directory.window, directory.records, directory.view);
    controller.open = std::move(held);
}

// ---- 8. directory_tick -----------------------------------------------------------------------

// Step 5.
void keep_pause_bookkeeping(DirectoryController& controller, TickFacts& facts) {
    if (facts.paused) {
        if (!controller.paused_since) controller.paused_since = facts.now;
        // A pause first seen at 1000 ms becomes long at 1100 ms. Until then the directory does not
        // open, though an open one and a pending warp are still handled.
        facts.long_pause = facts.now - *controller.paused_since >= kLongPause;
        return;
    }
    controller.paused_since.reset();
    // Set back to true outside the pause, so that the press which opened the pause menu is not
    // taken for a second press that selects the directory.
    controller.pause_key_down = true;
    facts.long_pause = false;
    controller.free_roam_before_pause = facts.clear && is_free_roam(controller.start.mission_flag);
    if (controller.free_roam_before_pause && controller.hint_pending) {
        // Cleared before the feature is looked at: the hint gets one chance per run, and turning
        // the feature on later does not bring it back.
        controller.hint_pending = false;
        if (is_feature_on(feature::kListingHints)) {
            post_notice(NoticeKind::Home, 0, std::string(), std::string());
        }
    }
}

// Step 7; true when the tick ends here.
bool offer_pending_warp(DirectoryController& controller, const TickFacts& facts) {
    // Taken out at once and put back at the bottom if the warp still has to wait. An error or a
    // start therefore leaves nothing pending without any further clean-up.
    std::optional<QuickWarpRequest> request = std::exchange(controller.pending_warp, std::nullopt);
    if (!request) return false;
    const bool ready = facts.focused && facts.clear && is_selection_over();
    Result<WarpProgress> started = directory_seams().start_quick_warp_home(
        *request, facts.now, controller.start.mission_flag, facts.paused, ready);
    if (!started) {
        controller.resume_check.reset();
        logf("quick warp: cancelled ({})", started.error());
        post_notice_owned(NoticeKind::Home, request->key, request->name,
                          translate_warp_refusal(started.error()));
        return false;
    }
    if (*started == WarpProgress::Started) {
        // Keeps the directory from opening again in the same pause while the warp runs; a later
        // unpaused tick in free roam sets it anew.
        controller.free_roam_before_pause = false;
        controller.resume_check.reset();
        return true;
    }
    // The tick goes on from here, so follow_resume_check can still press Back when the warp is
    // waiting for a pause that has not ended.
    controller.pending_warp = std::move(request);
    return false;
}

// Step 9.
void follow_resume_check(DirectoryController& controller, const TickFacts& facts) {
    std::optional<ResumeCheck> check = std::exchange(controller.resume_check, std::nullopt);
    if (!check) return;
    const bool ready = facts.usable && is_selection_over() && !controller.open;
    const Duration elapsed = facts.now - check->time;
    // One tick that is not ready drops the check for good. That is the normal end: once the game
    // has left its pause, usable is false. If it is still paused at 200 ms the check is kept, and
    // at 510 ms Back is sent.
    if (!ready || elapsed > kResumeLimit) return;
    if (elapsed < kResumeWait) {
        controller.resume_check = std::move(check);
        return;
    }
    // The profile and the player are compared once more, so that Back is not sent into a menu that
    // now belongs to another session.
    if (!is_same_folder(check->save_folder, find_save_folder_view())) return;
    auto player = get_player_ped();
    if (!player || *player != check->player) return;
    // The Back itself is requested inside the log call's arguments, so removing this line would
    // remove the action as well.
    logf("directory: still paused after Escape, frontend Back {}",
         debug_form(frontend_control(kFrontendBack)));
}

void run_directory_tick(DirectoryController& controller) {
    TickFacts facts;
    facts.now = tick_now();
    if (!controller.open && !controller.pending_warp && !controller.resume_check) {
        // A pending selection skips the wait, so that a choice is acted on at the next tick.
        // Otherwise an idle controller checked at 1000 ms looks again at 1060 ms with a pause key,
        // or at 1180 ms without one.
        if (!is_selection_pending() && facts.now < controller.next_check) return;
        controller.next_check =
            facts.now + (controller.start.pause_key ? kCheckWithPauseKey : kCheckWithoutPauseKey);
    }
    facts.paused = is_game_paused();
    facts.clear = is_player_clear();
    // Comes before usable is worked out, because it brings free_roam_before_pause up to date for
    // that test and sets long_pause.
    keep_pause_bookkeeping(controller, facts);
    facts.focused = host_game_active();
    if (offer_pending_warp(controller, facts)) return;

    // The focus is required for opening but not for staying open, so switching to another window
    // does not close the directory.
    facts.usable = facts.paused && controller.free_roam_before_pause && facts.clear &&
                   (facts.focused || controller.open.has_value());
    if (facts.usable) {
        // Asked last, and just when everything else holds, which spares the call on other ticks. A
        // failed answer counts as not usable.
        auto menu = is_pause_menu_usable(controller.start.mission_flag);
        facts.usable = menu && *menu;
    }
    follow_resume_check(controller, facts);

    if (!facts.usable) {
        const bool was_open = controller.open.has_value();
        if (was_open) controller.open.reset();
        // Logged when a directory or a choice is actually lost, so that ordinary ticks outside the
        // pause do not fill the log.
        if (was_open || is_selection_pending()) {
            logf("directory: unavailable, paused {}, focused {}, clear {}, free {}",
                 yes_no(facts.paused), yes_no(facts.focused), yes_no(facts.clear),
                 yes_no(controller.free_roam_before_pause));
            clear_directory_selection();
        }
        // Something began while the game was paused, so this pause no longer counts as one entered
        // from free roam, even if the player becomes clear again before it ends.
        if (facts.paused && !facts.clear) controller.free_roam_before_pause = false;
        return;
    }
    if (!controller.open) {
        if (facts.long_pause) open_directory(controller, facts);
        return;
    }
    OpenDirectory open = std::move(*controller.open);
    // A moved-from optional still has a value. Without the reset, a close would leave an emptied
    // state behind that the next tick takes for an open directory.
    controller.open.reset();
    tick_open_directory(controller, std::move(open), facts);
}

}  // namespace

void start_directory_controller(DirectoryControllerStart start) {
    ControllerSlot& slot = controller_slot();
    std::lock_guard lock(slot.mutex);
    // A second start is ignored and its settings are dropped; the first controller stays as it is.
    if (slot.controller) return;
    DirectoryController& controller = slot.controller.emplace();
    // These values are read before `start` is moved into the controller below.
    controller.next_check = start.first_check;
    controller.hint_pending = start.hint_pending;
    controller.start = std::move(start);
    slot.idle_check = controller.next_check;
    // Stored last and with release order, so a thread that reads true with acquire also sees the
    // idle check written before it.
    controller_present.store(true, std::memory_order_release);
}

bool is_directory_controller_present() {
    return controller_present.load(std::memory_order_acquire);
}

bool is_directory_ready() {
    ControllerSlot& slot = controller_slot();
    // Tries the lock instead of waiting, so a caller is not held up by a running tick. False can
    // therefore also mean that the mutex was busy, not just that there is no controller.
    std::unique_lock lock(slot.mutex, std::try_to_lock);
    return lock.owns_lock() && slot.controller.has_value();
}

void directory_tick() {
    // Both reads answer as the locked tick would: the flag and the due time are written under
    // the slot's mutex at each change, and the choice is the board's word either way.
    if (!is_directory_controller_present()) return;
    ControllerSlot& slot = controller_slot();
    if (!slot.idle_check.is_due(tick_now()) && !is_selection_pending()) return;
    std::lock_guard lock(slot.mutex);
    if (!slot.controller) return;
    DirectoryController& controller = *slot.controller;
    run_directory_tick(controller);
    // The same idle test as at the head of run_directory_tick. The two must stay alike, or the
    // early return above could skip ticks that an open directory, a warp or a resume check depends
    // on.
    if (!controller.open && !controller.pending_warp && !controller.resume_check) {
        slot.idle_check = controller.next_check;
    } else {
        slot.idle_check.reset();
    }
}

}  // namespace marrowick
