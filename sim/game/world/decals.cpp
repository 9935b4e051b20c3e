/*
 * Answers the three decal natives from a list of painted decals. Making one copies the request out
 * of the mod's memory, reports bytes and fixed floats that differ from what is expected, and then
 * needs a setting that was readied earlier. Removal only marks the entry, so the full history
 * stays in the list and live() filters it.
 */
#include "game/world/decals.hpp"

#include <algorithm>

#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

using Request = std::array<uint8_t, decal_request::kSize>;

// The position is a byte offset into the request, not an index of floats.
float float_at(const Request& bytes, size_t position) {
    return bytes_value<float>(bytes, position);
}

// The positions that the game reads from the request, each as wide as it is.
bool is_named_byte(size_t position) {
    namespace r = decal_request;
    // Each of these fields covers four bytes, from its start up to start + 3.
    for (size_t start : {r::kSetting, r::kCentreX, r::kCentreY, r::kHeight, r::kAcrossX,
                         r::kAcrossY, r::kWidth, r::kLength, r::kRed, r::kGreen, r::kBlue}) {
        if (position >= start && position < start + 4) return true;
    }
    for (const r::FixedFloat& fixed : r::kFixedFloats) {
        if (position >= fixed.position && position < fixed.position + 4) return true;
    }
    return std::find(r::kOneBytes.begin(), r::kOneBytes.end(), position) != r::kOneBytes.end();
}

}  // namespace

// Returns copies, so changing one does not change the decal in the list.
std::vector<Decal> Decals::live() const {
    std::vector<Decal> decals;
    std::copy_if(made.begin(), made.end(), std::back_inserter(decals),
                 [](const Decal& decal) { return !decal.removed; });
    return decals;
}

void Decals::make(NativeContext& call, Problems& problems) {
    namespace r = decal_request;
    call.results[0] = 0;
    auto bytes = read_mod_bytes<r::kSize>(call.arguments[0]);
    if (!bytes) return problems.add("decal_make: the request cannot be read");
    // Stray bytes are reported one by one and the request still goes on, so one bad request can
    // give several problems.
    for (size_t position = 0; position < r::kSize; ++position) {
        if (!is_named_byte(position) && (*bytes)[position] != 0) {
            problems.addf("decal_make: byte {} of the request is {:#x}, not 0", position,
                          (*bytes)[position]);
        }
    }
    for (const r::FixedFloat& fixed : r::kFixedFloats) {
        // The comparison is exact, with no tolerance: the mod has to send the very same float.
        if (float_at(*bytes, fixed.position) != fixed.value) {
            problems.addf("decal_make: the float at {} is {}, not {}", fixed.position,
                          float_at(*bytes, fixed.position), fixed.value);
        }
    }
    for (size_t position : r::kOneBytes) {
        if ((*bytes)[position] != 1) problems.addf("decal_make: byte {} is not 1", position);
    }
    const auto setting = bytes_value<uint32_t>(*bytes, r::kSetting);
    // Comes before the refusal test, so a request with an unready setting is a problem and is not
    // counted in refused.
    if (std::find(readied.begin(), readied.end(), setting) == readied.end()) {
        return problems.addf("decal_make: setting {:08x} was never made ready", setting);
    }
    if (refuse) {
        ++refused;
        return;
    }
    const Decal decal{
        next_handle_,
        setting,
        {float_at(*bytes, r::kCentreX), float_at(*bytes, r::kCentreY),
         float_at(*bytes, r::kHeight)},
        float_at(*bytes, r::kAcrossX),
        float_at(*bytes, r::kAcrossY),
        float_at(*bytes, r::kWidth),
        float_at(*bytes, r::kLength),
        {float_at(*bytes, r::kRed), float_at(*bytes, r::kGreen), float_at(*bytes, r::kBlue)}};
    // The first decal gets 0xDEC0000000000100 and the second 0xDEC0000000000200; a refused request
    // uses up no handle.
    next_handle_ += 0x100;
    made.push_back(decal);
    call.results[0] = decal.handle;
}

void Decals::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kDecalReadySetting,
               [this, &problems](NativeContext& call) {
                   if ((call.arguments[0] >> 32) != 0) {
                       problems.add("decal_ready_setting: the hash cell has a high half");
                   }
                   readied.push_back(static_cast<uint32_t>(call.arguments[0]));
               });
    add_native(natives, problems, native::kDecalMake,
               [this, &problems](NativeContext& call) { make(call, problems); });
    add_native(natives, problems, native::kDecalRemove, [this](NativeContext& call) {
        // Noted before the search, so a handle that matches no decal is still seen by the test.
        removals.push_back(call.arguments[0]);
        for (Decal& decal : made) {
            if (decal.handle == call.arguments[0]) decal.removed = true;
        }
    });
}

}  // namespace sim
