/*
 * Runs the Residents page as a chain of steps held in `view.sub_page`: overview, kind, breed,
 * coat, naming and review. For each input `apply_residents_input` gathers the current facts in a
 * `ResidentsPage`, offers the input to the breed and coat lists, and then moves the focus, edits
 * the name or passes a `DirectoryAction` to the step's function. The draft in `view.residents`
 * carries the action, breed and name from step to step, and going back to the overview starts it
 * anew. Only a confirmed review answers a command; the other steps just change the view.
 */
#include "directory/companion/residents_input.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "language/translations.hpp"
#include "lib/text.hpp"
#include "listings/listing_view.hpp"
#include "listings/resident_rules.hpp"
#include "pets/pet_names.hpp"

namespace marrowick {
namespace {

constexpr DirectoryCommand kNothing{};
constexpr uint64_t kCardsPerPage = 8;
// Compared with `count_characters`, not with the byte length, so accented letters do not use up
// the limit faster.
constexpr size_t kMostNameCharacters = 16;
// Backspace arrives as a typed character with this code, not as an input kind of its own.
constexpr char32_t kBackspace = 8;

// `position` counts within the list of the current step, so the same number means another card on
// the breed list than on the coat list.
DirectoryAction card_action(uint64_t position) {
    return DirectoryAction{action::kResidentsCard, 0, 0, position};
}

DirectoryAction kind_action(PetKind kind) {
    return DirectoryAction{action::kResidentsKind, static_cast<uint8_t>(kind), 0, 0};
}

DirectoryAction slot_action(ResidentSlot slot) {
    return DirectoryAction{action::kResidentsSlot, static_cast<uint8_t>(slot), 0, 0};
}

// What the page works on: its home, the shown slot, the home's code for it and the offered
// slots.
struct ResidentsPage {
    // A reference, so a `ResidentsPage` must not outlive the records. One is built for each input
    // and dropped when the input is done.
    const DirectoryRecords& records;
    uint64_t row;
    PropertyKey key;
    ResidentSlot slot;
    uint8_t code;
    std::vector<ResidentSlot> slots;

