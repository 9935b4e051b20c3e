#include "lib/light_routines.hpp"

#include "lib/once_cell.hpp"
#include "lib/patterns.hpp"

namespace marrowick {
namespace {

struct CodeCheck {
    uint64_t offset;
    const char* pattern;
};

constexpr CodeCheck kLightCode[] = {
    {0x350170, "56 48 83 EC 20 E8 56 71 0E 00 48 85 C0 74 1E"},
    {0x5162130, "B8 11 05 00 00 48 8D 15 74 D2 A5 05 C4 E2 78 F7 C1 4C 69 C0 38 02 00 00"},
    {0x3C24D19, "E8 62 C9 02 FD 48 85 C0 74 19 C5 F8 28 CE C5 F8 28 74 24 30 8B 88 9C 00 00 00"},
    {0x3C24D50,
     "41 56 56 57 53 48 83 EC 38 C5 F8 29 74 24 20 C5 F8 28 F1 E8 C8 D3 53 01 48 85 C0 74 33 "
     "8B 78 2C 48 89 C6 48 85 FF 74 28 48 8B 5E 30 48 C1 E7 03 45 31 F6 4A 8B 14 33 48 89 F1 "
     "45 31 C0 E8 1E C4 B9 FC 49 83 C6 08 C5 FA 11 70 2C 4C 39 F7 75 E3"},
    {0x7C11B0, "48 83 EC 28 48 8B 82 E0 00 00 00"},
    {0x5EFB3B0,
     "48 85 C9 74 19 0F B6 C2 BA 7F FF FF FF 23 91 B0 00 00 00 C1 E0 07 09 C2 89 91 B0 00 00 00 "
     "C3"},
};

OnceCell<Result<LightRoutines>> light_routines;

}  // namespace

Result<LightRoutines> check_light_routines(uint64_t image_base) {
    return light_routines.get_or_init([image_base]() -> Result<LightRoutines> {
        for (const CodeCheck& check : kLightCode) {
            if (!is_pattern_at(image_base + check.offset, check.pattern)) {
                return failf("lights unread, the code at {:x} differs", check.offset);
            }
        }
        return LightRoutines{image_base + 0x350170, image_base + 0x5162130};
    });
}

}  // namespace marrowick
