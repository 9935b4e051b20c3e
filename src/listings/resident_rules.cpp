/*
 * Decides what the Residents page may show and do for one home and one of the profile's two animal
 * slots, and sets the view up for it. The centre is a one-byte code worked out from the owned
 * rows, the yard keys and the slot's animal; the check of a requested action and the opening of
 * the overview both go through it, so the button and the check agree. The form stores no slot: it
 * follows from the kind of the form's breed, which is why the openings must put a breed of the
 * right kind there. The breed and coat lists are rebuilt from the catalogue on each call, and card
 * positions index into them.
 */
#include "listings/resident_rules.hpp"

#include <algorithm>

#include "adoption/coats/coat_catalogue.hpp"
#include "lib/letters_and_digits.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

bool is_owned_row(const ResidentRecords& pets, PropertyKey key) {
    return std::any_of(pets.owned.begin(), pets.owned.end(),
                       [key](const OwnedRecord& row) { return row.key == key; });
}

// Gives the kind whose default breed starts an empty form. It undoes `slot_of_kind` for the slot
// but not for the kind: a cat maps to Indoors, and Indoors maps back to Dog.
PetKind kind_of_slot(ResidentSlot slot) {
    return slot == ResidentSlot::Yard ? PetKind::Farm : PetKind::Dog;
}

DirectoryAction card_action(uint64_t position) {
    return DirectoryAction{action::kResidentsCard, 0, 0, position};
}

// No match gives 0, the same as a match on the first entry, so the focus falls on the first card.
template <class Match>
uint64_t position_where(const std::vector<Breed>& breeds, Match match) {
    const auto found = std::find_if(breeds.begin(), breeds.end(), match);
    return found == breeds.end() ? 0 : static_cast<uint64_t>(found - breeds.begin());
}

// None of these is a kind's default name, so putting the default in front repeats nothing.
constexpr std::string_view kSuggestionsAfterDefault[] = {"Rory",    "Sunny", "Pepper", "Coco",
                                                         "Frankie", "Mochi", "Scout"};

}  // namespace

ResidentSlot slot_of_kind(PetKind kind) {
    return kind == PetKind::Farm ? ResidentSlot::Yard : ResidentSlot::Indoors;
}

ResidentSlot shown_slot(const ResidentForm& form) {
    return slot_of_kind(form.breed.kind);
}

// The reference points into `pets`, so the records must outlive its use.
const std::optional<PetRow>& slot_animal(const ResidentRecords& pets, ResidentSlot slot) {
    return slot == ResidentSlot::Yard ? pets.farm_animal : pets.pet;
}

bool is_yard_key(const ResidentRecords& pets, PropertyKey key) {
    return std::find(pets.outlined_keys.begin(), pets.outlined_keys.end(), key) !=
           pets.outlined_keys.end();
}

// Key, time and price must match together: a home sold and bought again at another time has the
// same key but is a different purchase, and its old animal counts as unassigned.
bool is_animal_assigned(const ResidentRecords& pets, const PetRow& animal) {
    const OwnedRecord home{animal.home_key, animal.home_time, animal.home_price};
    return std::find(pets.owned.begin(), pets.owned.end(), home) != pets.owned.end();
}

// The tests run from the home to the animal. With homes A and B owned and a dog living at A, A
// gives 1 and B gives 255; once A is sold, B gives 2 and A, no longer owned, gives 255.
uint8_t classify_resident_choice(const ResidentRecords& pets, PropertyKey key, ResidentSlot slot) {
    if (!is_owned_row(pets, key)) return resident_code::kNothing;
    const bool yard = slot == ResidentSlot::Yard;
    const std::optional<PetRow>& animal = slot_animal(pets, slot);
    if (!animal) {
        return !yard || is_yard_key(pets, key) ? resident_code::kAdopt : resident_code::kNothing;
    }
    if (is_animal_assigned(pets, *animal)) {
        return animal->home_key == key ? resident_code::kLivesHere : resident_code::kNothing;
    }
    // An animal without an owned home may move to any owned home if it is a dog or cat, but a farm
    // animal needs a yard key.
    if (animal->breed.kind != PetKind::Farm || is_yard_key(pets, key)) {
        return resident_code::kMayMove;
    }
    return resident_code::kNothing;
}

bool can_take_resident_action(const ResidentRecords& pets, PropertyKey key, ResidentSlot slot,
                              PetAction action) {
    const uint8_t code = classify_resident_choice(pets, key, slot);
    switch (action) {
        // Release looks at the slot alone and ignores the code, so an animal can be released from
        // the page of a home where it doesn't live.
        case PetAction::Release:
            return slot_animal(pets, slot).has_value();
        case PetAction::Settle:
            return slot == ResidentSlot::Yard && is_yard_key(pets, key) &&
                   code == resident_code::kLivesHere;
        case PetAction::Adopt:
            return code == resident_code::kAdopt;
        case PetAction::Rename:
            return code == resident_code::kLivesHere;
        case PetAction::Rehome:
            return code == resident_code::kMayMove;
    }
    return false;
}

std::vector<ResidentSlot> offered_slots(const DirectoryRecords& records, uint64_t listing) {
    if (records.pets && is_listing_index(records, listing) &&
        (is_yard_key(*records.pets, records.listings[listing].key) || records.pets->farm_animal)) {
        return {ResidentSlot::Indoors, ResidentSlot::Yard};
    }
    return {ResidentSlot::Indoors};
}

