// Reads arbitrary bytes as either pet file; a row that is accepted must be written again as
// exactly the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pets/pet_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (bool farm_file : {false, true}) {
        auto row = marrowick::parse_pet_row(bytes, farm_file);
        if (row && marrowick::format_pet_row(*row) != bytes) std::abort();
        if (row && (row->breed.kind == marrowick::PetKind::Farm) != farm_file) std::abort();
    }
    return 0;
}
