// The rules of the Residents page: which of a profile's two animal slots (the dog or cat
// indoors, the farm animal in the yard) a home offers, what one home may do with the animal of a
// slot (adopt, rename, move it here, settle it, say goodbye), the breeds and coats of the coat
// catalogue by kind, the name rule of typed names, and the page's openings. They read the
// records and change only the view; the input handler, the page's painter and the save share
// them.
// Threads: any thread (computation on the records and a view).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "adoption/coats/breeds.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"
#include "pets/pet_files.hpp"

namespace marrowick {

// The two slots of a profile, as the page's tabs number them.
enum class ResidentSlot : uint8_t { Indoors = 0, Yard = 1 };

// The code of a home for a slot: what its main button does.
namespace resident_code {
inline constexpr uint8_t kAdopt = 0;      // the slot is empty and the home may take an animal
inline constexpr uint8_t kLivesHere = 1;  // the animal lives at this purchase of the home
inline constexpr uint8_t kMayMove = 2;    // the animal's home was sold: it may move here
inline constexpr uint8_t kNothing = 255;  // not owned, or the animal lives at another home
}  // namespace resident_code

inline constexpr uint8_t kResidentsOverviewStep = 0;
inline constexpr uint8_t kResidentsKindStep = 1;
inline constexpr uint8_t kResidentsBreedStep = 2;
inline constexpr uint8_t kResidentsCoatStep = 3;

// The slot of the kind: the yard for a farm animal, else indoors.
ResidentSlot slot_of_kind(PetKind kind);
// The slot that the form shows (by its breed's kind).
ResidentSlot shown_slot(const ResidentForm& form);
// The animal of a slot, or none.
const std::optional<PetRow>& slot_animal(const ResidentRecords& pets, ResidentSlot slot);

bool is_yard_key(const ResidentRecords& pets, PropertyKey key);

// Whether the animal's home (key, purchase time and price) is one of the owned rows.
bool is_animal_assigned(const ResidentRecords& pets, const PetRow& animal);

uint8_t classify_resident_choice(const ResidentRecords& pets, PropertyKey key, ResidentSlot slot);
bool can_take_resident_action(const ResidentRecords& pets, PropertyKey key, ResidentSlot slot,
                              PetAction action);

// [Indoors, Yard] when the pets are available and the home is a yard key or the yard slot holds
// an animal; else [Indoors]. The index must be a listing.
std::vector<ResidentSlot> offered_slots(const DirectoryRecords& records, uint64_t listing);

// Of dog and cat, in that order, the kinds that the coat catalogue holds.
std::vector<PetKind> offered_pet_kinds();
// The catalogue's breeds of the form's kind, the first entry of each name, in catalogue order.
std::vector<Breed> breeds_of_kind(const ResidentForm& form);
// The catalogue's entries of the form's breed name (and kind), in catalogue order.
std::vector<Breed> coats_of_breed(const ResidentForm& form);
// False when the form's breed has a coat of its own; else whether its kind has one breed.
bool has_single_breed(const ResidentForm& form);
bool is_breed_in_catalogue(const ResidentForm& form);

// A letter or digit (Unicode alphabetic or numeric), a space, an apostrophe or a hyphen.
bool is_name_char(char32_t c);
// The number of characters (code points) of a UTF-8 text.
size_t count_characters(std::string_view text);

// The default name of a kind, and the eight suggestions (the default first).
std::string_view default_pet_name(PetKind kind);
std::vector<std::string_view> pet_name_suggestions(PetKind kind);

// Step 1, 2 or 3 of the page for the listing, the name fresh, the focus on the form's kind,
// breed name or breed (the first card when it is not listed).
void open_residents_step(DirectoryView& view, uint64_t listing, uint8_t step);
// The overview of a slot for the listing: the form reset to the slot's default breed with an
// empty fresh name and the action Adopt, the slot's animal copied in, and the focus on the main
// button (its action the home's code) when the home's code is not 255, else on Back.
void start_adoption_form(DirectoryView& view, const DirectoryRecords& records, uint64_t listing,
                         ResidentSlot slot);
// The Pets button: the yard slot when its animal lives at this home and the indoors slot holds
// none or one that lives elsewhere, else the indoors slot.
void open_residents(DirectoryView& view, const DirectoryRecords& records, uint64_t listing);

}  // namespace marrowick
