/*
 * Confirms that the image the host reports is the supported build and yields its base address, or
 * nothing. A look goes from the headers to the build's identity values and last to code bytes at a
 * fixed offset. Nothing is kept between looks, so the wait loop simply starts a fresh one each
 * time.
 */
#include "lib/known_image.hpp"

#include <algorithm>

#include "lib/game_memory.hpp"
#include "lib/host.hpp"
#include "lib/known_build.hpp"
#include "lib/patterns.hpp"

namespace marrowick {

std::optional<CodeView> read_codeview(uint64_t image_base, uint32_t location, uint32_t count) {
    const ImageReader image(image_base);
    for (uint32_t index = 0; index < count; ++index) {
        // Debug directory entries are 28 bytes, with the type at 12 and the data's image offset at
        // 20. Widening to 64 bits first keeps a large location from wrapping.
        const uint64_t entry = uint64_t{location} + 28ull * index;
        auto type = image.read<uint32_t>(entry + 12);
        auto data = image.read<uint32_t>(entry + 20);
        if (!type || !data || *type != 2) continue;
        auto signature = image.read<uint32_t>(*data);
        // These are the bytes "RSDS" read as a little-endian integer; the GUID follows at 4 and
        // the age at 20. An entry that fails a check is skipped, not fatal.
        if (!signature || *signature != 0x53445352) continue;
        CodeView view{};
        auto age = image.read<uint32_t>(uint64_t{*data} + 20);
        if (!image.read_image_range(uint64_t{*data} + 4, view.guid) || !age) continue;
        view.age = *age;
        return view;
    }
    return std::nullopt;
}

std::optional<uint64_t> find_known_image() {
    // One base for the whole look, whatever the host reports meanwhile.
    const ImageReader image(host_image_base());
    if (image.base() == 0) return std::nullopt;
    auto mz = image.read<uint16_t>(0);
    if (!mz || *mz != 0x5A4D) return std::nullopt;
    auto header = image.read<uint32_t>(0x3C);
    if (!header) return std::nullopt;
    auto signature = image.read<uint32_t>(*header);
    auto magic = image.read<uint16_t>(*header + 24ull);
    if (!signature || *signature != 0x00004550 || !magic || *magic != 0x020B) {
        return std::nullopt;
    }
    auto time_stamp = image.read<uint32_t>(*header + 8ull);
    auto image_size = image.read<uint32_t>(*header + 80ull);
    // 0x020B means PE32+, whose optional header starts at 24 and data directories at 136; debug is
    // index 6, so 136 + 6 * 8 = 184.
    auto debug_location = image.read<uint32_t>(*header + 184ull);
    auto debug_size = image.read<uint32_t>(*header + 188ull);
    if (!time_stamp || !image_size || !debug_location || !debug_size) {
        return std::nullopt;
    }
    // Whole entries only, at most 16: a size of 60 gives 2.
    const uint32_t entries = std::min<uint32_t>(*debug_size / 28, 16);
    auto codeview = read_codeview(image.base(), *debug_location, entries);
    const KnownBuild& known = kKnownBuild;
    if (*time_stamp != known.time_stamp || *image_size != known.image_size) {
        return std::nullopt;
    }
    // A missing CodeView record does not reject the image; only one that differs does.
    if (codeview &&
        (codeview->guid != known.codeview_guid || codeview->age != known.codeview_age)) {
        return std::nullopt;
    }
    if (!is_pattern_at(image.base() + kScriptUpdateStart.offset, kScriptUpdateStart.pattern)) {
        return std::nullopt;
    }
    return image.base();
}

std::optional<uint64_t> wait_for_known_image() {
    const Instant deadline = now() + kKnownImageWait;
    while (true) {
        if (auto base = find_known_image()) return base;
        // Checked after the look, so one last look still follows the final sleep.
        if (now() >= deadline) return std::nullopt;
        sleep_for(kKnownImageLookInterval);
    }
}

}  // namespace marrowick