    // Null while the records hold no pet data; `can` and `has_animal` then both answer false.
    const ResidentRecords* pets() const { return records.pets ? &*records.pets : nullptr; }
    bool can(PetAction action) const {
        return pets() && can_take_resident_action(*pets(), key, slot, action);
    }
    bool has_animal() const { return pets() && slot_animal(*pets(), slot).has_value(); }
};

// Any step other than the breed step gets the coats, so callers make sure first that a list step
// is shown.
std::vector<Breed> list_of_step(const DirectoryView& view) {
    return view.sub_page == kResidentsBreedStep ? breeds_of_kind(view.residents)
                                                : coats_of_breed(view.residents);
}

bool is_list_step(uint8_t step) {
    return step == kResidentsBreedStep || step == kResidentsCoatStep;
}

// Step 2's moves on the breed and coat lists; true when the input was one of them.
bool move_on_list(DirectoryView& view, const DirectoryInput& input) {
    if (!is_list_step(view.sub_page) || view.focus.kind != action::kResidentsCard) return false;
    const auto n = static_cast<int64_t>(list_of_step(view).size());
    if (n == 0) return false;
    // The list may be shorter than the focused index, so the index is cut to the last card. The
    // check for 0 above keeps `n - 1` from going negative.
    const auto i = static_cast<int64_t>(std::min<uint64_t>(view.focus.index, n - 1));
    // Left and right go round the ends: with 6 cards, right from card 5 asks for 6 and lands on 0.
    if (input.kind == InputKind::Navigate && input.dx != 0) {
        view.focus = card_action(static_cast<uint64_t>(wrap_index(i + (input.dx > 0 ? 1 : -1), n)));
        return true;
    }
    // Up and down move by a row of four and stop at the ends: with 6 cards, down from card 3 asks
    // for 7 and lands on 5. Fewer than five cards make a single row, so there is nothing to move
    // to.
    if (input.kind == InputKind::Navigate && input.dy != 0 && n >= 5) {
        view.focus = card_action(
            static_cast<uint64_t>(std::clamp<int64_t>(i + 4 * (input.dy > 0 ? 1 : -1), 0, n - 1)));
        return true;
    }
    // A step input and a click on a page arrow both become a page step; its sign alone matters, so
    // one input turns one page.
    int32_t page_step = 0;
    if (input.kind == InputKind::Step) page_step = input.step;
    if (input.kind == InputKind::Click && input.action.kind == action::kPageStep) {
        page_step = input.action.step;
    }
    const auto per_page = static_cast<int64_t>(kCardsPerPage);
    if (page_step != 0 && n > per_page) {
        // Rounds up: 17 cards give (17 + 7) / 8 = 3 pages. From card 10, on page 1, a step forward
        // puts the focus on card 16, the first of page 2, and another goes round to card 0.
        const int64_t pages = (n + per_page - 1) / per_page;
        const int64_t page = wrap_index(i / per_page + (page_step > 0 ? 1 : -1), pages);
        view.focus = card_action(static_cast<uint64_t>(page * per_page));
        return true;
    }
    // The page follows from the focused card, so a hovered card counts only when it is on the same
    // page; a late hover from another page cannot turn it.
    if (input.kind == InputKind::Hover && input.action.kind == action::kResidentsCard &&
        input.action.index < static_cast<uint64_t>(n) &&
        static_cast<int64_t>(input.action.index) / per_page == i / per_page) {
        view.focus = input.action;
        return true;
    }
    return false;
}

// The overview's controls between which left and right move the focus.
std::vector<DirectoryAction> overview_focus_row(const ResidentsPage& page) {
    // Holds only the controls usable now, in their order from left to right. Back is always added,
    // so the row is never empty.
    std::vector<DirectoryAction> row;
    if (page.slots.size() == 2) {
        row.push_back(slot_action(ResidentSlot::Indoors));
        row.push_back(slot_action(ResidentSlot::Yard));
    }
    if (page.code != resident_code::kNothing) row.push_back(make_action(action::kResidentsMain));
    if (page.can(PetAction::Settle)) row.push_back(make_action(action::kLiveHere));
    if (page.has_animal()) row.push_back(make_action(action::kSayGoodbye));
    row.push_back(make_action(action::kBack));
    return row;
}

void move_across(DirectoryView& view, const std::vector<DirectoryAction>& row, int32_t dx) {
    view.focus = cycle_focus_in_row(view.focus, dx > 0 ? 1 : -1, row);
}

void next_suggestion(ResidentForm& form, int32_t dx) {
    const std::vector<std::string_view> names = pet_name_suggestions(form.breed.kind);
    const auto found = std::find(names.begin(), names.end(), form.name);
    // A name that is not among the suggestions counts as position 0. With 5 suggestions, right
    // then gives number 1 and left gives number 4.
    const int64_t at = found == names.end() ? 0 : found - names.begin();
    const int64_t length = static_cast<int64_t>(names.size());
    form.name = std::string(names[static_cast<size_t>(wrap_index(at + (dx > 0 ? 1 : -1), length))]);
    // Marks the suggestion as untouched, so the next typed character replaces it instead of being
    // added to it.
    form.fresh_name = true;
}

void navigate(DirectoryView& view, const ResidentsPage& page, int32_t dx) {
    if (dx == 0) return;
    switch (view.sub_page) {
        case kResidentsOverviewStep:
            return move_across(view, overview_focus_row(page), dx);
        case kResidentsKindStep: {
            std::vector<DirectoryAction> kinds;
            for (PetKind kind : offered_pet_kinds())
                kinds.push_back(kind_action(kind));
            return move_across(view, kinds, dx);
        }
        // On this step left and right change the name, not the focus.
        case kResidentsNamingStep:
            return next_suggestion(view.residents, dx);
        case kResidentsReviewStep:
            return move_across(view, {make_action(action::kCancel), make_action(action::kConfirm)},
                               dx);
        default:
            return;
    }
}

// Removes a whole UTF-8 character: bytes of the form 10xxxxxx continue a character, so the loop
// goes on until it has removed a byte that is not one. For "é", stored as C3 A9, it removes A9 and
// then C3.
void remove_last_character(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) return;
    }
}

