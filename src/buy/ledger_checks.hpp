// What the other features ask of the payment ledger: the payer, balance and credit that a
// purchase review shows and the purchase compares, whether prices may change, whether a home
// may be sold, and the closing of the entries of homes that were written as owned before their
// purchase was recorded as complete.
// Threads: the script thread (natives, and the purchase's lock); `close_entries_of_owned_homes`
// the start thread.
#pragma once

#include <cstdint>

#include "catalogue/packs/property.hpp"
#include "lib/result.hpp"

namespace marrowick {

struct BuyerFunds {
    uint64_t payer = 0;    // the played character's inventory
    uint32_t balance = 0;  // the checking balance in dollars
    uint32_t credit = 0;   // the home credit in dollars
    bool operator==(const BuyerFunds&) const = default;
};

// "unknown payer" for a character that is neither protagonist; "invalid checking balance" for
// a negative balance or one of 2^32 dollars or more; a failed read is its text.
Result<BuyerFunds> read_buyer_funds();

// False while a purchase is under way (the file is not read then); otherwise whether the current
// save set has no unfinished purchase. A failed read is its text.
Result<bool> is_purchase_ledger_clear();

// A home with an unfinished purchase may not be sold: the refusal is a user text; a failed read
// is its text.
Status check_sale_allowed(PropertyKey key);

// Start-up, once the ledger path is set: an entry whose money was taken for a home that the
// owned file holds at the same price was cut short between the owned row and its "added" line
// (a crash, a failed append). Its "added" line is written now, so that the entry no longer
// holds up the home's sale and every change of prices.
void close_entries_of_owned_homes();

}  // namespace marrowick
