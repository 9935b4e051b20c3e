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

}  // namespace marrowick
