// The furniture bill: the file, the open bill with its charges, and its payments.
//
// Sections:
//   1. The bill's record
//   2. The file
//   3. Opening the bill and charging it
//   4. The funds check
//   5. The tick: a payment asked for and confirmed
//   6. The charges made with the layout's saves
#include "home/bill/furniture_bill.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>

#include "inventory/balance.hpp"
#include "inventory/characters.hpp"
#include "inventory/money.hpp"
#include "inventory/spend_money.hpp"
#include "language/hud_markup.hpp"
#include "language/translations.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/publishing_lock.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "natives/game_save.hpp"
#include "notices/notices.hpp"

namespace marrowick {
namespace {

// ---- 1. The bill's record ------------------------------------------------------------------

constexpr Duration kPollInterval = seconds_f(0.2);
constexpr Duration kConfirmWait = std::chrono::seconds(10);
constexpr Duration kAttemptInterval = std::chrono::seconds(5);
constexpr Duration kMostLateness = std::chrono::seconds(1);
constexpr uint32_t kMostDollars = std::numeric_limits<uint32_t>::max();

struct PendingPayment {
    Instant next_poll;
    Instant deadline;
    uint64_t payer = 0;
    int64_t money_before = 0;
    uint32_t amount = 0;
};

// A change of the file's two amounts, to be made on top of what the file holds when it is
// written: two games on one profile, each with its own bill, then lose none of each other's
// charges.
struct BillChange {
    int64_t due = 0;
    int64_t asked = 0;
};

struct FurnitureBill {
    std::mutex mutex;
    std::optional<std::string> folder;
    uint32_t due = 0;
    uint32_t asked = 0;
    uint32_t last_key = 0;
    std::string last_label;
    std::optional<PendingPayment> pending;
    std::optional<Instant> next_attempt;
    uint32_t last_shortfall_notice = 0;
    // The changes of the open bill that failed to reach its file; the next write carries them.
    BillChange unsaved;
    // `due` and `asked` together, written by `lock_bill` before every release of the mutex, so
    // that a read without the lock answers as one under it.
    std::atomic<uint32_t> outstanding{0};
};

FurnitureBill& furniture_bill() {
    static auto* bill = new FurnitureBill();
    return *bill;
}

uint32_t add_dollars(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, kMostDollars));
}

// The bill's mutex, held for a change: the outstanding amount is published before it is let go.
auto lock_bill(FurnitureBill& bill) {
    return PublishingLock(bill.mutex, [&bill] {
        bill.outstanding.store(add_dollars(bill.due, bill.asked), std::memory_order_release);
    });
}

// The amount with the change, held between 0 and the largest amount.
uint32_t changed_amount(uint32_t amount, int64_t change) {
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{amount} + change, 0, kMostDollars));
}

BillChange change_between(BillAmounts before, BillAmounts after) {
    return {int64_t{after.due} - before.due, int64_t{after.asked} - before.asked};
}

}  // namespace

// ---- 2. The file ---------------------------------------------------------------------------

std::optional<BillAmounts> parse_furniture_bill(std::string_view text) {
    std::optional<std::string_view> header;
    std::optional<std::string_view> amounts;
    size_t count = 0;
    for (std::string_view row : line_feed_pieces_of(text)) {
        // The piece after the last line feed is empty when the text ends with one.
        if (++count > 3) return std::nullopt;
        if (count == 1) header = row;
        if (count == 2) amounts = row;
        if (count == 3 && !row.empty()) return std::nullopt;
    }
    if (!amounts || *header != kFurnitureBillHeader) return std::nullopt;
    const std::vector<std::string_view> numbers = split(*amounts, '\t');
    if (numbers.size() != 2) return std::nullopt;
    auto due = parse_decimal<uint32_t>(numbers[0]);
    auto asked = parse_decimal<uint32_t>(numbers[1]);
    if (!due || !asked) return std::nullopt;
    return BillAmounts{*due, *asked};
}

