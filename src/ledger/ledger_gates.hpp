// What the other features ask of the payment ledger before they change what an unfinished
// purchase is settled against: whether prices may change and whether a home may be sold.
// Threads: the script thread (the purchase publishes there what `is_purchase_ledger_clear`
// asks of the activity board).
#pragma once

#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// False while a purchase is under way (the file is not read then); otherwise whether the current
// save set has no unfinished purchase. A failed read is its text.
Result<bool> is_purchase_ledger_clear();

// A home with an unfinished purchase may not be sold: the refusal is a user text; a failed read
// is its text.
Status check_sale_allowed(PropertyKey key);

}  // namespace marrowick
