// What the purchase reads beside the payment ledger: the payer, balance and credit that a
// purchase review shows and the purchase compares, and the closing of the entries of purchases
// that were complete before the ledger said so: homes written as owned, and garages and places
// whose item is held. Whether prices may change and whether a home may be sold are the ledger's
// own gates (ledger/ledger_gates.hpp).
// Threads: the script thread (natives, and the purchase's lock); `close_entries_of_owned_homes`
// and `close_entries_of_held_items_at_first_poll` the start thread.
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "property_rows/property.hpp"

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

// Start-up, once the ledger path is set: an entry whose money was taken for a home that the
// owned file holds at the same price was cut short between the owned row and its "added" line
// (a crash, a failed append). Its "added" line is written now, so that the entry no longer
// holds up the home's sale and every change of prices.
void close_entries_of_owned_homes();

// An entry whose money was taken for this item, while the item is held: the item arrived after
// the purchase stopped waiting for it. Its "added" line is written, so that the entry no longer
// holds up every change of prices. True when it was closed; the failure of the ledger's read
// or append is its text.
Result<bool> close_entry_of_held_item(PropertyKey key, uint32_t item);

// Start-up, once the ledger path is set: the entries whose money was taken for an item are
// looked at from the first poll on (natives are asked on the script thread only), each closed
// when its item is held.
void close_entries_of_held_items_at_first_poll();

// The poll's part while no purchase is under way: the looks that start-up asked for. A failed
// query is asked again a second later; the ledger is read once.
void close_entries_of_held_items_when_due();

// Whether those looks have work left: the ledger is still to be read or entries are still to
// be looked at. A flag written with them under their mutex, read without it.
bool has_held_item_looks_left();

}  // namespace marrowick
