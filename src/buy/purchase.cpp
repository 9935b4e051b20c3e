// The purchase: the buy command with its refusals in order, the settling of an earlier payment,
// the three ways of paying, the poll of the payment and of the item, and the end of a purchase.
//
// Sections:
//   1. The purchase under way and the notices
//   2. The end of a purchase: ownership and the announcement
//   3. The review and the earlier payment
//   4. The ways of paying
//   5. buy_listing
//   6. The poll
#include "buy/purchase.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "buy/ledger_checks.hpp"
#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "doors/doors_table.hpp"
#include "home/bill/furniture_bill.hpp"
#include "inventory/balance.hpp"
#include "inventory/characters.hpp"
#include "inventory/item_ownership.hpp"
#include "inventory/money.hpp"
#include "inventory/property_holding.hpp"
#include "inventory/property_storage.hpp"
#include "inventory/spend_money.hpp"
#include "language/hud_markup.hpp"
#include "language/translations.hpp"
#include "lento/lento.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/publishing_lock.hpp"
#include "lib/writer.hpp"
#include "listings/listing_offers.hpp"
#include "natives/game_save.hpp"
#include "notices/notices.hpp"
#include "owned/owned_file.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parking_table.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// ---- 1. The purchase under way and the notices ---------------------------------------------

constexpr Duration kPollInterval = seconds_f(0.2);
constexpr Duration kConfirmWait = std::chrono::seconds(10);
// A poll later than this after its time moves the wait's deadline by as much.
constexpr Duration kMostLateness = std::chrono::seconds(1);
// How long the writer asks again for the owned file's lock that another game holds, for a row
// whose money is already taken: its write takes milliseconds, so only a game that is stuck
// keeps the purchase from its row.
constexpr Duration kPaidRowLockPatience = std::chrono::seconds(3);
// The one home whose announcement asks the player to park in its driveway.
constexpr PropertyKey kDrivewayHomeKey = 0xFDBE4EB2;
// The listing is always picked by its key, so the distance in the log lines is 0.
constexpr float kListingDistance = 0;
constexpr std::string_view kPlayedCharacters = "the played character's";

using Phase = PurchasePhase;

// What the purchase waits for from the writer thread, which makes every write of a purchase
// (its ledger lines and its row in the owned file) so that no game frame waits on the disk. The
// step that needs a write on the disk comes at the first poll after the writer's answer: the
// game is asked to pay only once the "asked to pay" line is there, "added" is written only once
// the owned file is, and the purchase ends only with its last line.
enum class Awaited : uint8_t {
    Nothing,
    AskedToPayLine,  // then the spend request
    PaidLine,        // the money was seen taken: then the owned row or the item request
    SeenTakenLine,   // the player saw the payment taken: then as a purchase paid before
    OwnedRow,        // then the "added" line, or "not added" when the row was not written
    AddedLine,       // then the announcement, and the end
    AskedToAddLine,  // then the wait for the item goes on
    ClosingLine,     // a last line ("not added", "not paid"): then the end
};

// How a home's row in the owned file is paid.
enum class RowPaid : uint8_t {
    Before,  // from checking, now or before: the "added" line and the announcement follow
    Free,
    ByCredit,
};

struct PurchaseRecord {
    Phase phase = Phase::None;
    LedgerSubject subject;  // the save set, key, item, price and payer of every ledger line
    std::string name;
    int64_t money_before = 0;  // the payer's money just before the spend request
    Instant deadline{};
    Instant next_poll{};
    uint64_t property_inventory = 0;  // the first protagonist's: the item is added to it
    // Shared with the writer's jobs, which append through it.
    std::shared_ptr<LedgerFile> ledger;
    std::vector<InventoryRow> checking_rows;  // what the spend request takes from
    Awaited awaited = Awaited::Nothing;
    uint64_t ticket = 0;  // the writer's ticket of the awaited write
    RowPaid row_paid = RowPaid::Before;
    std::string end_line;  // logged when the awaited last write is answered
};

