// The activity board: what each feature has under way that the others hold back for (a
// purchase, a home's sale, a landing, the open furniture editor, a fixture's activity and the
// rest). Each activity has one owner, which publishes it here at each change of its phase, under
// its own lock and after the change; every other feature asks the board through the one-line
// predicates below instead of the owner's state, so that no feature includes another one's
// headers, and no flag lives outside its owner, only to be read. The board is one word per
// activity, an atomic read without a lock.
//
// For each predicate its comment says whether the answer can differ from a read of the owner's
// own state under the owner's mutex. The rule that keeps them together: the owner publishes
// inside its lock, after the change is complete, so a reader that sees an activity idle sees it
// only once the owner's last step is done, and one that sees it under way sees the change that
// started it. Readers on the script thread, where almost every owner runs, cannot tell the two
// reads apart; a reader elsewhere gets the last published phase instead of waiting for the lock.
//
// Sections:
//   1. The activities
//   2. Publishing: the owners
//   3. Asking: the predicates
//   4. The checks that refuse while another activity is under way
//
// Threads: any thread (one atomic word per activity); each owner publishes from the threads
// named at its function.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace marrowick {

// ---- 1. The activities ---------------------------------------------------------------------

// In the order in which `first_under_way` and `busy_reason` look at them.
enum class Activity : uint8_t {
    FixtureActivity,  // one of the fixtures' own activities holds the player
    Workout,          // a gym workout runs on one of the owner's gym pieces
    Landing,          // the landing of a quick warp (or of the return home)
    Trip,             // a hop-by-hop trip
    ReturnHome,       // the return home after a load
    Styling,          // an entity-set styling target is set
    YardMove,         // a yard move that is not yet placed
    OutsideEdit,      // an outside edit's step
    Purchase,         // the one purchase under way
    HomeEditor,       // the furniture editor is open
    PartnerWalk,      // the visiting partner walks to a guest chair
    Creation,         // a creation task waits for a game script or is being built
    DirectoryChoice,  // a choice in the directory less than 4 s old
    HomeSale,         // a home's sale whose owned-file change the writer has not answered yet
};
inline constexpr size_t kActivityCount = 14;

// The activity in the log's words ("a purchase", "the furniture editor").
std::string_view activity_name(Activity activity);

// A set of activities, for the checks that ask about several at once.
class ActivitySet {
public:
    constexpr ActivitySet(std::initializer_list<Activity> activities) {
        for (Activity activity : activities)
            bits_ |= uint32_t{1} << static_cast<uint32_t>(activity);
    }
    constexpr bool contains(Activity activity) const {
        return (bits_ >> static_cast<uint32_t>(activity) & 1) != 0;
    }
    // One bit per activity, by its number.
    constexpr uint32_t bits() const { return bits_; }

private:
    uint32_t bits_ = 0;
};

// The phase of the purchase under way: the purchase's own record keeps it.
enum class PurchasePhase : uint8_t {
    None,            // no purchase under way
    Paying,          // the "asked to pay" line is being written, or the spend request was made
                     // and the money is awaited
    WaitingForItem,  // the money was taken (or a claim of keys began); the item, the owned row
                     // or the last line is awaited
};

// ---- 2. Publishing: the owners -------------------------------------------------------------

// The purchase (buy/purchase.hpp), under its mutex, on the script thread: the phase and the
// property key of the purchase under way (the key means nothing with `PurchasePhase::None`).
void publish_purchase(PurchasePhase phase, uint32_t key);

// Quick warp's landing, under the landing mutex, on the script thread.
void publish_landing(bool under_way);
// Hop-by-hop travel, under the trip mutex, on the script thread: true while the trip state is
// not idle.
void publish_trip(bool under_way);
// The return home after a load, under its mutex, on the script thread: true while its phase is
// Returning. Published only once its session exists, so that until then it counts as idle.
void publish_return_home(bool under_way);
// Interior styling, under the styling mutex, on the script thread: the styled place while a
// target is set, none otherwise.
void publish_styling(std::optional<uint32_t> place);
// The yard tick, under the yard mutex, on the script thread: true while a yard move exists that
// is not in its placed stage.
void publish_yard_move(bool under_way);
// The outside edits, under their mutex, on the script thread: true while a step is held.
void publish_outside_edit(bool under_way);
// The fixtures tick, under its state's lock at the end of every tick, on the script thread:
// true while one of the fixtures' own activities (the safe's panel or a cash move awaiting
// confirmation, the fridge visit, the bed's alarm chooser, a sleep, the wardrobe visit, the
// shower) holds the player; a playing television or an offered prompt does not.
void publish_fixture_activity(bool under_way);
// The gym: the gym natives' detour on a game script thread publishes the id of the gym script's
// thread that runs the workout; the gym tick publishes 0 when the workout ends.
void publish_workout(uint32_t thread_id);
// The home editor, on the script thread: true when the furniture editor opens, false when it
// closes.
void publish_home_editor(bool open);
// The partner tick, under the partner's mutex, on the script thread: true from the walking
// request to a guest chair until it ends.
void publish_partner_walk(bool under_way);
// Entity creation (making/creation_tasks.hpp), on the script thread: true when a task is
// stored, then after each making tick its `is_creation_busy`.
void publish_creation_busy(bool busy);
// The sale of a home (home/home_editor.hpp), under the home state's lock, on the script thread:
// true from the sale's hand-over to the writer until its last step (the credit's notice) is
// done, or its refusal shown.
void publish_home_sale(bool under_way);
// The directory (`select_directory`), on any thread (the pause-menu detours run on game
// threads): the moment, in milliseconds of `program_millis`, until which a choice counts as
// just made; 0 clears it.
void publish_directory_selection(uint64_t until);