namespace {

std::string bill_path(const std::string& folder) {
    return join_path(folder, kFurnitureBillFileName);
}

// The folder's amounts, none for a file that breaks the form; a missing file holds nothing.
Result<std::optional<BillAmounts>> read_bill_text(const std::string& folder) {
    auto text = read_file_if_present(bill_path(folder), FileKind::StateFile);
    if (!text) return fail(name_file_in(kFurnitureBillFileName, text.error()));
    if (!*text) return std::optional<BillAmounts>(BillAmounts{});
    return parse_furniture_bill(**text);
}

Status write_bill_text(const std::string& folder, BillAmounts amounts) {
    const std::string text =
        fmt::format("{}\n{}\t{}\n", kFurnitureBillHeader, amounts.due, amounts.asked);
    if (Status written = write_file_atomically(bill_path(folder), text); !written) {
        return fail(name_file_in(kFurnitureBillFileName, written.error()));
    }
    return {};
}

// What a change found in the file it was made on.
enum class FoundBill : uint8_t { Readable, Invalid };

// Makes the change on the amounts the folder's file holds, from the read to the rename under
// its lock. A file that breaks the form counts as nothing owed and is replaced; one that does
// not read (no regular file, say) is left as it is and the change fails.
Result<FoundBill> change_bill_file(const std::string& folder, BillChange change) {
    auto lock = lock_state_file(bill_path(folder));
    if (!lock) return fail(lock.error());
    auto read = read_bill_text(folder);
    if (!read) return fail(read.error());
    const BillAmounts on_disk = read->value_or(BillAmounts{});
    const BillAmounts changed{changed_amount(on_disk.due, change.due),
                              changed_amount(on_disk.asked, change.asked)};
    if (Status written = write_bill_text(folder, changed); !written) return fail(written.error());
    return *read ? FoundBill::Readable : FoundBill::Invalid;
}

// What becomes of a change of the open bill that does not reach its file.
enum class Unwritten : uint8_t {
    Kept,     // it stays in memory and goes with the next write
    Dropped,  // the caller takes it back in memory
};

// The open bill's change (its amounts now against `before`) to its file, together with the
// changes that failed to reach it earlier.
Status save_open_bill(FurnitureBill& bill, BillAmounts before, Unwritten unwritten) {
    const BillChange change = change_between(before, {bill.due, bill.asked});
    const BillChange total{bill.unsaved.due + change.due, bill.unsaved.asked + change.asked};
    if (!bill.folder) return fail("no save folder");
    auto changed = change_bill_file(*bill.folder, total);
    if (changed) {
        bill.unsaved = {};
        return {};
    }
    if (unwritten == Unwritten::Kept) bill.unsaved = total;
    return fail(changed.error());
}

// The same, a failure logged.
void write_open_bill(FurnitureBill& bill, BillAmounts before) {
    if (!bill.folder) return;
    if (Status written = save_open_bill(bill, before, Unwritten::Kept); !written) {
        logf("furniture: {}", written.error());
    }
}

}  // namespace

Result<BillAmounts> read_furniture_bill(const std::string& folder) {
    auto amounts = read_bill_text(folder);
    if (!amounts) return fail(amounts.error());
    if (!*amounts) return failf("invalid {}", kFurnitureBillFileName);
    return **amounts;
}

Status write_furniture_bill(const std::string& folder, BillAmounts amounts) {
    auto lock = lock_state_file(bill_path(folder));
    if (!lock) return fail(lock.error());
    return write_bill_text(folder, amounts);
}

// ---- 3. Opening the bill and charging it ---------------------------------------------------

void open_furniture_bill(const std::optional<std::string>& folder) {
    FurnitureBill& bill = furniture_bill();
    const auto lock = lock_bill(bill);
    if (bill.folder && folder && is_same_folder(std::string_view(*bill.folder), *folder)) return;
    if (!folder) {
        bill.folder.reset();
        bill.due = 0;
        bill.asked = 0;
        bill.unsaved = {};
        return;
    }
    bill.folder = *folder;
    bill.due = 0;
    bill.asked = 0;
    bill.pending.reset();
    bill.next_attempt.reset();
    bill.last_key = 0;
    bill.last_label.clear();
    bill.last_shortfall_notice = 0;
    bill.unsaved = {};
    auto read = read_furniture_bill(*folder);
    if (!read) {
        logf("furniture: {}; nothing is charged", read.error());
        return;
    }
    bill.due = read->due;
    if (read->asked != 0) {
        // The game may or may not have taken it before it closed: it is not asked again.
        logf("furniture: ${} asked before the game closed is not asked again", read->asked);
        write_open_bill(bill, {bill.due, read->asked});
    }
    if (bill.due != 0) logf("furniture: ${} owed from an earlier visit", bill.due);
}

