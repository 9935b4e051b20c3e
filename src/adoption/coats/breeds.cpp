/*
 * Holds the fixed table of farm species and builds from it the records, picture paths and texts
 * for an animal to adopt. farm_breed turns a table row into a Breed with coat key 0, and
 * breed_picture_path names its picture from the species and that key. breed_display_name goes from
 * a Breed to the text shown, and the coat key decides whether stored or translated words are used.
 * The table is constant, so lookups in it need no lock.
 */
#include "adoption/coats/breeds.hpp"

#include <array>

#include <fmt/format.h>

#include "language/translations.hpp"
#include "lib/folders.hpp"

namespace marrowick {
namespace {

constexpr IdleAction kHorseIdle[] = {
    {"graze", 0x222a203f}, {"rest", 0x9f079545}, {"sleep", 0x843072cf}};
constexpr IdleAction kCowIdle[] = {
    {"graze", 0x2fc7b3a6}, {"rest", 0xb42acb9f}, {"sleep", 0x64d6ee2c}, {"drink", 0xcd13cbbf}};
constexpr IdleAction kGoatIdle[] = {
    {"graze", 0x05e2c753}, {"rest", 0x84ba8648}, {"sleep", 0x43762019}};
constexpr IdleAction kSheepIdle[] = {
    {"graze", 0xf809c0db}, {"rest", 0x80641de5}, {"sleep", 0xcc8f0a5a}};
constexpr IdleAction kPigIdle[] = {{"graze", 0xb15af58b}, {"rest", 0xef34e133},
                                   {"sleep", 0xe4532173}, {"sit", 0x024fd8b5},
                                   {"drink", 0x17910db1}, {"roll", 0x4aae52db}};
constexpr IdleAction kHenIdle[] = {
    {"eat", 0x9d32b809}, {"rest", 0xeef9d8c8}, {"sleep", 0xb2e38293}};
constexpr IdleAction kPeafowlIdle[] = {{"eat", 0x17f6b954}};

constexpr uint64_t kCowSpecies = 0xbdd54d10adbac9d8;
constexpr uint64_t kGoatSpecies = 0xcafd90900985bff8;
constexpr uint64_t kSheepSpecies = 0xa935f87073b6349b;
constexpr uint64_t kPigSpecies = 0x1bbce74e70dfe583;
constexpr uint64_t kHenSpecies = 0xd4b6bd5542f359a2;
constexpr uint64_t kPeafowlSpecies = 0x5346443aec578397;

// The idle lists are spans into the constant arrays above, which live as long as the program, so a
// copied row stays valid. A species added here also needs a case in translated_species_name, or
// its name is shown untranslated.
constexpr std::array<FarmSpecies, 7> kFarmSpecies{{
    {"Horse", kHorseIdle, kHorseSpecies, 1.0f, 1.3f},
    {"Cow", kCowIdle, kCowSpecies, 1.0f, 1.4f},
    {"Goat", kGoatIdle, kGoatSpecies, 0.6f, 0.8f},
    {"Sheep", kSheepIdle, kSheepSpecies, 0.6f, 0.8f},
    {"Pig", kPigIdle, kPigSpecies, 0.6f, 0.8f},
    {"Hen", kHenIdle, kHenSpecies, 0.45f, 0.4f},
    {"Peafowl", kPeafowlIdle, kPeafowlSpecies, 0.45f, 0.5f},
}};

constexpr std::string_view kMiddleDot = "\xC2\xB7";

// The translated name of a farm species; none for any other hash.
std::optional<std::string_view> translated_species_name(uint64_t species) {
    switch (species) {
        case kHorseSpecies:
            return tr("Horse");
        case kCowSpecies:
            return tr("Cow");
        case kGoatSpecies:
            return tr("Goat");
        case kSheepSpecies:
            return tr("Sheep");
        case kPigSpecies:
            return tr("Pig");
        case kHenSpecies:
            return tr("Hen");
        case kPeafowlSpecies:
            return tr("Peafowl");
        default:
            return std::nullopt;
    }
}

std::string name_and_coat(std::string_view name, std::string_view coat) {
    return fmt::format("{} {} {}", name, kMiddleDot, coat);
}

}  // namespace

std::span<const FarmSpecies> farm_species() {
    return kFarmSpecies;
}

std::optional<FarmSpecies> species_record(uint64_t species) {
    for (const FarmSpecies& row : kFarmSpecies) {
        if (row.species == species) return row;
    }
    return std::nullopt;
}

Breed farm_breed(const FarmSpecies& species, const std::optional<std::string>& pets_folder) {
    Breed breed;
    breed.name = std::string(species.name);
    breed.coat = "Coat varies";
    // Without a folder the picture stays empty, which is how a catalogue made before start-up has
    // its farm breeds.
    if (pets_folder) breed.picture = breed_picture_path(*pets_folder, species.species, 0);
    breed.species = species.species;
    breed.coat_key = 0;
    breed.kind = PetKind::Farm;
    return breed;
}

std::string breed_picture_path(const std::string& pets_folder, uint64_t species,
                               uint64_t coat_key) {
    // Both numbers are padded to sixteen lowercase digits, so the horse with coat key 0 gets
    // 3221aca0cdc1f58d-0000000000000000.jpg.
    return join_path(pets_folder, fmt::format("{:016x}-{:016x}.jpg", species, coat_key));
}

std::string breed_display_name(const Breed& breed) {
    if (breed.coat_key != 0) return name_and_coat(breed.name, breed.coat);
    // With coat key 0 a dog or cat is named by its kind alone, and the stored name and coat are
    // not read.
    switch (breed.kind) {
        case PetKind::Dog:
            return name_and_coat(tr("Labrador"), tr("Coat varies"));
        case PetKind::Cat:
            return name_and_coat(tr("Domestic cat"), tr("Coat varies"));
        case PetKind::Farm:
            break;
    }
    // A farm breed whose hash is not in the table falls back to its stored name. The view may
    // point into the breed, so it is copied into a string before returning.
    return std::string(translated_species_name(breed.species).value_or(breed.name));
}

}  // namespace marrowick