// Writes the code point as one to four UTF-8 bytes. U+00E9 takes the second branch: C0 | 3 = C3,
// then 80 | 29 = A9. The caller has already turned away surrogates and values above 10FFFF, which
// UTF-8 cannot hold.
void append_code_point(std::string& text, char32_t c) {
    if (c < 0x80) {
        text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (c >> 18)));
        text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void type_name_char(ResidentForm& form, char32_t c) {
    const bool backspace = c == kBackspace;
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    // Backspace has to be let through before `is_name_char` is asked, since it edits the name and
    // is not part of it.
    if (!backspace && (surrogate || c > 0x10FFFF || !is_name_char(c))) return;
    // The first key on an untouched name clears all of it. A backspace does so too and then finds
    // nothing left to remove.
    if (form.fresh_name) {
        form.name.clear();
        form.fresh_name = false;
    }
    if (backspace) return remove_last_character(form.name);
    if (count_characters(form.name) < kMostNameCharacters) append_code_point(form.name, c);
}

void open_naming_step(DirectoryView& view) {
    view.sub_page = kResidentsNamingStep;
    view.residents.fresh_name = true;
    view.focus = make_action(action::kResidentsMain);
}

// Step 4 after a breed was chosen: the kind's default name when none was typed.
void open_naming_with_default(DirectoryView& view) {
    // A name already in the form survives a change of breed; `act_on_kind_step` clears it when
    // another kind is chosen.
    if (view.residents.name.empty()) {
        view.residents.name = std::string(default_pet_name(view.residents.breed.kind));
    }
    open_naming_step(view);
}

// Cancel gets the focus, so an Activate repeated from the step before does not confirm.
void open_review(DirectoryView& view) {
    view.sub_page = kResidentsReviewStep;
    view.focus = make_action(action::kCancel);
}

// Starts the form again for the same home and slot, so choices made in the later steps are not
// carried back.
void back_to_overview(DirectoryView& view, const ResidentsPage& page) {
    start_adoption_form(view, page.records, page.row, page.slot);
}

DirectoryCommand act_on_overview(DirectoryView& view, const ResidentsPage& page,
                                 const DirectoryAction& operation) {
    switch (operation.kind) {
        case action::kBack:
            open_listing_page(view, page.records, page.row);
            view.focus = make_action(action::kPets);
            break;
        case action::kResidentsMain:
            // `code` comes from the current records and the form's action from when the form was
            // started. If they no longer agree, the button does nothing instead of starting an
            // outdated action.
            if (page.code == resident_code::kNothing ||
                page.code != static_cast<uint8_t>(view.residents.action)) {
                break;
            }
            // An animal that lives here is renamed, one that may move needs only the confirmation,
            // and anything else is an adoption, which for the yard starts at the breeds because
            // there is no kind to choose.
            if (page.code == resident_code::kLivesHere) {
                open_naming_step(view);
            } else if (page.code == resident_code::kMayMove) {
                open_review(view);
            } else {
                open_residents_step(
                    view, page.row,
                    page.slot == ResidentSlot::Yard ? kResidentsBreedStep : kResidentsKindStep);
            }
            break;
        case action::kSayGoodbye:
            if (!page.has_animal()) break;
            // Replaces the form's action, since the review step confirms whatever action the form
            // holds.
            view.residents.action = PetAction::Release;
            open_review(view);
            break;
        case action::kLiveHere:
            if (!page.can(PetAction::Settle)) break;
            view.residents.action = PetAction::Settle;
            open_review(view);
            break;
        case action::kResidentsSlot: {
            const auto slot = static_cast<ResidentSlot>(operation.small);
            // The slot is cast from a plain number in the action, so it counts only when this home
            // offers it.
            if (std::find(page.slots.begin(), page.slots.end(), slot) != page.slots.end()) {
                start_adoption_form(view, page.records, page.row, slot);
            }
            break;
        }
        default:
            break;
    }
    return kNothing;
}