void add_furniture_charge(const std::string& folder, uint32_t key, std::string_view label,
                          uint32_t amount) {
    if (amount == 0) return;
    FurnitureBill& bill = furniture_bill();
    const auto lock = lock_bill(bill);
    if (bill.folder && is_same_folder(std::string_view(*bill.folder), folder)) {
        const BillAmounts before{bill.due, bill.asked};
        bill.due = add_dollars(bill.due, amount);
        bill.last_key = key;
        bill.last_label = std::string(label);
        bill.next_attempt.reset();
        Status written = save_open_bill(bill, before, Unwritten::Kept);
        logf("furniture: ${} added to the bill for {:08x}", amount, key);
        if (!written)
            logf("furniture: {}; the bill is kept until the game closes", written.error());
        return;
    }
    // Another save's bill: only its file changes. A file that breaks the form is replaced by
    // this charge, as the open bill's next write would replace it; one that does not read at
    // all keeps nothing of it.
    auto changed = change_bill_file(folder, {amount, 0});
    logf("furniture: ${} added to the bill for {:08x}", amount, key);
    if (!changed) {
        logf("furniture: {}; the charge is not kept", changed.error());
    } else if (*changed == FoundBill::Invalid) {
        logf("furniture: invalid {} in {} replaced by a bill of ${} due", kFurnitureBillFileName,
             folder, amount);
    }
}

void add_saved_furniture_charge(uint32_t key, std::string_view label, uint32_t amount) {
    if (amount == 0) return;
    FurnitureBill& bill = furniture_bill();
    const auto lock = lock_bill(bill);
    bill.due = add_dollars(bill.due, amount);
    bill.last_key = key;
    bill.last_label = std::string(label);
    bill.next_attempt.reset();
    logf("furniture: ${} added to the bill for {:08x}", amount, key);
}

uint32_t furniture_bill_outstanding() {
    return furniture_bill().outstanding.load(std::memory_order_acquire);
}

bool is_furniture_payment_under_way() {
    FurnitureBill& bill = furniture_bill();
    std::lock_guard lock(bill.mutex);
    return bill.pending.has_value();
}

// ---- 4. The funds check --------------------------------------------------------------------

Status check_furniture_funds(uint32_t a, uint32_t b) {
    auto payer = get_player_inventory();
    if (!payer) return fail(payer.error());
    if (!payer->recognised) return fail(std::string(tr("Checking is unavailable. Try again.")));
    auto balance = read_balance(payer->inventory);
    if (!balance) return fail(balance.error());
    const int64_t checking = std::max<int64_t>(0, checking_total(*balance));
    const int64_t need = int64_t{furniture_bill_outstanding()} + a + b;
    if (checking >= need) return {};
    const auto missing = static_cast<uint32_t>(std::min<int64_t>(need - checking, kMostDollars));
    return fail(tr_format("You need {} more in checking.", format_money(missing)));
}

// ---- 5. The tick: a payment asked for and confirmed ----------------------------------------

