// The furniture bill: the file, the open bill with its charges, and its payments.
//
// Sections:
//   1. The bill's record
//   2. The file
//   3. Opening the bill and charging it
//   4. The funds check
//   5. The tick: a payment asked for and confirmed
#include "home/bill/furniture_bill.hpp"

#include <algorithm>
#include <limits>
#include <mutex>

#include "inventory/balance.hpp"
#include "inventory/characters.hpp"
#include "inventory/money.hpp"
#include "inventory/spend_money.hpp"
#include "language/hud_markup.hpp"
#include "language/notices/notices.hpp"
#include "language/translations.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/text.hpp"
#include "natives/game_save.hpp"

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
};

FurnitureBill& furniture_bill() {
    static auto* bill = new FurnitureBill();
    return *bill;
}

uint32_t add_dollars(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, kMostDollars));
}

// The open bill's amounts to its file; a failure is logged.
void write_open_bill(const FurnitureBill& bill) {
    if (!bill.folder) return;
    if (Status written = write_furniture_bill(*bill.folder, {bill.due, bill.asked}); !written) {
        logf("furniture: {}", written.error());
    }
}

}  // namespace

// ---- 2. The file ---------------------------------------------------------------------------

std::optional<BillAmounts> parse_furniture_bill(std::string_view text) {
    std::vector<std::string_view> rows = split_at_line_feeds(text);
    if (!rows.empty() && rows.back().empty()) rows.pop_back();
    if (rows.size() != 2 || rows[0] != kFurnitureBillHeader) return std::nullopt;
    const std::vector<std::string_view> numbers = split(rows[1], '\t');
    if (numbers.size() != 2) return std::nullopt;
    auto due = parse_decimal<uint32_t>(numbers[0]);
    auto asked = parse_decimal<uint32_t>(numbers[1]);
    if (!due || !asked) return std::nullopt;
    return BillAmounts{*due, *asked};
}

Result<BillAmounts> read_furniture_bill(const std::string& folder) {
    auto text = read_file_if_present(join_path(folder, kFurnitureBillFileName));
    if (!text) return failf("{}: {}", kFurnitureBillFileName, text.error());
    if (!*text) return BillAmounts{};
    auto amounts = parse_furniture_bill(**text);
    if (!amounts) return failf("invalid {}", kFurnitureBillFileName);
    return *amounts;
}

Status write_furniture_bill(const std::string& folder, BillAmounts amounts) {
    const std::string text =
        fmt::format("{}\n{}\t{}\n", kFurnitureBillHeader, amounts.due, amounts.asked);
    if (Status written = write_file_atomically(join_path(folder, kFurnitureBillFileName), text);
        !written) {
        return failf("{}: {}", kFurnitureBillFileName, written.error());
    }
    return {};
}

// ---- 3. Opening the bill and charging it ---------------------------------------------------

void open_furniture_bill(const std::optional<std::string>& folder) {
    FurnitureBill& bill = furniture_bill();
    std::lock_guard lock(bill.mutex);
    if (bill.folder && folder && is_same_folder(std::string_view(*bill.folder), *folder)) return;
    if (!folder) {
        bill.folder.reset();
        bill.due = 0;
        bill.asked = 0;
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
    auto read = read_furniture_bill(*folder);
    if (!read) {
        logf("furniture: {}; nothing is charged", read.error());
        return;
    }
    bill.due = read->due;
    if (read->asked != 0) {
        // The game may or may not have taken it before it closed: it is not asked again.
        logf("furniture: ${} asked before the game closed is not asked again", read->asked);
        write_open_bill(bill);
    }
    if (bill.due != 0) logf("furniture: ${} owed from an earlier visit", bill.due);
}

void add_furniture_charge(const std::string& folder, uint32_t key, std::string_view label,
                          uint32_t amount) {
    if (amount == 0) return;
    FurnitureBill& bill = furniture_bill();
    std::lock_guard lock(bill.mutex);
    Status written;
    if (bill.folder && is_same_folder(std::string_view(*bill.folder), folder)) {
        bill.due = add_dollars(bill.due, amount);
        bill.last_key = key;
        bill.last_label = std::string(label);
        bill.next_attempt.reset();
        written = write_furniture_bill(*bill.folder, {bill.due, bill.asked});
    } else {
        // Another save's bill: only its file changes, and an unreadable one is left as it is.
        auto read = read_furniture_bill(folder);
        written = read ? write_furniture_bill(folder, {add_dollars(read->due, amount), read->asked})
                       : Status(fail(read.error()));
    }
    logf("furniture: ${} added to the bill for {:08x}", amount, key);
    if (!written) logf("furniture: {}; the bill is kept until the game closes", written.error());
}

uint32_t furniture_bill_outstanding() {
    FurnitureBill& bill = furniture_bill();
    std::lock_guard lock(bill.mutex);
    return add_dollars(bill.due, bill.asked);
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
    bill.pending.reset();
    bill.asked = bill.asked > amount ? bill.asked - amount : 0;
    write_open_bill(bill);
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
    const uint32_t asked = add_dollars(bill.asked, amount);
    if (Status written = write_furniture_bill(*bill.folder, {0, asked}); !written) {
        return waits(written.error());
    }
    bill.due = 0;
    bill.asked = asked;
    auto request = spend_money(payer->inventory, amount, balance->rows);
    if (!request) {
        bill.due = amount;
        bill.asked = bill.asked > amount ? bill.asked - amount : 0;
        write_open_bill(bill);
        return waits(request.error());
    }
    logf("furniture: asked to pay ${}, request {:x}", amount, *request);
    bill.pending =
        PendingPayment{now + kPollInterval, now + kConfirmWait, payer->inventory, *before, amount};
}

}  // namespace

void furniture_bill_tick(Instant now) {
    FurnitureBill& bill = furniture_bill();
    std::lock_guard lock(bill.mutex);
    if (bill.pending) {
        poll_payment(bill, now);
    } else {
        attempt_payment(bill, now);
    }
}

}  // namespace marrowick