struct PendingPurchase {
    std::mutex mutex;
    PurchaseRecord record;
    // Whether the record's phase is not None: written with the board under the mutex, read
    // without it by the idle poll.
    std::atomic<bool> under_way{false};
};

// The purchase mutex, held for a step of the pending purchase: the record's phase and key are
// published on the activity board, and whether it is under way in the pending purchase, before
// the lock is let go on every way out. The board holds "under way" before another thread can
// take the lock, and "idle" only after the last step of a purchase.
auto lock_pending_purchase(PendingPurchase& pending) {
    return PublishingLock(pending.mutex, [&pending] {
        const PurchaseRecord& record = pending.record;
        publish_purchase(record.phase, record.subject.key);
        pending.under_way.store(record.phase != Phase::None, std::memory_order_release);
    });
}

PendingPurchase& pending_purchase() {
    static auto* pending = new PendingPurchase();
    return *pending;
}

void post_payment_unconfirmed(const PurchaseRecord& record, std::string_view detail) {
    post_notice_text(NoticeKind::PaymentUnconfirmed, record.subject.key, record.name, detail);
}

void post_ownership_unconfirmed(const PurchaseRecord& record) {
    post_notice_text(NoticeKind::OwnershipUnconfirmed, record.subject.key, record.name,
                     tr("Payment received. Check ownership before retrying."));
}

// Hands the line to the writer; the purchase waits for its answer as `awaited`.
void write_line(PurchaseRecord& record, PurchaseEvent event, Awaited awaited,
                std::optional<uint32_t> transaction = std::nullopt) {
    record.ticket =
        hand_to_writer([ledger = record.ledger, subject = record.subject, event, transaction] {
            return append_ledger_event(*ledger, subject, event, transaction);
        });
    record.awaited = awaited;
}

// Hands the home's row to the writer; the purchase waits for it as `Awaited::OwnedRow`.
void write_owned_row(PurchaseRecord& record, RowPaid paid) {
    record.ticket = hand_to_writer([paid, key = record.subject.key, price = record.subject.price,
                                    name = record.name]() -> Status {
        switch (paid) {
            case RowPaid::Before:
                // Only the writer thread waits: a job run where it was handed over is on
                // the script thread.
                return record_purchase(
                    key, price, name, is_writer_thread() ? kPaidRowLockPatience : Duration::zero());
            case RowPaid::Free:
                return record_purchase(key, price, name);
            case RowPaid::ByCredit:
                return record_credit_purchase(key, price, name);
        }
        return fail("unknown way of paying");
    });
    record.awaited = Awaited::OwnedRow;
    record.row_paid = paid;
}

// ---- 2. The end of a purchase: ownership and the announcement ------------------------------

std::string_view announcement_detail(PropertyKey key) {
    if (key == kDrivewayHomeKey) {
        for (const ParkingSpace& space : snapshot_parking_spaces()) {
            if (space.place == key && !space.clear) {
                return tr("Park in the driveway to keep your car here.");
            }
        }
    }
    return tr("Approach the door to enter your new home.");
}

// The Purchased notice and a save request; the text tells what the game did with the request.
std::string announce_purchase(const PurchaseRecord& record) {
    mark_properties_changed();
    const std::string_view detail = announcement_detail(record.subject.key);
    auto saved = request_game_save();
    post_notice_text(NoticeKind::Purchased, record.subject.key, record.name, detail);
    if (!saved || !*saved) {
        post_notice_text(NoticeKind::SaveReminder, record.subject.key, record.name,
                         tr("Save your game manually to keep your progress."));
    }
    if (!saved) return fmt::format("no save asked ({})", saved.error());
    return *saved ? "a save is asked for" : "the game did not take the save request";
}

// A property without an item, after its payment: its row in the owned file is written next.
void finish_purchase(PurchaseRecord& record) {
    write_owned_row(record, RowPaid::Before);
}

// The line logged once a paid property's "added" line is written (after a home's row).
std::string owned_line(const PurchaseRecord& record) {
    invalidate_doors();
    const std::string announced = announce_purchase(record);
    if (record.subject.item != 0) {
        return fmt::format("{} is owned, bought for ${}; {}", record.name, record.subject.price,
                           announced);
    }
    return fmt::format(
        "{} is owned, bought for ${} (written in {}); {}", record.name, record.subject.price,
        make_save_path(kOwnedFileName).value_or(std::string(kOwnedFileName)), announced);
}