namespace {

// A pending payment, polled: paid, timed out, or waiting on.
void poll_payment(FurnitureBill& bill, Instant now) {
    PendingPayment& pending = *bill.pending;
    if (now < pending.next_poll) return;
    // The game was paused or the tick did not run: the wait is longer by as much.
    if (const Duration late = now - pending.next_poll; late > kMostLateness) {
        pending.deadline += late;
    }
    pending.next_poll = now + kPollInterval;
    const bool timed_out = now >= pending.deadline;
    auto money = sum_money(pending.payer);
    const bool paid = money && money_fall(pending.money_before, *money) >= pending.amount;
    if (!paid && !timed_out) return;

    const uint32_t amount = pending.amount;
    const BillAmounts before{bill.due, bill.asked};
    bill.pending.reset();
    bill.asked = bill.asked > amount ? bill.asked - amount : 0;
    write_open_bill(bill, before);
    if (paid) {
        auto saved = request_game_save();
        logf("furniture: paid ${}; {}", amount,
             !saved   ? "no save asked"
             : *saved ? "a save is asked for"
                      : "the game did not take the save request");
        post_notice_owned(NoticeKind::FurniturePaid, bill.last_key, bill.last_label,
                          tr_format("{} paid from checking.", format_money(amount)));
    } else {
        logf("furniture: ${} not seen taken within the deadline", amount);
        post_notice_text(NoticeKind::PaymentUnconfirmed, bill.last_key, bill.last_label,
                         tr("Check your balance. The guide covers a stopped purchase."));
    }
}

// The amount due, asked of the game when checking covers it.
void attempt_payment(FurnitureBill& bill, Instant now) {
    if (bill.due == 0 || (bill.next_attempt && now < *bill.next_attempt)) return;
    bill.next_attempt = now + kAttemptInterval;
    auto waits = [](std::string_view why) { logf("furniture: payment waits: {}", why); };
    if (!bill.folder) return waits("no save folder");
    auto payer = get_player_inventory();
    if (!payer || !payer->recognised) return waits("unknown payer");
    auto balance = read_balance(payer->inventory);
    if (!balance) return waits(balance.error());
    const int64_t sum = checking_total(*balance);
    const int64_t checking = std::max<int64_t>(0, sum);
    if (checking < bill.due) {
        if (bill.due != bill.last_shortfall_notice) {
            const auto missing = static_cast<uint32_t>(bill.due - checking);
            post_notice_owned(NoticeKind::Shortfall, bill.last_key, bill.last_label,
                              tr_format("You need {} more in checking.", format_money(missing)));
            bill.last_shortfall_notice = bill.due;
        }
        return waits(fmt::format("${} owed, checking holds ${}", bill.due, sum));
    }
    auto before = sum_money(payer->inventory);
    if (!before) return waits(before.error());
    // The amount is asked in the file before the game is asked: a request in flight when the
    // game closes shows up as asked at the next open and is not charged twice.
    const uint32_t amount = bill.due;
    const BillAmounts owed{bill.due, bill.asked};
    bill.due = 0;
    bill.asked = add_dollars(bill.asked, amount);
    if (Status written = save_open_bill(bill, owed, Unwritten::Dropped); !written) {
        bill.due = owed.due;
        bill.asked = owed.asked;
        return waits(written.error());
    }
    auto request = spend_money(payer->inventory, amount, balance->rows);
    if (!request) {
        const BillAmounts asked{bill.due, bill.asked};
        bill.due = amount;
        bill.asked = bill.asked > amount ? bill.asked - amount : 0;
        write_open_bill(bill, asked);
        return waits(request.error());
    }
    logf("furniture: asked to pay ${}, request {:x}", amount, *request);
    bill.pending =
        PendingPayment{now + kPollInterval, now + kConfirmWait, payer->inventory, *before, amount};
}

}  // namespace

void furniture_bill_tick(Instant now) {
    FurnitureBill& bill = furniture_bill();
    const auto lock = lock_bill(bill);
    if (bill.pending) {
        poll_payment(bill, now);
    } else {
        attempt_payment(bill, now);
    }
}

// ---- 6. The charges made with the layout's saves ------------------------------------------

std::string format_charge_note(const ChargeNote& note) {
    std::string text =
        fmt::format("{}\nbill\t{}\t{}\t{}\t{}\n", kFurnitureChargeHeader, note.before.due,
                    note.before.asked, note.after.due, note.after.asked);
    for (const ChargedRow& row : note.rows) {
        text +=
            fmt::format("{}\t{:08x}\t{}\n", row.added ? "add" : "take", row.key, row.instance_id);
    }
    return text;
}

