// The character's cash: the sum of the quantities of the money rows.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "lib/result.hpp"

namespace marrowick {

// Sum of the money rows (kind kMoneyKind, any second key); a sum beyond the 64-bit range
// stops at its limit.
Result<int64_t> sum_money(uint64_t inventory);

// a + b, held at the 64-bit limits instead of wrapping.
int64_t add_quantity(int64_t a, int64_t b);

// How far the money fell from `before` to `after` (negative when it rose), held at the 64-bit
// limits: a payment of `amount` is seen when this is at least the amount.
int64_t money_fall(int64_t before, int64_t after);

}  // namespace marrowick