// ---- 3. The review and the earlier payment -------------------------------------------------

bool same_float(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The reviewed listing as the chosen one, field by field (the kind only for a place).
bool is_same_listing(const Property& shown, const Property& chosen) {
    return shown.name == chosen.name && shown.price == chosen.price &&
           shown.source == chosen.source &&
           (chosen.source != PropertySource::Place || shown.kind == chosen.kind) &&
           shown.key == chosen.key && shown.item == chosen.item && same_float(shown.x, chosen.x) &&
           same_float(shown.y, chosen.y) && same_float(shown.z, chosen.z);
}

// Whether the purchase goes ahead on the reviewed terms; a failed read of the funds is its text.
Result<bool> matches_review(const PurchaseReview& review, const Property& listing, uint64_t payer,
                            const std::optional<UnfinishedPurchase>& entry) {
    if (listing.source == PropertySource::Place || !is_same_listing(review.listing, listing) ||
        review.payer != payer) {
        return false;
    }
    auto funds = read_buyer_funds();
    if (!funds) return fail(funds.error());
    if (*funds != BuyerFunds{payer, review.balance, review.credit}) return false;
    if (!entry) return review.entry_state == kReviewedNoEntry;
    return review.entry_state == static_cast<uint32_t>(entry->money_taken) &&
           review.entry_item == entry->item && review.entry_price == entry->price;
}

enum class Settlement : uint8_t {
    Ordinary,      // nothing unfinished: an ordinary purchase
    PaidBefore,    // the money was taken before: ownership only
    SeenTaken,     // the player saw the unconfirmed payment taken
    SeenNotTaken,  // the player saw the unconfirmed payment not taken
};

// The earlier payment of the key against the listing's item and price and the player's answer.
Result<Settlement> settle_previous_payment(const std::optional<UnfinishedPurchase>& entry,
                                           const Property& listing, ReviewAnswer answer) {
    constexpr std::string_view kNothingToAnswer = "no unconfirmed payment to answer";
    constexpr std::string_view kListingChanged =
        "paid listing changed, restore the original version";
    if (!entry) {
        if (answer == ReviewAnswer::None) return Settlement::Ordinary;
        return fail(std::string(kNothingToAnswer));
    }
    const bool same = entry->item == listing.item && entry->price == listing.price.value_or(0);
    if (entry->money_taken == MoneyState::MoneyTaken) {
        if (answer != ReviewAnswer::None) return fail(std::string(kNothingToAnswer));
        if (!same) return fail(std::string(kListingChanged));
        return Settlement::PaidBefore;
    }
    switch (answer) {
        case ReviewAnswer::None:
            return fail("previous payment unconfirmed, review it on its Marrowick listing");
        case ReviewAnswer::Taken:
            if (!same) return fail(std::string(kListingChanged));
            return Settlement::SeenTaken;
        case ReviewAnswer::NotTaken:
            return Settlement::SeenNotTaken;
    }
    return fail(std::string(kNothingToAnswer));
}

// ---- 4. The ways of paying -----------------------------------------------------------------

// Paid before, its ownership missing: no money moves. The record becomes the one under way.
Result<std::string> complete_paid_purchase(PurchaseRecord& record, PendingPurchase& pending) {
    if (record.subject.item == 0) {
        finish_purchase(record);
        std::string line = fmt::format(
            "{} was paid for before: its row in the owned file is "
            "being written",
            record.name);
        pending.record = std::move(record);
        return line;
    }
    auto request = add_to_property_storage(record.property_inventory, record.subject.item);
    if (!request) {
        post_ownership_unconfirmed(record);
        return fail(request.error());
    }
    write_line(record, PurchaseEvent::AskedToAdd, Awaited::AskedToAddLine, *request);
    std::string line = fmt::format("buying {} ({:.0f} m): paid before, its item is added",
                                   record.name, kListingDistance);
    pending.record = std::move(record);
    return line;
}

// A home claimed for free or paid by the home credit, its row handed to the writer; none when
// the credit does not cover it.
Result<std::optional<std::string>> claim_or_pay_by_credit(PurchaseRecord& record,
                                                          PendingPurchase& pending) {
    const LedgerSubject& s = record.subject;
    if (s.price == 0) {
        write_owned_row(record, RowPaid::Free);
    } else {
        auto credit = read_home_credit();
        if (!credit) return fail(credit.error());
        if (*credit < s.price) return std::optional<std::string>{};
        write_owned_row(record, RowPaid::ByCredit);
    }
    std::string line = fmt::format("{}: its row in the owned file is being written", record.name);
    pending.record = std::move(record);
    return std::optional<std::string>(std::move(line));
}

// The end of a claim or a credit purchase, once its row and its "added" line are written.
std::string claimed_line(const PurchaseRecord& record) {
    const std::string_view detail = record.row_paid == RowPaid::Free
                                        ? tr("Free. Your balance and home credit are unchanged.")
                                        : tr("Paid in full with Marrowick credit.");
    invalidate_doors();
    mark_properties_changed();
    post_notice_text(NoticeKind::Purchased, record.subject.key, record.name, detail);
    return fmt::format("{} bought. {}", record.name, detail);
}

// The game is asked to spend the price from checking; the poll watches the money fall.
Result<std::string> pay_from_checking(PurchaseRecord& record, PendingPurchase& pending) {
    const LedgerSubject& s = record.subject;
    auto balance = read_balance(s.payer);
    if (!balance) return fail(balance.error());
    const int64_t checking = checking_total(*balance);
    const std::string outside =
        balance->other_money == 0
            ? std::string()
            : fmt::format(" besides ${} the game does not spend (outside checking's own boxes)",
                          balance->other_money);
    if (checking < s.price) {
        const auto need = static_cast<uint32_t>(s.price - std::max<int64_t>(checking, 0));
        post_notice_owned(NoticeKind::Shortfall, s.key, record.name,
                          tr_format("You need {} more in checking.", format_money(need)));
        return failf("{} costs ${}; {} checking account holds ${}{}", record.name, s.price,
                     kPlayedCharacters, checking, outside);
    }
    auto before = sum_money(s.payer);
    if (!before) return fail(before.error());
    // Written before the game is asked: a payment cut short is then found in the ledger. The
    // game is asked at the first poll after the writer has the line on the disk.
    std::string line = fmt::format(
        "buying {} ({:.0f} m) for ${} from {} checking account (${}{}, inventory {:x}); all its "
        "money before: ${}",
        record.name, kListingDistance, s.price, kPlayedCharacters, checking, outside, s.payer,
        *before);
    record.phase = Phase::Paying;
    record.checking_rows = std::move(balance->rows);
    write_line(record, PurchaseEvent::AskedToPay, Awaited::AskedToPayLine);
    pending.record = std::move(record);
    return line;
}

// ---- 5. buy_listing ------------------------------------------------------------------------

// Steps 4 to 8: the listing of the key, when it may be bought and is not held yet.
Result<Property> choose_listing(PropertyKey key, const std::array<uint64_t, 2>& inventories) {
    auto visible = visible_owned_keys();
    if (!visible) return fail(visible.error());
    const std::vector<PropertyKey> owned = visible->list();
    std::optional<Property> chosen;
    {
        PropertyRowsReadGuard table = read_property_table();
        auto row = std::find_if(table->begin(), table->end(),
                                [key](const Property& each) { return each.key == key; });
        if (row != table->end()) chosen = *row;
    }
    if (!chosen) return failf("no place {:08x} in the catalogue", key);
    if (key == kSpecialPropertyKey) {
        auto ready = check_special_property_ready();
        if (!ready) return fail(ready.error());
        if (!*ready) return fail("Key Lento unavailable");
    }
    if (!chosen->price) return failf("{} has no price", chosen->name);
    const PropertyIdentity identity{static_cast<uint32_t>(chosen->source), chosen->item, key};
    auto held = is_item_in_inventories(identity, inventories, owned);
    if (!held) return fail(held.error());
    if (*held) {
        // An item that arrived after its purchase stopped waiting: its entry is closed now.
        // A failed read or append leaves it open; the append logs its own failure.
        if (chosen->source != PropertySource::Home) {
            (void)close_entry_of_held_item(key, chosen->item);
        }
        return failf("{} is owned already", chosen->name);
    }
    return std::move(*chosen);
}

// Steps 3 to 20, under the purchase's lock.
Result<std::string> buy_locked(PendingPurchase& pending, PropertyKey key,
                               const PurchaseReview& review, ReviewAnswer answer) {
    if (pending.record.phase != Phase::None) {
        return failf("{} is being bought", pending.record.name);
    }
    if (is_furniture_payment_under_way()) return fail("a furniture payment is under way");
    auto inventories = get_character_inventories();
    if (!inventories) return fail(inventories.error());
    auto listing = choose_listing(key, *inventories);
    if (!listing) return fail(listing.error());
    auto payer = get_player_inventory();
    if (!payer) return fail(payer.error());
    if (!payer->recognised) return fail("unknown payer");
    std::string save_set = current_save_set();
    if (ledger_path() == nullptr) return fail("no ledger");
    if (!can_record_save_set(save_set)) {
        return failf(
            "the payment ledger cannot record the folder {:?} of this save set: it holds a tab or "
            "a line feed",
            save_set);
    }

    PurchaseRecord record;
    record.subject = {std::move(save_set), key, listing->item, *listing->price, payer->inventory};
    record.name = listing->name;
    auto update = open_ledger_for_update(key);
    if (!update) {
        post_payment_unconfirmed(record,
                                 tr("Purchase blocked. Check marrowick.log before retrying."));
        return fail(update.error());
    }
    const Instant start = now();
    record.phase = Phase::WaitingForItem;
    record.deadline = start + kConfirmWait;
    record.next_poll = start + kPollInterval;
    record.property_inventory = (*inventories)[0];
    record.ledger = std::make_shared<LedgerFile>(std::move(update->file));
    const std::optional<UnfinishedPurchase>& entry = update->entry;

    const bool home = listing->source == PropertySource::Home;
    if (home) {
        auto owned = is_key_owned(key);
        if (!owned) return fail(owned.error());
        if (*owned) return fail("already owned");
    }
    if (review.entry_state != kNoReview) {
        auto matches = matches_review(review, *listing, payer->inventory, entry);
        if (!matches) return fail(matches.error());
        if (!*matches) return fail("details changed since review");
    }
    auto settlement = settle_previous_payment(entry, *listing, answer);
    if (!settlement) {
        if (entry && entry->money_taken == MoneyState::MoneyNotTaken) {
            post_payment_unconfirmed(
                record, tr("Review this payment on its Marrowick listing in the pause menu."));
        } else {
            post_payment_unconfirmed(record,
                                     tr("Purchase blocked. Check marrowick.log before retrying."));
        }
        return fail(settlement.error());
    }
    switch (*settlement) {
        case Settlement::SeenNotTaken: {
            write_line(record, PurchaseEvent::NotPaid, Awaited::ClosingLine);
            std::string line =
                fmt::format("{}: the player saw the unconfirmed payment not taken", record.name);
            pending.record = std::move(record);
            return line;
        }
        case Settlement::SeenTaken: {
            write_line(record, PurchaseEvent::Paid, Awaited::SeenTakenLine);
            std::string line = fmt::format(
                "{}: the player saw the unconfirmed payment taken; its line is being written",
                record.name);
            pending.record = std::move(record);
            return line;
        }
        case Settlement::PaidBefore:
            return complete_paid_purchase(record, pending);
        case Settlement::Ordinary:
            break;
    }
    if (is_listing_withdrawn(*listing)) return fail("home no longer for sale");
    if (home) {
        auto claimed = claim_or_pay_by_credit(record, pending);
        if (!claimed) return fail(claimed.error());
        if (*claimed) return std::move(**claimed);
    }
    return pay_from_checking(record, pending);
}

}  // namespace

