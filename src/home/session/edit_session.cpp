#include "home/session/edit_session.hpp"

#include <algorithm>
#include <limits>

#include "home/bill/furniture_bill.hpp"
#include "home/world/world_upkeep.hpp"
#include "language/translations.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

constexpr float kNearestDistance = 1.0f;
constexpr float kFarthestDistance = 56.0f;

uint32_t add_held(uint32_t a, uint32_t b) {
    const uint64_t sum = uint64_t{a} + b;
    return sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(sum);
}

bool is_sale_possible(const HomeVisit& visit) {
    return !is_fixed(visit) && visit.interior == 0;
}

std::optional<uint32_t> sale_credit(const HomeVisit& visit) {
    // A home's proof holds the price paid in its second word.
    if (visit.identity.source != PropertySource::Home) return std::nullopt;
    const uint64_t percent = read_settings()->sale_credit_percent;
    return static_cast<uint32_t>(visit.identity.second * percent / 100);
}

// Whether the settings page takes the kind now.
bool is_page_action(uint8_t kind) {
    return kind == editor_action::kToggleSettings || kind == editor_action::kClose ||
           kind == editor_action::kCancel ||
           (kind >= editor_action::kLockDoors && kind <= editor_action::kConfirm);
}

float stepped(const std::optional<float>& stored, float fallback, int32_t step) {
    return std::clamp(stored.value_or(fallback) + static_cast<float>(step), kNearestDistance,
                      kFarthestDistance);
}

// What one action did to the step.
enum class Handled : uint8_t { GoOn, Stop };

struct StepState {
    SessionOutcome outcome = SessionOutcome::Nothing;
};

Handled handle(EditSession& session, const HomeVisit& visit, HomeLayout& layout,
               const EditorAction& action, StepState& step) {
    using namespace editor_action;
    if (session.settings_page_open && !is_page_action(action.kind)) return Handled::GoOn;
    const bool page = session.settings_page_open;
    const bool shown = session.confirmation != confirmation::kNone;
    switch (action.kind) {
        case kToggleSettings:
            if (!is_editable(visit)) return Handled::GoOn;
            session.shelf_open = false;
            session.settings_page_open = !session.settings_page_open;
            session.confirmation = confirmation::kNone;
            session.status.clear();
            return Handled::GoOn;
        case kClose:
            session.close_requested = true;
            return Handled::Stop;
        case kCancel:
            session.status.clear();
            if (shown) {
                session.confirmation = confirmation::kNone;
            } else if (page && is_editable(visit)) {
                session.settings_page_open = false;
            } else {
                step.outcome = SessionOutcome::Close;
                return Handled::Stop;
            }
            return Handled::GoOn;
        case kLockDoors:
        case kStepDistance:
        case kResetDistances:
            if (!page || shown || is_fixed(visit)) return Handled::GoOn;
            if (action.kind == kLockDoors) {
                layout.access.locked = !layout.access.locked;
            } else if (action.kind == kResetDistances) {
                layout.access.gate.reset();
                layout.access.garage.reset();
            } else if (action.flag == 0) {
                layout.access.gate = stepped(layout.access.gate, kDefaultGateDistance,
                                             static_cast<int32_t>(action.a));
            } else {
                layout.access.garage = stepped(layout.access.garage, kDefaultGarageDistance,
                                               static_cast<int32_t>(action.a));
            }
            step.outcome = SessionOutcome::Changed;
            return Handled::Stop;
        case kOpenConfirmation:
            if (!page || shown) return Handled::GoOn;
            if ((action.flag == confirmation::kRestore && !layout.rows.empty()) ||
                (action.flag == confirmation::kSell && is_sale_possible(visit))) {
                session.confirmation = action.flag;
            }
            session.status.clear();
            return Handled::GoOn;
        case kConfirm:
            if (!page || !shown || session.confirmation != action.flag) return Handled::GoOn;
            if (action.flag == confirmation::kRestore && !layout.rows.empty()) {
                step.outcome = SessionOutcome::Restore;
                return Handled::Stop;
            }
            if (action.flag == confirmation::kSell && is_sale_possible(visit)) {
                step.outcome = SessionOutcome::Sell;
                return Handled::Stop;
            }
            return Handled::GoOn;
        default:
            return Handled::GoOn;
    }
}

}  // namespace

