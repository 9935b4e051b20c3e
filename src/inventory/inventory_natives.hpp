// The hashes of the game's inventory natives.
// Threads: any thread.
#pragma once

#include <cstdint>

namespace marrowick {

inline constexpr uint64_t kOpenQueryNative = 0xc1a5c0029bf076f3;    // 3 cells in, 1 out
inline constexpr uint64_t kReadRowNative = 0x2c0326487d05db3c;      // 3 in, 1 out
inline constexpr uint64_t kFreeQueryNative = 0xe6bd179abd5d0cc5;    // 1 in, 1 out
inline constexpr uint64_t kAddItemNative = 0x89a26b655be4ee2c;      // 2 in, 1 out
inline constexpr uint64_t kSpendNative = 0xc18c6fa3d796192a;        // 2 in, 1 out
inline constexpr uint64_t kItemHeldNative = 0x368842118780fa2;      // 3 in, 1 out
inline constexpr uint64_t kInventoryOfNative = 0xe31904351fec1b2a;  // 1 in, 1 out

}  // namespace marrowick