std::vector<PetKind> offered_pet_kinds() {
    std::vector<PetKind> kinds;
    for (PetKind kind : {PetKind::Dog, PetKind::Cat}) {
        const std::vector<Breed>& catalogue = coat_catalogue();
        if (std::any_of(catalogue.begin(), catalogue.end(),
                        [kind](const Breed& breed) { return breed.kind == kind; })) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

std::vector<Breed> breeds_of_kind(const ResidentForm& form) {
    std::vector<Breed> breeds;
    for (const Breed& breed : coat_catalogue()) {
        if (breed.kind != form.breed.kind) continue;
        // Entries that differ only in coat share a name, so a name already listed is skipped.
        const bool named = std::any_of(breeds.begin(), breeds.end(), [&](const Breed& listed) {
            return listed.name == breed.name;
        });
        if (!named) breeds.push_back(breed);
    }
    return breeds;
}

std::vector<Breed> coats_of_breed(const ResidentForm& form) {
    std::vector<Breed> coats;
    for (const Breed& breed : coat_catalogue()) {
        if (breed.kind == form.breed.kind && breed.name == form.breed.name) coats.push_back(breed);
    }
    return coats;
}

bool has_single_breed(const ResidentForm& form) {
    if (form.breed.coat_key != 0) return false;
    return breeds_of_kind(form).size() == 1;
}

bool is_breed_in_catalogue(const ResidentForm& form) {
    const std::vector<Breed>& catalogue = coat_catalogue();
    return std::find(catalogue.begin(), catalogue.end(), form.breed) != catalogue.end();
}

bool is_name_char(char32_t c) {
    return is_letter_or_digit(c) || c == U' ' || c == U'\'' || c == U'-';
}

size_t count_characters(std::string_view text) {
    size_t count = 0;
    // The loop has no step of its own for `at`: `next_code_point` moves it past the character it
    // reads, while the header counts.
    for (size_t at = 0; at < text.size(); ++count) {
        (void)next_code_point(text, at);
    }
    return count;
}

std::string_view default_pet_name(PetKind kind) {
    switch (kind) {
        case PetKind::Dog:
            return "Bruno";
        case PetKind::Cat:
            return "Miso";
        case PetKind::Farm:
            return "Maple";
    }
    // Reached only by a value outside the enumerators, which C++ allows in an enum.
    return "Bruno";
}

std::vector<std::string_view> pet_name_suggestions(PetKind kind) {
    std::vector<std::string_view> names{default_pet_name(kind)};
    names.insert(names.end(), std::begin(kSuggestionsAfterDefault),
                 std::end(kSuggestionsAfterDefault));
    return names;
}

// The form's breed is kept, so it must be set before this call. Any step other than 1 or 2 gets
// the focus of the coat step.
void open_residents_step(DirectoryView& view, uint64_t listing, uint8_t step) {
    view.page = DirectoryPage::Residents;
    view.detail_row = listing;
    view.sub_page = step;
    ResidentForm& form = view.residents;
    form.fresh_name = true;
    if (step == kResidentsKindStep) {
        view.focus =
            DirectoryAction{action::kResidentsKind, static_cast<uint8_t>(form.breed.kind), 0, 0};
    } else if (step == kResidentsBreedStep) {
        view.focus = card_action(position_where(breeds_of_kind(form), [&](const Breed& breed) {
            return breed.name == form.breed.name;
        }));
    } else {
        view.focus = card_action(position_where(
            coats_of_breed(form), [&](const Breed& breed) { return breed == form.breed; }));
    }
}

void start_adoption_form(DirectoryView& view, const DirectoryRecords& records, uint64_t listing,
                         ResidentSlot slot) {
    view.page = DirectoryPage::Residents;
    view.detail_row = listing;
    view.sub_page = kResidentsOverviewStep;
    // These defaults must come before the early return below: without pets data or a valid
    // listing, the page still opens on an empty Adopt form with the focus on Back.
    view.residents = ResidentForm{default_breed(kind_of_slot(slot)), {}, true, PetAction::Adopt};
    view.focus = make_action(action::kBack);
    if (!records.pets || !is_listing_index(records, listing)) return;
    const ResidentRecords& pets = *records.pets;
    if (const std::optional<PetRow>& animal = slot_animal(pets, slot)) {
        // Only name and breed are copied; the name stays marked fresh.
        view.residents.name = animal->name;
        view.residents.breed = animal->breed;
    }
    const uint8_t code = classify_resident_choice(pets, records.listings[listing].key, slot);
    if (code != resident_code::kNothing) {
        // The cast relies on Adopt, Rename and Rehome having the values of codes 0, 1 and 2. Code
        // 255 is kept out by the test above and leaves the action at Adopt.
        view.residents.action = static_cast<PetAction>(code);
        view.focus = make_action(action::kResidentsMain);
    }
}

void open_residents(DirectoryView& view, const DirectoryRecords& records, uint64_t listing) {
    ResidentSlot slot = ResidentSlot::Indoors;
    if (records.pets && is_listing_index(records, listing)) {
        const PropertyKey key = records.listings[listing].key;
        const std::optional<PetRow>& farm = records.pets->farm_animal;
        const std::optional<PetRow>& pet = records.pets->pet;
        // Only keys are compared here, not purchases; the code worked out in `start_adoption_form`
        // settles whether the animal still lives there. When both animals have this home's key,
        // Indoors wins.
        if (farm && farm->home_key == key && (!pet || pet->home_key != key)) {
            slot = ResidentSlot::Yard;
        }
    }
    start_adoption_form(view, records, listing, slot);
}

}  // namespace marrowick
