// The coat catalogue: the breeds and coats of pets/coats.tsv that the program ships, then the
// seven farm breeds. Filled once, at start-up or by its first reader, and never changed.
// Threads: any thread; `load_coats` the start thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adoption/coats/breeds.hpp"
#include "lib/result.hpp"

namespace marrowick {

// The FNV-1a digest of the coat catalogue that ships with the program.
inline constexpr uint64_t kShippedCoatDigest = 0x662acfdc435d2934;

// The digest of catalogue rows: FNV-1a 64 over each row's kind word, then its species and
// coat key as eight little-endian bytes each.
class CoatDigest {
public:
    void add(std::string_view kind, uint64_t species, uint64_t coat_key);
    uint64_t value() const { return value_; }

private:
    void add_byte(uint8_t byte);
    uint64_t value_ = 0xcbf29ce484222325;
};

// The rows of a coats.tsv text, each with its picture in the pets folder; a failure when the
// file is not the catalogue that the digest names (a bad row, a bad digest, no dog or no cat).
Result<std::vector<Breed>> parse_coat_catalogue(std::string_view text,
                                                const std::string& pets_folder,
                                                uint64_t expected_digest);

// Start-up: reads pets/coats.tsv in the tables folder, logs one line and fills the catalogue
// unless a reader already filled it. Never fails.
void load_coats(const std::string& tables_folder, uint64_t expected_digest = kShippedCoatDigest);

// The catalogue in its order; a reader before start-up fills it with the native coats.
const std::vector<Breed>& coat_catalogue();

// The breed that a pet file's species and coat text name.
std::optional<Breed> find_breed(uint64_t species, std::string_view coat);

// Labrador for a dog, Domestic cat for a cat, the catalogue's Horse for a farm animal.
Breed default_breed(PetKind kind);

}  // namespace marrowick
