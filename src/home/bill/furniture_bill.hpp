// The furniture bill: what the owner of the current save still owes for furniture placed in
// the home editor, kept in marrowick-furniture-bill.tsv in the save folder and paid from the
// character's checking money by the bill's tick. A payment moves its amount from due to asked
// in the file before the game is asked to spend it, and is confirmed by watching the money
// fall within 10 s (longer by the time the game spent paused); an amount that was asked when
// the game closed is never asked again. The pieces added in the editor are charged to the file
// by the layout's saver, before the layout file that holds them, and taken back when it does not
// follow: a note of the change, marrowick-furniture-charge.tsv, lies beside the bill from before
// the bill's change until the layout file is settled, so that a game killed in between has its
// bill put back in step with its layout when the folder is opened next.
// Threads: the script thread only (natives); the file's reads and writes, and the layout
// charges, any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/state_files.hpp"

namespace marrowick {

inline constexpr std::string_view kFurnitureBillFileName = "marrowick-furniture-bill.tsv";
inline constexpr std::string_view kFurnitureBillHeader = "# marrowick furniture bill 1: due, asked";
inline constexpr std::string_view kFurnitureChargeFileName = "marrowick-furniture-charge.tsv";
inline constexpr std::string_view kFurnitureChargeHeader =
    "# marrowick furniture charge 1: the bill before and after, the pieces added and taken back";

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

// A charge that the layout's saver brings to the open bill's file with the layout that holds its
// pieces: added to the bill in memory only, remembered as the last charge and tried at the next
// tick. 0 does nothing.
void add_saved_furniture_charge(uint32_t key, std::string_view label, uint32_t amount);

// A piece whose row a layout save writes (added) or leaves out (taken back) with a charge.
struct ChargedRow {
    uint32_t key = 0;
    uint64_t instance_id = 0;
    bool added = false;
    bool operator==(const ChargedRow&) const = default;
};

// The note of a change of the bill made for one layout save: the bill's amounts before and after
// it and the rows that the layout file holds once the save is done.
struct ChargeNote {
    BillAmounts before;
    BillAmounts after;
    std::vector<ChargedRow> rows;
    bool operator==(const ChargeNote&) const = default;
};

// The note's text, and the note of a text (none when the text breaks its form).
std::string format_charge_note(const ChargeNote& note);
std::optional<ChargeNote> parse_charge_note(std::string_view text);

// A change of the bill's file made for a layout save and not yet settled. It holds the lock
// file of the bill, so that nothing changes the bill between the change and its settling.
struct LayoutCharge {
    std::string folder;
    BillAmounts before;
    StateFileLock lock;
};

// Before a layout save: the note goes to marrowick-furniture-charge.tsv, then the bill's due
// changes by `dollars` (held between 0 and 4,294,967,295). A failure leaves the bill as it was.
Result<LayoutCharge> begin_layout_charge(const std::string& folder, int64_t dollars,
                                         std::span<const ChargedRow> rows);

// After it: the layout file replaced, the note goes; else the bill goes back to its amounts
// before, then the note goes. A failure leaves the note, for the next opening to settle.
Status settle_layout_charge(LayoutCharge charge, bool layout_replaced);

// At the opening of a save folder, before its bill: a note left by a game that ended within a
// layout save is settled by the layout file as it is. `holds_piece` tells whether the layout
// file holds the added piece of the home.
void settle_left_layout_charge(
    const std::string& folder,
    const std::function<bool(uint32_t key, uint64_t instance_id)>& holds_piece);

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