EditSession new_edit_session() {
    return {};
}

bool is_edit_under_way(const EditSession&) {
    return false;
}

bool does_search_hold_keyboard(const EditSession& session) {
    return session.shelf_open && session.search_holds_keyboard;
}

bool is_editable(const HomeVisit& visit) {
    return visit.interior != 0 || visit.lot;
}

bool is_fixed(const HomeVisit& visit) {
    return visit.identity.source != PropertySource::Home;
}

Result<SessionOutcome> placement_step(EditSession& session, const HomeVisit& visit, HomeWorld&,
                                      HomeLayout& layout, std::vector<EditorAction> actions,
                                      float aspect) {
    session.aspect = aspect;
    if (session.close_requested && !is_edit_under_way(session)) return SessionOutcome::Close;
    std::vector<EditorAction> queue = std::move(session.deferred);
    session.deferred.clear();
    queue.insert(queue.end(), actions.begin(), actions.end());
    StepState step;
    for (size_t index = 0; index < queue.size(); ++index) {
        if (handle(session, visit, layout, queue[index], step) == Handled::GoOn) continue;
        // An access change waits for its store before the rest; a close request or a close
        // ends the handling.
        if (step.outcome == SessionOutcome::Changed) {
            session.deferred.assign(queue.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                                    queue.end());
        }
        break;
    }
    return step.outcome;
}

SessionView make_session_view(const EditSession& session, const HomeVisit& visit, const HomeWorld&,
                              const HomeLayout& layout, LayoutSaveStatus status) {
    const uint8_t save_state = static_cast<uint8_t>(status);
    std::string text = session.status;
    if (status == LayoutSaveStatus::Unsaved) {
        text = std::string(tr("Save failed. Retrying. Keep the game open."));
    }
    SessionView view;
    view.first = TitleView{visit.name};
    view.second =
        ToolbarView{add_held(furniture_bill_outstanding(), sum_added_prices(session, layout)),
                    save_state,
                    false,
                    false,
                    session.settings_page_open,
                    is_editable(visit)};
    if (session.settings_page_open) {
        SettingsPageView page;
        page.status = std::move(text);
        page.mode = session.confirmation;
        if (!is_fixed(visit)) page.sale_credit = sale_credit(visit);
        page.changes = layout.rows.size();
        page.gate = layout.access.gate;
        page.garage = layout.access.garage;
        page.locked = layout.access.locked;
        page.player_inside = visit.interior != 0;
        view.third = std::move(page);
    } else {
        view.third = SelectionView{std::move(text), false, std::nullopt, 1};
    }
    return view;
}

void clear_preview(EditSession& session, HomeWorld&) {
    session.deferred.clear();
}

void clear_pending_edit(EditSession& session, uint64_t, HomeWorld& world) {
    clear_preview(session, world);
}

uint32_t sum_added_prices(const EditSession& session, const HomeLayout& layout) {
    uint32_t sum = 0;
    for (const LayoutRow& row : layout.rows) {
        if (row.key.instance_id == 0) continue;
        auto price = session.added_prices.find(row.key.instance_id);
        if (price != session.added_prices.end()) sum = add_held(sum, price->second);
    }
    return sum;
}

Status restore_original_layout(EditSession& session, uint64_t image_base, HomeWorld& world,
                               HomeLayout& layout, bool saving) {
    if (session.confirmation != confirmation::kRestore || !session.settings_page_open ||
        is_edit_under_way(session) || layout.rows.empty()) {
        return fail(std::string(tr("No layout changes to restore")));
    }
    if (saving) return fail(std::string(tr("Wait until your layout is saved")));
    clear_pending_edit(session, image_base, world);
    reset_home_world(world, std::nullopt, std::nullopt);
    if (!world.changed_pieces.empty()) {
        return fail(std::string(tr("Some pieces could not be restored. Try again.")));
    }
    layout.rows.clear();
    session.status = std::string(tr("Original layout restored."));
    session.added_prices.clear();
    session.shelf_open = false;
    session.search_holds_keyboard = false;
    session.confirmation = confirmation::kNone;
    session.close_requested = false;
    return {};
}

}  // namespace marrowick
