// The sale step.
//
// Sections:
//   1. The sale's state
//   2. The prompts in the game
//   3. The scan: retiring, then offering
//   4. The presses
//   5. The tick
#include "sale/sale_tick.hpp"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "buy/purchase.hpp"
#include "catalogue/catalogue.hpp"
#include "language/hud_markup.hpp"
#include "language/hud_texts.hpp"
#include "language/translations.hpp"
#include "language/ui_language.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/numbers.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/position_cells.hpp"
#include "owned/owned_keys.hpp"
#include "props/sign_props.hpp"
#include "sale/signs_table.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// ---- 1. The sale's state -------------------------------------------------------------------

constexpr Duration kScanInterval = std::chrono::seconds(1);

// What a prompt's words were made of: the same language, name, price and standing against the
// home credit make the same words, so a scan compares these before it makes words anew.
struct LabelInputs {
    UiLanguage language = UiLanguage::English;
    std::string name;
    uint32_t price = 0;
    bool in_credit = false;
    bool operator==(const LabelInputs&) const = default;
};

// A prompt that the tick put up at a sign.
struct SignPrompt {
    std::string label;  // the words shown; empty while the game has not taken them
    std::optional<LabelInputs> label_of;  // what `label` was made of, none when it is empty
    std::optional<uint32_t> price;
    uint64_t handle = 0;  // the creation native's 32-bit answer
    PropertyKey key = 0;
    SaleSign sign;
    bool for_sale = false;  // the scan's mark: a row still offers it at its price and sign
};

struct SaleState {
    std::mutex mutex;
    std::vector<SignPrompt> prompts;  // at most one per key
    // The place of each prompt in `prompts` by its key.
    std::unordered_map<PropertyKey, size_t> prompt_at;
    std::vector<SaleSign> nearby;  // within reach at the last scan
    std::optional<Instant> next_scan;
    bool scan_ok = false;  // the last scan ran to its end
    std::string status;    // the last failure, logged when it changes
    // The sign props' count of changes that the last hand-over answered; none until the first
    // hand-over after each scan, which changes what is handed over.
    std::optional<uint64_t> handed_over;
};

SaleState& sale_state() {
    static auto* state = new SaleState();
    return *state;
}

// ---- 2. The prompts in the game ------------------------------------------------------------

// The handle of a new prompt at the point; 0 when the game refused it.
Result<uint64_t> make_prompt(const Vector3& at) {
    const auto position = position_cells(at);
    const std::array<uint64_t, 11> cells{kSalePromptKind, position[0], position[1]};
    auto answer = call_native_cell(kMakePromptNative, cells);
    if (!answer) return fail(answer.error());
    return static_cast<uint32_t>(*answer);
}

Status remove_prompt(uint64_t handle) {
    const std::array<uint64_t, 1> cells{handle};
    return call_native(kRemovePromptNative, cells, {});
}

Result<bool> is_prompt_pressed(uint64_t handle) {
    const std::array<uint64_t, 1> cells{handle};
    return call_native_byte_bool(kPromptPressedNative, cells);
}

// ---- 3. The scan: retiring, then offering --------------------------------------------------

// What one scan reads once: whether someone is busy, the owned keys with the home credit of
// the same read, and the player's position.
struct ScanView {
    bool busy = false;
    bool signs_on = false;
    OwnedKeys owned;
    Vector3 player;
};

SignPrompt* find_prompt(SaleState& state, PropertyKey key) {
    auto found = state.prompt_at.find(key);
    return found == state.prompt_at.end() ? nullptr : &state.prompts[found->second];
}

// Marks each prompt whose home some row still offers here at the prompt's price with the
// prompt's sign: one pass over the table, each row's prompt found by its key.
void mark_prompts_for_sale(SaleState& state, const std::vector<Property>& table,
                           const ScanView& view) {
    for (SignPrompt& prompt : state.prompts)
        prompt.for_sale = false;
    if (!view.signs_on || state.prompts.empty()) return;
    for (const Property& row : table) {
        SignPrompt* prompt = find_prompt(state, row.key);
        if (prompt == nullptr || prompt->for_sale || row.price != prompt->price) continue;
        if (!is_for_sale_here(row, view.owned)) continue;
        const std::optional<SaleSign> sign = sale_sign_position(row);
        if (sign && *sign == prompt->sign) prompt->for_sale = true;
    }
}