// ---- 3. Asking: the predicates -------------------------------------------------------------

// Whether a purchase is under way (its spend or add request awaits the game); also named the
// pending purchase's phase "not None". The purchase publishes inside its mutex on every way out
// of the buy command and of each poll step, after the record changed: "under way" before the
// mutex is released, "idle" only after the last step (the ledger's last line, the notices and
// the save request). On the script thread, where the command and the poll run, this answers
// exactly as a read under the mutex; elsewhere it answers the phase from before a command in
// progress where the locked read would wait for it.
bool is_purchase_under_way();
// The key of the purchase under way; none while none is. Published with the phase, in one word,
// so the two always belong together.
std::optional<uint32_t> purchase_under_way_key();

// Whether a quick-warp landing runs (its phase is not none). Answers as the read under the
// landing mutex when the landing publishes after each change inside it.
bool is_landing_under_way();
// Whether a hop-by-hop trip is under way (the trip state is not idle). Nothing starts a trip,
// so it answers false for the whole run, as the read under the trip mutex does.
bool is_trip_under_way();
// Whether the return home after a load runs (its phase is Returning); false before its session
// exists. Answers as the read under the return state's mutex when the return home publishes
// after each change of its phase inside that mutex.
bool is_return_home_under_way();
// Whether a styling target is set, and the styled place with it; the pair that the read under
// the styling mutex gives. Nothing sets a target, so both answer none for the whole run.
bool is_styling_pending();
std::optional<uint32_t> styling_pending_place();
// Whether an outside edit or a yard move is being worked: `is_outside_edit_under_way`, or a yard
// move not yet placed. The two are published by their owners each under its own mutex, as the
// owners' own question reads them one after the other, never both at once.
bool is_yard_edit_under_way();
// Whether an outside edit holds a step; false while the outside edits were never loaded.
bool is_outside_edit_under_way();
// Whether one of the fixtures' own activities holds the player; also named `fixtures_busy`,
// `fixture_activity_under_way` and `fixture_action_flag`. The fixtures publish it once per tick
// as their own flag was written, so it answers as that flag does.
bool is_fixture_action_under_way();
// Whether a gym workout runs on one of the owner's gym pieces; also named `workout_thread` not
// 0, `gym_session` and `gym_activity_word`. The thread id is the workout's own word, so this
// answers as that word does.
bool is_gym_in_use();
// The id of the gym script's thread that runs the workout, 0 when none.
uint32_t workout_thread();
// Whether the furniture editor is open; also named `editor_open` and `home_editor_open`. The
// editor's own flag, so it answers as that flag does.
bool is_home_editor_open();
// Whether the visiting partner walks to a guest chair.
bool is_partner_walking();
// Whether a home's sale is under way: its owned-file change is with the writer, or its answer
// not yet carried out. The home state's own flag (its pending sale), published under its lock,
// so on the script thread this answers as a read under that lock.
bool is_home_sale_under_way();
// The moment until which a directory choice counts as just made, in milliseconds of
// `program_millis`; 0 while none was made. The directory's own word, so every read is as the
// directory's.
uint64_t directory_selected_until();
// Whether the directory was chosen less than 4 s ago: the moment is set and the clock is below
// it.
bool is_directory_selected_recently();

// Whether the activity is under way. The creation task has no predicate of its own here:
// `is_creation_busy` (making/creation_tasks.hpp) is the making side's exact read, and every
// feature that asks it makes entities through that header anyway. The board's copy serves the
// checks that ask about several activities at once; it may say busy a little longer than the
// exact read (a task that the hook could not ask for, a pet's task cancelled: until the next
// making tick), never shorter, since only the script thread stores a task and it publishes the
// task before it returns.
bool is_under_way(Activity activity);

// The first activity of the set that is under way, in the order of `Activity`.
std::optional<Activity> first_under_way(ActivitySet activities);

// ---- 4. The checks that refuse while another activity is under way ----------------------------

// The activities that hold the player in place: the sale signs put up no prompt and act on no
// press, the notices show no HUD tip, the yard and the outside edits apply nothing meanwhile.
inline constexpr ActivitySet kPlayerHeld{Activity::FixtureActivity, Activity::Workout,
                                         Activity::HomeEditor};
bool is_player_held();

// A check that refuses while one of its activities is under way, and its words.
struct BusyCheck {
    ActivitySet activities;
    std::string_view text;
};

// The home editor's and the pets' free-roam check. The player sees the words: the caller passes
// the same words to `tr` as a literal, where the texts' test finds them.
inline constexpr BusyCheck kFreeRoamBusy{
    {Activity::FixtureActivity, Activity::Workout, Activity::Landing, Activity::Trip,
     Activity::ReturnHome, Activity::Styling, Activity::YardMove, Activity::OutsideEdit,
     Activity::Purchase, Activity::HomeSale},
    "Finish the current activity first"};
// The quick warp's check of its request; the refusal is translated with the warp's other
// refusals.
inline constexpr BusyCheck kQuickWarpBusy{
    {Activity::Purchase, Activity::ReturnHome, Activity::YardMove, Activity::OutsideEdit,
     Activity::Styling},
    "Finish the current activity first."};
// The yard's check of the player before a move (a log text).
inline constexpr BusyCheck kYardPlayerBusy{
    {Activity::Landing, Activity::Trip, Activity::ReturnHome, Activity::Styling},
    "finish the current interaction first"};

// What a check found: the first of its activities under way, and the check's words.
struct BusyReason {
    Activity activity;
    std::string_view text;
};

// The refusal of the check; none while none of its activities is under way.
std::optional<BusyReason> busy_reason(const BusyCheck& check);

}  // namespace marrowick
