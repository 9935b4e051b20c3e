// The purchase of one property (a home, a garage or a catalogue place) for the played
// character, and the poll that follows its payment until the game confirms it. A home priced 0
// is claimed for free; the home credit pays a home only when it covers the whole price; else
// the game is asked to spend the price from checking, and for a garage or place then to add its
// item to the property storage. Every money step is written to the payment ledger before the
// game is asked for it, so that a purchase cut short is finished later without paying twice;
// the writes are the writer thread's, and the purchase stays under way until its last one.
// The one purchase under way is a global behind one mutex, taken before the furniture bill's
// lock and before the property table's; the command and every poll step publish its phase and
// key on the activity board (lib/activity_board.hpp) before they release it, and the other
// features ask the board whether a purchase is under way.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <string>

#include "ledger/purchase_ledger.hpp"
#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The state of a reviewed ledger entry: 0 and 1 as `MoneyState`, 2 for no entry, and
// kNoReview when no review was made (the sale sign's purchase).
inline constexpr uint32_t kReviewedNoEntry = 2;
inline constexpr uint32_t kNoReview = 0xFFFFFFFF;

// What the directory showed when the player reviewed the purchase: it goes ahead only on the
// same terms.
struct PurchaseReview {
    Property listing;
    uint64_t payer = 0;
    uint32_t balance = 0;
    uint32_t credit = 0;
    uint32_t entry_state = kNoReview;
    uint32_t entry_item = 0;
    uint32_t entry_price = 0;
};

// The player's answer about an earlier payment left unconfirmed.
enum class ReviewAnswer : uint32_t {
    NotTaken = 0,  // the money was not taken
    Taken = 1,     // the money was taken
    None = 2,      // an ordinary purchase
};

// Buys the property of the key. The success is the one line to log (what was asked, the rest of
// the purchase is logged by the poll); a refusal is its plain English text, and the notice that
// goes with it is posted here. The sale sign passes no
// review (a default `PurchaseReview`) and `ReviewAnswer::None`.
Result<std::string> buy_listing(PropertyKey key, const PurchaseReview& review, ReviewAnswer answer);

// Step 5 of the tick: takes, at every tick, the writer's answer to the write that the purchase
// under way waits for, and takes the step after it; else looks at the purchase at most every
// 0.2 s and waits up to 10 s for the money to fall by the price, then up to 10 s for the item to
// arrive; a look that comes late (a paused game, a stalled tick) makes its wait longer by as
// much. While no purchase is under way, it closes the entries whose item start-up asked it to
// look for.
void poll_purchase();

}  // namespace marrowick