// A prompt stays while its home is for sale here at the same price with the same sign, and,
// unless someone is busy, while its sign prop stands or the player is out of reach.
bool keeps_prompt(const SignPrompt& prompt, const ScanView& view) {
    if (!prompt.for_sale) return false;
    return view.busy || !is_near_sale_sign(prompt.sign, view.player, kSaleSignReach) ||
           is_sign_prop_standing(prompt.sign);
}

Status retire_stale_prompts(SaleState& state, const std::vector<Property>& table,
                            const ScanView& view) {
    mark_prompts_for_sale(state, table, view);
    for (size_t i = 0; i < state.prompts.size();) {
        SignPrompt& prompt = state.prompts[i];
        if (keeps_prompt(prompt, view)) {
            ++i;
            continue;
        }
        if (Status removed = remove_prompt(prompt.handle); !removed) return removed;
        logf("sale: retired sign prompt {:08x}", prompt.key);
        state.prompt_at.erase(prompt.key);
        if (i + 1 != state.prompts.size()) {
            prompt = std::move(state.prompts.back());
            state.prompt_at[prompt.key] = i;
        }
        state.prompts.pop_back();
    }
    return {};
}

LabelInputs label_inputs(const Property& row, const ScanView& view) {
    const uint32_t price = *row.price;
    return {current_language(), row.name, price, price <= view.owned.home_credit()};
}

// Whether the row's label would be the one made of these inputs; compared without a copy.
bool has_label_inputs(const LabelInputs& inputs, const Property& row, const ScanView& view) {
    const uint32_t price = *row.price;
    return inputs.language == current_language() && inputs.name == row.name &&
           inputs.price == price && inputs.in_credit == (price <= view.owned.home_credit());
}

std::string make_label(const LabelInputs& inputs) {
    if (inputs.price == 0) return tr_format("Claim {} for free", inputs.name);
    if (!inputs.in_credit) return tr_format("Buy {}, {}", inputs.name, format_money(inputs.price));
    return tr_format("Buy {}, {} in home credit", inputs.name, format_money(inputs.price));
}

// Puts up a prompt at the sign and gives it its words; words the game did not take are only
// logged, and the next scan gives them again.
Status offer_prompt(SaleState& state, const Property& row, const SaleSign& sign,
                    LabelInputs inputs) {
    const Vector3 at = sign_front_point(sign);
    auto handle = make_prompt(at);
    if (!handle) return fail(handle.error());
    if (*handle == 0) return failf("the game refused a prompt at {}", row.name);
    std::string label = make_label(inputs);
    SignPrompt prompt{label, std::move(inputs), row.price, *handle, row.key, sign, true};
    if (Status worded = set_prompt_text(*handle, label); worded) {
        logf("sale: \"{}\" offered on the sign of {} at {} (interaction {})", label, row.name,
             format_shortest_point(at), *handle);
    } else {
        logf("sale: a sign prompt for {} (interaction {}) without its words: {}", row.name, *handle,
             worded.error());
        prompt.label.clear();
        prompt.label_of.reset();
    }
    state.prompt_at[row.key] = state.prompts.size();
    state.prompts.push_back(std::move(prompt));
    return {};
}

Status offer_prompts(SaleState& state, const std::vector<Property>& table, ScanView& view) {
    for (const Property& row : table) {
        if (!is_for_sale_here(row, view.owned)) continue;
        const std::optional<SaleSign> sign = sale_sign_position(row);
        if (!sign || !is_near_sale_sign(*sign, view.player, kSaleSignReach)) continue;
        state.nearby.push_back(*sign);
        // The words are made only where a prompt needs them, and anew only when what they are
        // made of changed: a scan near signs whose prompts stand as they are allocates nothing.
        if (SignPrompt* prompt = find_prompt(state, row.key)) {
            if (prompt->label_of && has_label_inputs(*prompt->label_of, row, view)) continue;
            LabelInputs inputs = label_inputs(row, view);
            std::string label = make_label(inputs);
            if (prompt->label == label) {
                prompt->label_of = std::move(inputs);
                continue;
            }
            if (Status worded = set_prompt_text(prompt->handle, label); !worded) return worded;
            prompt->label = std::move(label);
            prompt->label_of = std::move(inputs);
            continue;
        }
        if (view.busy || !is_sign_prop_standing(*sign)) continue;
        if (Status offered = offer_prompt(state, row, *sign, label_inputs(row, view)); !offered) {
            return offered;
        }
    }
    return {};
}

