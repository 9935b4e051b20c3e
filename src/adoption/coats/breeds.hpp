// The animals an owner may adopt: a breed and coat of a dog or cat, or one of the seven farm
// species with its standing height, clearance and idle actions.
// Threads: any thread (fixed records and plain functions).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marrowick {

enum class PetKind : uint8_t { Dog = 0, Cat = 1, Farm = 2 };

inline constexpr uint64_t kDogSpecies = 0x90672f82474e460f;
inline constexpr uint64_t kCatSpecies = 0xe69175f200b551c1;
inline constexpr uint64_t kHorseSpecies = 0x3221aca0cdc1f58d;

// One entry of the coat catalogue, always copied out whole.
struct Breed {
    std::string name;  // for a farm animal the species name
    std::string coat;  // "Coat varies" for every native coat
    std::optional<std::string> picture;
    uint64_t species = 0;
    uint64_t coat_key = 0;  // 0: the game's own variation of the species
    PetKind kind = PetKind::Dog;
    bool operator==(const Breed&) const = default;
};

struct IdleAction {
    std::string_view word;
    uint32_t action;  // the hash the idle native is given
};

struct FarmSpecies {
    std::string_view name;
    std::span<const IdleAction> idle;
    uint64_t species;
    float stand_height;  // metres from the ground to where the animal is placed
    float clearance;     // radius of the ring of level ground the animal needs
};

// The built-in species, in their fixed order: Horse, Cow, Goat, Sheep, Pig, Hen, Peafowl.
std::span<const FarmSpecies> farm_species();

// The species row of a hash, or none for anything but the seven farm species.
std::optional<FarmSpecies> species_record(uint64_t species);

// The farm breed of a species row; with a picture in the pets folder when one is given.
Breed farm_breed(const FarmSpecies& species, const std::optional<std::string>& pets_folder);

// "{species:016x}-{coat key:016x}.jpg" in the pets folder.
std::string breed_picture_path(const std::string& pets_folder, uint64_t species, uint64_t coat_key);

// The name the player sees: a catalogue coat as stored, a native coat translated.
std::string breed_display_name(const Breed& breed);

}  // namespace marrowick
