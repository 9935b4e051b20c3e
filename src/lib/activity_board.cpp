/*
 * Keeps the state of each activity in its own atomic word, which the publish functions overwrite
 * and the predicates read without a lock. The release store pairs with the acquire load, so a
 * reader that sees a published word also sees what the owner wrote before it. A word of 0 means
 * idle; only the directory's word also needs the clock, because its moment passes without anyone
 * clearing it. Questions about several activities load the words one after another, so their
 * answer is not a snapshot of one moment.
 */
#include "lib/activity_board.hpp"

#include <array>
#include <atomic>
#include <bit>

#include "lib/clock.hpp"

namespace marrowick {
namespace {

// One word per activity, 0 while it is idle. The purchase's word holds its phase above its key,
// the styling's the flag bit above its place, the workout's the thread id, the directory's the
// moment; every other word is 0 or 1.
constinit std::array<std::atomic<uint64_t>, kActivityCount> board_words{};

// Bit 32 lies just above the 32-bit place, so place 0 is stored as 0x100000000 and stays distinct
// from the idle 0.
constexpr uint64_t kStylingTarget = uint64_t{1} << 32;

// The enumerator's number is the index and is not range-checked, so `kActivityCount` has to grow
// with the enum.
std::atomic<uint64_t>& word_of(Activity activity) {
    return board_words[static_cast<size_t>(activity)];
}

void store(Activity activity, uint64_t word) {
    word_of(activity).store(word, std::memory_order_release);
}

uint64_t load(Activity activity) {
    return word_of(activity).load(std::memory_order_acquire);
}

void store_flag(Activity activity, bool under_way) {
    store(activity, under_way ? 1 : 0);
}

bool is_set(Activity activity) {
    return load(activity) != 0;
}

}  // namespace

std::string_view activity_name(Activity activity) {
    switch (activity) {
        case Activity::FixtureActivity:
            return "a fixture's activity";
        case Activity::Workout:
            return "a gym workout";
        case Activity::Landing:
            return "a landing";
        case Activity::Trip:
            return "a trip";
        case Activity::ReturnHome:
            return "the return home";
        case Activity::Styling:
            return "a styling step";
        case Activity::YardMove:
            return "a yard move";
        case Activity::OutsideEdit:
            return "an outside edit";
        case Activity::Purchase:
            return "a purchase";
        case Activity::HomeEditor:
            return "the furniture editor";
        case Activity::PartnerWalk:
            return "the partner's walk";
        case Activity::Creation:
            return "a creation";
        case Activity::DirectoryChoice:
            return "a directory choice";
        case Activity::HomeSale:
            return "a home sale";
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new one; this line answers for a value outside the enum.
    return "an activity";
}

// ---- Publishing ------------------------------------------------------------------------------

void publish_purchase(PurchasePhase phase, uint32_t key) {
    // Phase and key go out in one store, so a reader cannot pair the phase of one purchase with
    // the key of another. Paying (1) with key 5 gives 0x100000005. None stores a plain 0 whatever
    // the key, since a leftover key would read as a purchase under way.
    store(Activity::Purchase,
          phase == PurchasePhase::None ? 0 : uint64_t{static_cast<uint8_t>(phase)} << 32 | key);
}

void publish_landing(bool under_way) {
    store_flag(Activity::Landing, under_way);
}

void publish_trip(bool under_way) {
    store_flag(Activity::Trip, under_way);
}

void publish_return_home(bool under_way) {
    store_flag(Activity::ReturnHome, under_way);
}

void publish_styling(std::optional<uint32_t> place) {
    store(Activity::Styling, place ? kStylingTarget | *place : 0);
}

void publish_yard_move(bool under_way) {
    store_flag(Activity::YardMove, under_way);
}

void publish_outside_edit(bool under_way) {
    store_flag(Activity::OutsideEdit, under_way);
}

void publish_fixture_activity(bool under_way) {
    store_flag(Activity::FixtureActivity, under_way);
}

void publish_workout(uint32_t thread_id) {
    store(Activity::Workout, thread_id);
}

void publish_home_editor(bool open) {
    store_flag(Activity::HomeEditor, open);
}

void publish_partner_walk(bool under_way) {
    store_flag(Activity::PartnerWalk, under_way);
}

void publish_creation_busy(bool busy) {
    store_flag(Activity::Creation, busy);
}

void publish_home_sale(bool under_way) {
    store_flag(Activity::HomeSale, under_way);
}

void publish_directory_selection(uint64_t until) {
    store(Activity::DirectoryChoice, until);
}

// ---- Asking ----------------------------------------------------------------------------------

bool is_purchase_under_way() {
    return is_set(Activity::Purchase);
}

std::optional<uint32_t> purchase_under_way_key() {
    const uint64_t word = load(Activity::Purchase);
    if (word == 0) return std::nullopt;
    // The cast drops the phase in the upper half and keeps the key. The test above looks at the
    // whole word, so a key of 0 is still returned while a purchase runs.
    return static_cast<uint32_t>(word);
}

bool is_landing_under_way() {
    return is_set(Activity::Landing);
}

bool is_trip_under_way() {
    return is_set(Activity::Trip);
}

bool is_return_home_under_way() {
    return is_set(Activity::ReturnHome);
}

bool is_styling_pending() {
    return is_set(Activity::Styling);
}

std::optional<uint32_t> styling_pending_place() {
    const uint64_t word = load(Activity::Styling);
    if (word == 0) return std::nullopt;
    // Cuts off the flag bit, which leaves the place, 0 included.
    return static_cast<uint32_t>(word);
}

bool is_yard_edit_under_way() {
    return is_outside_edit_under_way() || is_set(Activity::YardMove);
}

bool is_outside_edit_under_way() {
    return is_set(Activity::OutsideEdit);
}

bool is_fixture_action_under_way() {
    return is_set(Activity::FixtureActivity);
}

bool is_gym_in_use() {
    return workout_thread() != 0;
}

uint32_t workout_thread() {
    return static_cast<uint32_t>(load(Activity::Workout));
}

bool is_home_editor_open() {
    return is_set(Activity::HomeEditor);
}

bool is_partner_walking() {
    return is_set(Activity::PartnerWalk);
}

bool is_home_sale_under_way() {
    return is_set(Activity::HomeSale);
}

uint64_t directory_selected_until() {
    return load(Activity::DirectoryChoice);
}

bool is_directory_selected_recently() {
    // Loaded once, so both tests below judge the same moment even if another choice is published
    // in between. With a moment of 5000 the answer is true at 4999 ms and false at 5000.
    const uint64_t until = directory_selected_until();
    return until != 0 && program_millis() < until;
}

bool is_under_way(Activity activity) {
    switch (activity) {
        case Activity::DirectoryChoice:
            // This word stays nonzero after its moment has passed, so the plain test below would
            // go on reporting an old choice.
            return is_directory_selected_recently();
        default:
            return is_set(activity);
    }
}

std::optional<Activity> first_under_way(ActivitySet activities) {
    // The set's activities only, in their order.
    for (uint32_t bits = activities.bits(); bits != 0; bits &= bits - 1) {
        // The lowest set bit is the next activity in enum order, and the loop then clears it.
        // `kPlayerHeld` has bits 0x203, so numbers 0, 1 and 9 are asked in turn. An empty set
        // skips the loop and yields none.
        const auto activity = static_cast<Activity>(std::countr_zero(bits));
        if (is_under_way(activity)) return activity;
    }
    return std::nullopt;
}

bool is_player_held() {
    return first_under_way(kPlayerHeld).has_value();
}

std::optional<BusyReason> busy_reason(const BusyCheck& check) {
    const std::optional<Activity> activity = first_under_way(check.activities);
    if (!activity) return std::nullopt;
    // The text is handed on as a view, so the check's words must outlive the returned reason, as
    // string literals do.
    return BusyReason{*activity, check.text};
}

}  // namespace marrowick