// Steps 4 to 6: on a failure the table's lock is let go, `nearby` is empty and `scan_ok` false;
// the prompts already up stay.
Status scan(SaleState& state, bool busy) {
    state.next_scan = now() + kScanInterval;
    state.scan_ok = false;
    state.nearby.clear();
    state.handed_over.reset();
    ScanView view;
    view.busy = busy;
    auto owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    view.owned = std::move(*owned);
    Status scanned = [&]() -> Status {
        PropertyRowsReadGuard table = read_property_table();
        view.signs_on = is_feature_on(feature::kSaleSigns);
        auto ped = get_player_ped();
        if (!ped) return fail(ped.error());
        auto position = get_entity_position(*ped);
        if (!position) return fail(position.error());
        view.player = *position;
        if (Status retired = retire_stale_prompts(state, *table, view); !retired) return retired;
        if (!view.signs_on) return {};
        return offer_prompts(state, *table, view);
    }();
    if (!scanned) {
        state.nearby.clear();
        return scanned;
    }
    state.scan_ok = true;
    return {};
}

// ---- 4. The presses ------------------------------------------------------------------------

void buy_pressed_home(PropertyKey key) {
    // The board's key is the one the purchase holds under its mutex: both run on this thread.
    if (purchase_under_way_key() == key) return;
    auto bought = buy_listing(key, PurchaseReview{}, ReviewAnswer::None);
    if (bought) {
        logf("sale: pressed at the sign: {}", *bought);
    } else {
        logf("sale: pressed at the sign, not bought: {}", bought.error());
    }
}

// Every prompt is asked in turn; a press counts only after a good scan, on a prompt with its
// words whose sign prop stands, and only when presses are acted on at all.
Status watch_presses(SaleState& state, bool act) {
    for (size_t i = 0; i < state.prompts.size(); ++i) {
        auto pressed = is_prompt_pressed(state.prompts[i].handle);
        if (!pressed) return fail(pressed.error());
        if (!*pressed || !act) continue;
        const SignPrompt& prompt = state.prompts[i];
        if (!state.scan_ok || prompt.label.empty() || !is_sign_prop_standing(prompt.sign)) {
            continue;
        }
        buy_pressed_home(prompt.key);
    }
    return {};
}

}  // namespace

// ---- 5. The tick ---------------------------------------------------------------------------

uint64_t publish_nearby_signs(const std::vector<SaleSign>& signs) {
    return set_wanted_sign_props(signs);
}

bool is_sign_prop_standing(const SaleSign& sign) {
    return is_sign_prop_shown(sign);
}

void sale_tick() {
    SaleState& state = sale_state();
    std::lock_guard lock(state.mutex);
    const bool busy = is_player_held();
    // Nor in the 4 s after a choice in the directory, so that the key that chose does not buy.
    const bool act = !busy && !is_directory_selected_recently();

    Status done;
    const bool changed = take_properties_changed();
    if (changed || !state.next_scan || tick_now() >= *state.next_scan) done = scan(state, busy);
    if (done && !state.prompts.empty()) done = watch_presses(state, act);
    // After a press failure that followed a good scan the hand-over waits for the next tick.
    // What was handed over since the last scan is still what the props hold while their count
    // of changes (counted under their mutex at each change) is the one that hand-over answered:
    // handing it over again would change nothing.
    static const std::vector<SaleSign> none;
    if ((done || !state.scan_ok) &&
        (!state.handed_over || *state.handed_over != wanted_sign_props_changes())) {
        state.handed_over = publish_nearby_signs(state.scan_ok ? state.nearby : none);
    }

    const std::string_view failure = done ? std::string_view() : std::string_view(done.error());
    if (failure != state.status) {
        if (!failure.empty()) logf("sale: {}", failure);
        state.status = failure;
    }
}

}  // namespace marrowick