Result<std::string> buy_listing(PropertyKey key, const PurchaseReview& review,
                                ReviewAnswer answer) {
    if (Status profile = check_settings_profile(); !profile) return fail(profile.error());
    PendingPurchase& pending = pending_purchase();
    const auto lock = lock_pending_purchase(pending);
    return buy_locked(pending, key, review, answer);
}

// ---- 6. The poll ---------------------------------------------------------------------------

namespace {

// The wait ended without the confirmation: the ledger entry stays open for a review.
void end_with_error(PurchaseRecord& record, std::string_view error) {
    if (record.phase == Phase::WaitingForItem) {
        post_ownership_unconfirmed(record);
    } else {
        post_payment_unconfirmed(record,
                                 tr("Check your balance. The guide covers a stopped purchase."));
    }
    logf("buy: {}: confirmation timed out ({})", record.name, error);
}

// The money was seen taken: its "paid" line is written next.
void on_paid(PurchaseRecord& record) {
    write_line(record, PurchaseEvent::Paid, Awaited::PaidLine);
}

// After the "paid" line: the owned row, or the item asked of the game. True when the purchase
// goes on.
bool after_paid_line(PurchaseRecord& record, Instant at) {
    const LedgerSubject& s = record.subject;
    if (s.item == 0) {
        finish_purchase(record);
        return true;
    }
    auto request = add_to_property_storage(record.property_inventory, s.item);
    if (!request) {
        post_ownership_unconfirmed(record);
        record.end_line =
            fmt::format("{}: paid ${} and not added ({}); `buy {:08x}` adds it without paying",
                        record.name, s.price, request.error(), s.key);
        write_line(record, PurchaseEvent::NotAdded, Awaited::ClosingLine);
        return true;
    }
    write_line(record, PurchaseEvent::AskedToAdd, Awaited::AskedToAddLine, *request);
    record.phase = Phase::WaitingForItem;
    record.deadline = at + kConfirmWait;
    record.next_poll = at + kPollInterval;
    logf("buy: {}: paid ${}, its item is being added", record.name, s.price);
    return true;
}

void on_added(PurchaseRecord& record) {
    write_line(record, PurchaseEvent::Added, Awaited::AddedLine);
}

void on_not_added(PurchaseRecord& record) {
    const LedgerSubject& s = record.subject;
    post_ownership_unconfirmed(record);
    record.end_line =
        fmt::format("{}: paid ${} and its item did not arrive; `buy {:08x}` adds it without paying",
                    record.name, s.price, s.key);
    write_line(record, PurchaseEvent::NotAdded, Awaited::ClosingLine);
}

// The game is asked to spend the price, now that the "asked to pay" line is on the disk. True
// when the purchase goes on.
bool ask_to_pay(PurchaseRecord& record, Instant at) {
    const LedgerSubject& s = record.subject;
    auto before = sum_money(s.payer);
    auto request = before ? spend_money(s.payer, s.price, record.checking_rows)
                          : Result<uint32_t>(fail(before.error()));
    if (!request) {
        post_payment_unconfirmed(record,
                                 tr("Check your balance. The guide covers a stopped purchase."));
        logf("buy: {}: the payment was not asked for: {}", record.name, request.error());
        return false;
    }
    logf("buy: payment request {:x} for {:08x}", *request, s.key);
    record.money_before = *before;
    record.deadline = at + kConfirmWait;
    record.next_poll = at + kPollInterval;
    return true;
}

// The awaited write was answered: the purchase's next step. True when the purchase goes on.
bool on_written(PurchaseRecord& record, const Status& written, Instant at) {
    const Awaited awaited = std::exchange(record.awaited, Awaited::Nothing);
    switch (awaited) {
        case Awaited::Nothing:
            return true;
        case Awaited::AskedToPayLine:
            if (!written) {
                post_payment_unconfirmed(
                    record, tr("Check your balance. The guide covers a stopped purchase."));
                logf("buy: {} not bought: {}", record.name, written.error());
                return false;
            }
            return ask_to_pay(record, at);
        case Awaited::PaidLine:
            if (!written) {
                post_payment_unconfirmed(
                    record, tr("Check your balance. The guide covers a stopped purchase."));
                return false;
            }
            return after_paid_line(record, at);
        case Awaited::SeenTakenLine: {
            if (!written) {
                logf("buy: {}: the answer was not written: {}", record.name, written.error());
                return false;
            }
            logf("buy: {}: the player saw the unconfirmed payment taken", record.name);
            PendingPurchase scratch;
            auto completed = complete_paid_purchase(record, scratch);
            if (!completed) {
                logf("buy: {}: {}", record.name, completed.error());
                return false;
            }
            logf("buy: {}", *completed);
            record = std::move(scratch.record);
            return true;
        }
        case Awaited::OwnedRow:
            if (written) {
                on_added(record);
                return true;
            }
            if (record.row_paid != RowPaid::Before) {
                logf("buy: {} not bought: {}", record.name, written.error());
                return false;
            }
            post_ownership_unconfirmed(record);
            record.end_line = fmt::format(
                "{}: paid ${} and not written as owned ({}); `buy {:08x}` owns it without paying",
                record.name, record.subject.price, written.error(), record.subject.key);
            write_line(record, PurchaseEvent::NotAdded, Awaited::ClosingLine);
            return true;
        case Awaited::AddedLine:
            // Its failure is logged with the line; the home is owned all the same.
            logf("buy: {}",
                 record.row_paid == RowPaid::Before ? owned_line(record) : claimed_line(record));
            return false;
        case Awaited::AskedToAddLine:
            return true;
        case Awaited::ClosingLine:
            if (!record.end_line.empty()) logf("buy: {}", record.end_line);
            return false;
    }
    return false;
}

// One look; true when the purchase goes on.
bool poll_record(PurchaseRecord& record, Instant at) {
    // The game was paused or the tick did not run: the wait is longer by as much.
    if (const Duration late = at - record.next_poll; late > kMostLateness) record.deadline += late;
    record.next_poll = at + kPollInterval;
    const bool timed_out = at >= record.deadline;
    if (record.phase == Phase::Paying) {
        auto money = sum_money(record.subject.payer);
        if (!money) {
            if (timed_out) end_with_error(record, money.error());
            return !timed_out;
        }
        if (money_fall(record.money_before, *money) < int64_t{record.subject.price}) {
            if (timed_out) {
                end_with_error(
                    record, fmt::format("money went from ${} to ${}", record.money_before, *money));
            }
            return !timed_out;
        }
        on_paid(record);
        return true;
    }
    auto added = is_item_held(record.subject.item);
    if (!added) {
        if (timed_out) end_with_error(record, added.error());
        return !timed_out;
    }
    if (*added) {
        on_added(record);
        return true;
    }
    if (timed_out) on_not_added(record);
    return true;
}

}  // namespace

void poll_purchase() {
    PendingPurchase& pending = pending_purchase();
    // No purchase under way (written under the purchase mutex on every way out of a change of
    // the record), no look left at held items (their flag, written under their mutex with
    // them) and no other word on the board: the locked poll would find nothing to do and would
    // publish what the board holds.
    if (!pending.under_way.load(std::memory_order_acquire) && !is_purchase_under_way() &&
        !has_held_item_looks_left()) {
        return;
    }
    const auto lock = lock_pending_purchase(pending);
    PurchaseRecord& record = pending.record;
    if (record.phase == Phase::None) {
        close_entries_of_held_items_when_due();
        return;
    }
    const Instant at = now();
    // A write under way is asked after at every tick, and its step follows at once.
    if (record.awaited != Awaited::Nothing) {
        std::optional<Status> written = take_written(record.ticket);
        if (!written) return;
        // The end: the ledger is closed, the texts released.
        if (!on_written(record, *written, at)) record = PurchaseRecord{};
        return;
    }
    if (at < record.next_poll) return;
    if (!poll_record(record, at)) record = PurchaseRecord{};
}

}  // namespace marrowick
