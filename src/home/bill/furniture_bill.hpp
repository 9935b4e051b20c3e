// The furniture bill: what the owner of the current save still owes for furniture placed in
// the home editor, kept in marrowick-furniture-bill.tsv in the save folder and paid from the
// character's checking money by the bill's tick. A payment moves its amount from due to asked
// in the file before the game is asked to spend it, and is confirmed by watching the money
// fall within 10 s (longer by the time the game spent paused); an amount that was asked when
// the game closed is never asked again.
// Threads: the script thread only (natives); the file's reads and writes any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/clock.hpp"
#include "lib/result.hpp"

namespace marrowick {

inline constexpr std::string_view kFurnitureBillFileName = "marrowick-furniture-bill.tsv";
inline constexpr std::string_view kFurnitureBillHeader = "# marrowick furniture bill 1: due, asked";

struct BillAmounts {
    uint32_t due = 0;    // charged, not yet asked for
    uint32_t asked = 0;  // asked of the game, not yet confirmed
    bool operator==(const BillAmounts&) const = default;
};

// The two lines of the file: the header, then due and asked separated by a tab; CR LF counts as
// LF and a number may begin with "+". None when the text breaks that form.
std::optional<BillAmounts> parse_furniture_bill(std::string_view text);

// The folder's bill; a missing file reads as nothing owed. "{}: {}" with the file name and the
// read error, or "invalid {}" with the file name.
Result<BillAmounts> read_furniture_bill(const std::string& folder);

// Replaces the folder's file through the atomic write, under its lock file; "{}: {}" with the
// file name and the error, or the refusal that names it ("... is being written by another
// game").
Status write_furniture_bill(const std::string& folder, BillAmounts amounts);

// Follows the home state to its save folder: the same folder changes nothing, none closes the
// bill, a new folder resets it and reads that folder's file (an amount asked before the game
// closed is logged and written back as not asked).
void open_furniture_bill(const std::optional<std::string>& folder);

// A charge made in the editor, for the property `key` named `label`: added to the open bill and
// tried at the next tick, or to another folder's file (one that breaks the form is replaced, one
// that is no regular file keeps nothing). 0 does nothing. Every change of a bill's file is made
// under its lock on the amounts the file holds then, so that another game's charges to the same
// file stay; a change that does not reach the file goes with the open bill's next write.
void add_furniture_charge(const std::string& folder, uint32_t key, std::string_view label,
                          uint32_t amount);

// Due plus asked, held at 4,294,967,295.
uint32_t furniture_bill_outstanding();

// Whether checking covers the outstanding bill and two new charges; the failure is a user text
// (or a native's failure).
Status check_furniture_funds(uint32_t a, uint32_t b);

// True while a payment request awaits its confirmation.
bool is_furniture_payment_under_way();

// The bill's step: a pending payment is polled every 0.2 s; an amount due is tried every 5 s.
void furniture_bill_tick(Instant now);

}  // namespace marrowick
