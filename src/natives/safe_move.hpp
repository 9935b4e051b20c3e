// The move of cash that the safe hands the game, and its submission.
// Threads: the script thread only (natives); the request's layout any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "lib/result.hpp"
#include "natives/item_record.hpp"

namespace marrowick {

inline constexpr size_t kSafeMoveWord = 64;
inline constexpr uint32_t kSafeMoveKind = 0xdfadcfb3;
inline constexpr uint32_t kSafeMoveMoneyWord = 0xf8248dc6;

// The game's layout of the request: the money leaves the source cash row and goes into the
// target container; the inventory is the word that the call's first cell repeats. The bytes
// between the fields are zero.
struct alignas(8) SafeMoveRequest {
    uint32_t kind = kSafeMoveKind;  // 0
    uint32_t zero_04 = 0;
    ItemGuid source_row{};                     // 8
    ItemGuid target_container{};               // 24
    uint32_t money_word = kSafeMoveMoneyWord;  // 40
    uint32_t zero_2c = 0;
    int64_t amount = 0;  // 48, the move's magnitude
    uint64_t zero_38 = 0;
    uint64_t inventory = 0;  // 64
    bool operator==(const SafeMoveRequest&) const = default;
};

static_assert(sizeof(SafeMoveRequest) == 72);
static_assert(offsetof(SafeMoveRequest, source_row) == 8);
static_assert(offsetof(SafeMoveRequest, target_container) == 24);
static_assert(offsetof(SafeMoveRequest, money_word) == 40);
static_assert(offsetof(SafeMoveRequest, amount) == 48);
static_assert(offsetof(SafeMoveRequest, inventory) == kSafeMoveWord);

// Hands the game the request's 64-bit word at byte 64 and the request's address; answers the
// low 32 bits of the game's result. A request too short to hold that word is refused.
Result<uint32_t> submit_safe_move(std::span<const uint8_t> request);

// The same for a built request.
Result<uint32_t> submit_safe_move(const SafeMoveRequest& request);

}  // namespace marrowick