void act_on_kind_step(DirectoryView& view, const ResidentsPage& page,
                      const DirectoryAction& operation) {
    if (operation.kind == action::kBack || operation.kind == action::kCancel) {
        return back_to_overview(view, page);
    }
    if (operation.kind != action::kResidentsKind) return;
    const auto kind = static_cast<PetKind>(operation.small);
    const std::vector<PetKind> kinds = offered_pet_kinds();
    // The kind is also cast from a plain number; one that is not on offer is dropped before the
    // form changes.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return;
    ResidentForm& form = view.residents;
    // Choosing the same kind again keeps the breed and name picked earlier. Another kind, or a
    // breed missing from the catalogue, starts from the kind's first breed with an empty name.
    if (kind != form.breed.kind || !is_breed_in_catalogue(form)) {
        // `breeds_of_kind` reads the kind from a form, so a copy carries the new kind while the
        // real form keeps its breed until the result is known.
        ResidentForm of_kind = form;
        of_kind.breed.kind = kind;
        form.breed = breeds_of_kind(of_kind).front();
        form.name.clear();
    }
    // With one breed there is nothing to pick from a list, so the breed and coat steps are skipped
    // and the name is set to the kind's default.
    if (has_single_breed(form)) {
        form.name = std::string(default_pet_name(kind));
        return open_naming_step(view);
    }
    open_residents_step(view, page.row, kResidentsBreedStep);
}

void act_on_list_step(DirectoryView& view, const ResidentsPage& page,
                      const DirectoryAction& operation) {
    ResidentForm& form = view.residents;
    const bool breeds = view.sub_page == kResidentsBreedStep;
    if (operation.kind == action::kBack || operation.kind == action::kCancel) {
        // Coats lead back to breeds and breeds to the kinds, but Farm goes straight to the
        // overview, because its way in has no kind step.
        if (!breeds) return open_residents_step(view, page.row, kResidentsBreedStep);
        if (form.breed.kind == PetKind::Farm) return back_to_overview(view, page);
        return open_residents_step(view, page.row, kResidentsKindStep);
    }
    if (operation.kind != action::kResidentsCard) return;
    const std::vector<Breed> list = list_of_step(view);
    if (operation.index >= list.size()) return;
    const Breed& card = list[operation.index];
    // Choosing the same breed again keeps the form's breed, and with it a coat picked earlier. On
    // the coat list the card always replaces it.
    if (!breeds || card.name != form.breed.name) form.breed = card;
    // A `coat_key` of 0 means that there is no coat to choose, so the naming step follows at once.
    if (breeds && form.breed.coat_key != 0) {
        return open_residents_step(view, page.row, kResidentsCoatStep);
    }
    open_naming_with_default(view);
}

void act_on_naming_step(DirectoryView& view, const ResidentsPage& page,
                        const DirectoryAction& operation) {
    ResidentForm& form = view.residents;
    if (operation.kind == action::kBack || operation.kind == action::kCancel) {
        // Retraces the way in: a rename came from the overview, a single breed from the kind step,
        // and the rest from the coat list or, without coats, the breed list.
        if (form.action == PetAction::Rename) return back_to_overview(view, page);
        if (has_single_breed(form)) return open_residents_step(view, page.row, kResidentsKindStep);
        return open_residents_step(
            view, page.row, form.breed.coat_key != 0 ? kResidentsCoatStep : kResidentsBreedStep);
    }
    if (operation.kind != action::kResidentsMain) return;
    // Trimmed before the check, so a name of spaces alone is judged as empty and the review gets
    // the name without outer spaces.
    form.name = std::string(trim(form.name));
    if (!is_valid_pet_name(form.name)) {
        view.message = tr("Use a name with at least one letter or number.");
        return;
    }
    open_review(view);
}

