/*
 * Compares the game's bytes at each site of `kLightCode` with its pattern and, when all match,
 * answers the addresses of the first two.
 */
#include "lib/light_routines.hpp"

#include "lib/known_build.hpp"
#include "lib/once_cell.hpp"
#include "lib/patterns.hpp"

namespace marrowick {
namespace {

OnceCell<Result<LightRoutines>> light_routines;

}  // namespace

Result<LightRoutines> check_light_routines(uint64_t image_base) {
    // The first call's answer is kept, a failure included: later calls get it whatever image base
    // they pass.
    return light_routines.get_or_init([image_base]() -> Result<LightRoutines> {
        for (const CodeSite& check : kLightCode) {
            if (!is_pattern_at(image_base + check.offset, check.pattern)) {
                return failf("lights unread, the code at {:x} differs", check.offset);
            }
        }
        return LightRoutines{image_base + kLightCode[0].offset, image_base + kLightCode[1].offset};
    });
}

}  // namespace marrowick
