// The writing systems that the font slots tell apart.
// Threads: any thread.
#pragma once

#include <cstdint>

namespace marrowick {

// Latin stands for every alphabet that the regular faces cover (Latin, Cyrillic); CJK for the
// Korean, Japanese and Chinese scripts, which come from the CJK face.
enum class Script : uint8_t { Latin = 0, Cjk = 1 };

}  // namespace marrowick