DirectoryCommand act_on_review_step(DirectoryView& view, const ResidentsPage& page,
                                    const DirectoryAction& operation) {
    const PetAction chosen = view.residents.action;
    if (operation.kind == action::kBack || operation.kind == action::kCancel) {
        // Only adopting and renaming pass through the naming step; the other actions came to the
        // review from the overview.
        if (chosen == PetAction::Adopt || chosen == PetAction::Rename) {
            open_naming_step(view);
            // Has to follow `open_naming_step`, which sets the mark. Cleared, it lets the player
            // go on editing the name instead of replacing it with the first key.
            view.residents.fresh_name = false;
        } else {
            back_to_overview(view, page);
        }
        return kNothing;
    }
    // Checked once more against the current records, which may have changed while the review was
    // open.
    if (operation.kind != action::kConfirm || !page.can(chosen)) return kNothing;
    view.busy = true;
    // The command names only the home's row; the action, breed and name remain in
    // `view.residents`.
    return DirectoryCommand{CommandKind::SaveResidents, 0, static_cast<size_t>(page.row)};
}

}  // namespace

DirectoryCommand apply_residents_input(DirectoryView& view, const DirectoryRecords& records,
                                       const DirectoryInput& input) {
    // While busy this page ignores everything that reaches it, Back and Cancel included, unlike
    // the pages that go through the busy check of `apply_directory_input`.
    if (view.busy || !is_listing_index(records, view.detail_row)) return kNothing;
    const ResidentSlot slot = shown_slot(view.residents);
    const PropertyKey key = records.listings[view.detail_row].key;
    const ResidentsPage page{
        records,
        view.detail_row,
        key,
        slot,
        records.pets ? classify_resident_choice(*records.pets, key, slot) : resident_code::kNothing,
        offered_slots(records, view.detail_row)};

    // Comes before the general hover and navigation handling, which know nothing of the lists'
    // cards, and before the message is cleared.
    if (move_on_list(view, input)) return kNothing;
    if (input.kind == InputKind::Hover) {
        const bool kind_card =
            view.sub_page == kResidentsKindStep && input.action.kind == action::kResidentsKind;
        const bool cancel =
            view.sub_page == kResidentsReviewStep && input.action.kind == action::kCancel;
        // Confirm does not take the focus from the pointer, so Activate still means what was
        // focused before.
        if (kind_card || cancel) view.focus = input.action;
        return kNothing;
    }
    view.message.clear();

    DirectoryAction operation;
    switch (input.kind) {
        case InputKind::Click:
            // A click that hit no control counts as Activate on the focused one.
            operation = input.action.kind == action::kEmpty ? view.focus : input.action;
            break;
        case InputKind::Activate:
            operation = view.focus;
            break;
        case InputKind::Back:
            operation = make_action(action::kBack);
            break;
        case InputKind::Navigate:
            navigate(view, page, input.dx);
            return kNothing;
        case InputKind::Step:
            // On the overview a step in either direction switches to the other slot, provided that
            // the home offers both.
            if (view.sub_page == kResidentsOverviewStep && page.slots.size() == 2) {
                const ResidentSlot other =
                    slot == ResidentSlot::Yard ? ResidentSlot::Indoors : ResidentSlot::Yard;
                start_adoption_form(view, records, page.row, other);
            }
            return kNothing;
        case InputKind::Type:
            if (view.sub_page == kResidentsNamingStep) {
                type_name_char(view.residents, static_cast<char32_t>(input.code_point));
            }
            return kNothing;
        default:
            return kNothing;
    }

    switch (view.sub_page) {
        case kResidentsOverviewStep:
            return act_on_overview(view, page, operation);
        case kResidentsKindStep:
            act_on_kind_step(view, page, operation);
            return kNothing;
        case kResidentsBreedStep:
        case kResidentsCoatStep:
            act_on_list_step(view, page, operation);
            return kNothing;
        case kResidentsNamingStep:
            act_on_naming_step(view, page, operation);
            return kNothing;
        case kResidentsReviewStep:
            return act_on_review_step(view, page, operation);
        default:
            return kNothing;
    }
}

}  // namespace marrowick
