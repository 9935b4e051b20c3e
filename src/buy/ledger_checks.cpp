#include "buy/ledger_checks.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inventory/balance.hpp"
#include "inventory/characters.hpp"
#include "inventory/item_ownership.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "owned/owned_file.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {
namespace {

// The looks at the items of unfinished purchases that start-up asked for. The poll copies the
// record out, asks the game and writes back what is left.
struct HeldItemLooks {
    std::mutex mutex;
    bool armed = false;                                     // the ledger is still to be read
    std::vector<std::pair<PropertyKey, uint32_t>> entries;  // still to look at: key and item
    std::optional<Instant> next;                            // the next look after a failed query
    std::string last_failure;                               // logged once per text
    // Whether the ledger is to be read or entries are to be looked at, written with them under
    // the mutex: an idle poll returns on it without the mutex.
    std::atomic<bool> has_work{false};
};

HeldItemLooks& held_item_looks() {
    static auto* looks = new HeldItemLooks();
    return *looks;
}

constexpr Duration kHeldItemRetry = std::chrono::seconds(1);

}  // namespace

Result<BuyerFunds> read_buyer_funds() {
    auto payer = get_player_inventory();
    if (!payer) return fail(payer.error());
    if (!payer->recognised) return fail("unknown payer");
    auto balance = read_balance(payer->inventory);
    if (!balance) return fail(balance.error());
    const int64_t checking = checking_total(*balance);
    if (checking < 0 || checking > std::numeric_limits<uint32_t>::max()) {
        return fail("invalid checking balance");
    }
    auto credit = read_home_credit();
    if (!credit) return fail(credit.error());
    return BuyerFunds{payer->inventory, static_cast<uint32_t>(checking), *credit};
}

void close_entries_of_owned_homes() {
    auto open = read_purchase_ledger();
    if (!open || open->empty()) return;
    auto path = make_save_path(kOwnedFileName);
    if (!path) return;
    auto text = read_owned_text(*path);
    if (!text || !*text) return;
    auto owned = parse_owned(**text);
    if (!owned) return;
    for (const auto& [key, entry] : *open) {
        if (entry.money_taken != MoneyState::MoneyTaken || entry.item != 0) continue;
        if (std::find(owned->begin(), owned->end(), key) == owned->end()) continue;
        auto receipt = find_owned_receipt(**text, key);
        if (!receipt || receipt->price != entry.price) continue;
        auto update = open_ledger_for_update(key);
        if (!update) return;
        const LedgerSubject subject{current_save_set(), key, 0, entry.price, entry.payer};
        if (append_ledger_event(update->file, subject, PurchaseEvent::Added)) {
            logf(
                "buy: {:08x} was written as owned before its purchase was recorded as complete: "
                "it is recorded now",
                key);
        }
    }
}

Result<bool> close_entry_of_held_item(PropertyKey key, uint32_t item) {
    auto update = open_ledger_for_update(key);
    if (!update) return fail(update.error());
    const std::optional<UnfinishedPurchase>& entry = update->entry;
    if (!entry || entry->money_taken != MoneyState::MoneyTaken || entry->item != item) {
        return false;
    }
    const LedgerSubject subject{current_save_set(), key, item, entry->price, entry->payer};
    if (Status added = append_ledger_event(update->file, subject, PurchaseEvent::Added); !added) {
        return fail(added.error());
    }
    logf("buy: {:08x}: its item {:08x} is held, so its purchase is recorded as complete", key,
         item);
    return true;
}

void close_entries_of_held_items_at_first_poll() {
    HeldItemLooks& looks = held_item_looks();
    std::lock_guard lock(looks.mutex);
    looks.armed = true;
    looks.has_work.store(true, std::memory_order_release);
}

bool has_held_item_looks_left() {
    return held_item_looks().has_work.load(std::memory_order_acquire);
}

void close_entries_of_held_items_when_due() {
    HeldItemLooks& looks = held_item_looks();
    bool armed = false;
    std::vector<std::pair<PropertyKey, uint32_t>> entries;
    std::optional<Instant> next;
    std::string last_failure;
    if (!looks.has_work.load(std::memory_order_acquire)) return;
    {
        std::lock_guard lock(looks.mutex);
        if (!looks.armed && looks.entries.empty()) return;
        // After a failed read of the ledger or a failed question, the next try waits its second.
        if (looks.next && now() < *looks.next) return;
        armed = std::exchange(looks.armed, false);
        entries = std::move(looks.entries);
        looks.entries.clear();
        looks.has_work.store(false, std::memory_order_release);
        next = looks.next;
        last_failure = looks.last_failure;
    }
    if (armed) {
        auto open = read_purchase_ledger();
        if (!open) {
            // Kept for a read a second later: the entries would otherwise stay open for good.
            if (open.error() != last_failure) {
                logf("buy: the items of unfinished purchases are not looked at: {}", open.error());
            }
            std::lock_guard lock(looks.mutex);
            looks.armed = true;
            looks.entries.insert(looks.entries.begin(), entries.begin(), entries.end());
            looks.has_work.store(true, std::memory_order_release);
            looks.next = now() + kHeldItemRetry;
            looks.last_failure = open.error();
            return;
        }
        for (const auto& [key, entry] : *open) {
            if (entry.money_taken == MoneyState::MoneyTaken && entry.item != 0) {
                entries.emplace_back(key, entry.item);
            }
        }
    }
    const Instant moment = now();
    size_t looked = 0;
    if (!next || moment >= *next) {
        next.reset();
        for (; looked < entries.size(); ++looked) {
            const auto [key, item] = entries[looked];
            auto held = is_item_held(item);
            if (!held) {
                // The game may not answer yet: the rest is asked again a second later.
                if (held.error() != last_failure) {
                    logf("buy: the items of unfinished purchases are asked again: {}",
                         held.error());
                    last_failure = held.error();
                }
                next = moment + kHeldItemRetry;
                break;
            }
            if (!*held) continue;
            // Left open, the entry is closed by the next purchase of the key.
            if (auto closed = close_entry_of_held_item(key, item); !closed) {
                logf("buy: {:08x}: its item {:08x} is held, its entry stays open: {}", key, item,
                     closed.error());
            }
        }
    }
    entries.erase(entries.begin(), entries.begin() + static_cast<ptrdiff_t>(looked));
    std::lock_guard lock(looks.mutex);
    looks.entries = std::move(entries);
    looks.has_work.store(looks.armed || !looks.entries.empty(), std::memory_order_release);
    looks.next = next;
    looks.last_failure = std::move(last_failure);
}

}  // namespace marrowick
