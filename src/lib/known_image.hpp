// The check of the game image that the host maps against the supported build
// (lib/known_build.hpp): its "MZ" and "PE" headers, time stamp, image size, CodeView record and
// the script update's bytes, each look read through one `ImageReader` bound to the base it took
// from the host; and start-up's wait for such an image.
// Threads: any thread; `wait_for_known_image` the start thread (it sleeps on the clock).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "lib/clock.hpp"

namespace marrowick {

// How long start-up waits for the supported image, and how often it looks meanwhile.
inline constexpr Duration kKnownImageWait = std::chrono::seconds(600);
inline constexpr Duration kKnownImageLookInterval = seconds_f(0.5);

struct CodeView {
    std::array<uint8_t, 16> guid;
    uint32_t age;
};

// The first CodeView record among the image's debug directory entries.
std::optional<CodeView> read_codeview(uint64_t image_base, uint32_t location, uint32_t count);

// One look at the mapped image: its base when it is the supported build.
std::optional<uint64_t> find_known_image();

// Looks every 0.5 s for up to 600 s; none when the supported build was not mapped in time.
std::optional<uint64_t> wait_for_known_image();

}  // namespace marrowick