std::optional<ChargeNote> parse_charge_note(std::string_view text) {
    ChargeNote note;
    size_t count = 0;
    bool billed = false;
    bool ended = false;
    for (std::string_view line : line_feed_pieces_of(text)) {
        // Only the piece after the last line feed may be empty, and it ends the note.
        if (ended) return std::nullopt;
        ++count;
        if (count == 1) {
            if (line != kFurnitureChargeHeader) return std::nullopt;
            continue;
        }
        if (line.empty()) {
            ended = true;
            continue;
        }
        const std::vector<std::string_view> fields = split(line, '\t');
        if (count == 2) {
            if (fields.size() != 5 || fields[0] != "bill") return std::nullopt;
            uint32_t amounts[4] = {};
            for (size_t i = 0; i < 4; ++i) {
                auto amount = parse_decimal<uint32_t>(fields[i + 1]);
                if (!amount) return std::nullopt;
                amounts[i] = *amount;
            }
            note.before = {amounts[0], amounts[1]};
            note.after = {amounts[2], amounts[3]};
            billed = true;
            continue;
        }
        if (fields.size() != 3 || (fields[0] != "add" && fields[0] != "take")) return std::nullopt;
        auto key = parse_hex<uint32_t>(fields[1]);
        auto instance_id = parse_decimal<uint64_t>(fields[2]);
        if (!key || !instance_id || *instance_id == 0) return std::nullopt;
        note.rows.push_back(ChargedRow{*key, *instance_id, fields[0] == "add"});
    }
    if (!billed || !ended) return std::nullopt;
    return note;
}

namespace {

std::string note_path(const std::string& folder) {
    return join_path(folder, kFurnitureChargeFileName);
}

// The note is gone once its save is settled; a note that is not there is as good.
Status remove_note(const std::string& folder) {
    if (::unlink(note_path(folder).c_str()) != 0 && errno != ENOENT) {
        return fail(name_file_in(kFurnitureChargeFileName, system_error_text(errno)));
    }
    return {};
}

}  // namespace

Result<LayoutCharge> begin_layout_charge(const std::string& folder, int64_t dollars,
                                         std::span<const ChargedRow> rows) {
    auto lock = lock_state_file(bill_path(folder));
    if (!lock) return fail(lock.error());
    auto read = read_bill_text(folder);
    if (!read) return fail(read.error());
    // A bill that breaks the form counts as nothing owed, as the open bill's changes count it.
    const BillAmounts before = read->value_or(BillAmounts{});
    const BillAmounts after{changed_amount(before.due, dollars), before.asked};
    const ChargeNote note{before, after, std::vector<ChargedRow>(rows.begin(), rows.end())};
    if (Status noted = write_file_atomically(note_path(folder), format_charge_note(note)); !noted) {
        return fail(name_file_in(kFurnitureChargeFileName, noted.error()));
    }
    if (Status written = write_bill_text(folder, after); !written) {
        // The bill is as the note had it before: the note says nothing the next opening needs.
        (void)remove_note(folder);
        return fail(written.error());
    }
    return LayoutCharge{folder, before, std::move(*lock)};
}

Status settle_layout_charge(LayoutCharge charge, bool layout_replaced) {
    if (!layout_replaced) {
        if (Status back = write_bill_text(charge.folder, charge.before); !back) return back;
    }
    return remove_note(charge.folder);
}

void settle_left_layout_charge(
    const std::string& folder,
    const std::function<bool(uint32_t key, uint64_t instance_id)>& holds_piece) {
    auto lock = lock_state_file(bill_path(folder));
    if (!lock) return logf("furniture: {}", lock.error());
    auto text = read_file_if_present(note_path(folder), FileKind::StateFile);
    if (!text) return logf("furniture: {}", name_file_in(kFurnitureChargeFileName, text.error()));
    if (!*text) return;
    const std::optional<ChargeNote> note = parse_charge_note(**text);
    if (!note) return logf("furniture: invalid {} is left as it is", kFurnitureChargeFileName);
    const bool saved = std::all_of(
        note->rows.begin(), note->rows.end(),
        [&](const ChargedRow& row) { return holds_piece(row.key, row.instance_id) == row.added; });
    if (!saved) {
        // The layout file was not replaced: the bill goes back to its amounts before the change,
        // unless it never reached the file.
        auto bill = read_bill_text(folder);
        if (bill && *bill && **bill == note->after && note->after != note->before) {
            if (Status back = write_bill_text(folder, note->before); !back) {
                return logf("furniture: {}", back.error());
            }
            if (note->after.due > note->before.due) {
                logf("furniture: ${} charged for pieces that were not saved is taken back",
                     note->after.due - note->before.due);
            } else {
                logf("furniture: ${} taken back for pieces that stayed saved is owed again",
                     note->before.due - note->after.due);
            }
        }
    }
    if (Status removed = remove_note(folder); !removed) logf("furniture: {}", removed.error());
}

}  // namespace marrowick
