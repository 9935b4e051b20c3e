// Reads arbitrary bytes as a coat catalogue, with the digest of its own rows, so that every file
// whose rows pass is accepted; each accepted row must hold the row rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adoption/coats/coat_catalogue.hpp"
#include "lib/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto rows = marrowick::parse_coat_catalogue(text, "/tables/pets", 0);
    // A refusal for the digest alone names the digest of the rows.
    if (!rows && rows.error().starts_with("digest ")) {
        auto digest = marrowick::parse_hex<uint64_t>(std::string_view(rows.error()).substr(7));
        if (!digest) std::abort();
        rows = marrowick::parse_coat_catalogue(text, "/tables/pets", *digest);
    }
    if (!rows) return 0;
    for (const marrowick::Breed& breed : *rows) {
        if (breed.species == 0 || (breed.coat_key >> 32) == 0 || (breed.coat_key << 32) == 0 ||
            breed.kind == marrowick::PetKind::Farm || !breed.picture || breed.name.empty()) {
            std::abort();
        }
    }
    return 0;
}
