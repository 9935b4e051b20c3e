// The world's inventories and the game's inventory natives over them.
//
// Sections:
//   1. The natives, the records and the list form
//   2. The inventories
//   3. The natives: queries, payments, additions, holdings, values
//   4. Registering the natives
#include "game/world/inventories.hpp"

#include <algorithm>
#include <optional>

#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

// ---- 1. The natives, the records and the list form ---------------------------------------------

constexpr uint32_t kAny = query_filter::kAny;
// Answered by `open_query` when it opened nothing.
constexpr uint32_t kNoSlot = 0xFFFFFFFF;
constexpr size_t kRecordSize = item_record::kSize;
// Fills the bytes of a record that no field covers, so that code reading them as zeros gets a
// visibly wrong value.
constexpr uint8_t kRecordNoise = 0xC3;
// Bits above the low half of the count cell. A reader that takes all 64 bits as the count gets a
// huge number.
constexpr uint64_t kCountCellNoise = 0x0C0C000000000000;
// The count comes from memory that the mod wrote, so it is limited before anything is allocated
// from it: at most 1024 entries of 16 bytes, 16 KiB.
constexpr uint64_t kMostListEntries = 1024;

using Entry = std::array<uint8_t, 16>;
using Record = std::array<uint8_t, kRecordSize>;

// A game list: a 0, the count, the entry size 16, sixteen zero bytes, then the entries.
std::optional<std::vector<Entry>> read_game_list(uint64_t address, const char* what,
                                                 Problems& problems) {
    auto header = read_mod_bytes<counted_list::kEntries>(address);
    if (!header) {
        problems.addf("{}: the list at {:#x} cannot be read", what, address);
        return std::nullopt;
    }
    const auto count = bytes_value<uint64_t>(*header, counted_list::kCount);
    const auto size = bytes_value<uint64_t>(*header, counted_list::kElementSize);
    // All header fields are checked before the count is used, since it sizes both the vector and
    // the read that follow. An empty list passes and gives an empty vector, which is not the same
    // as a failure.
    if (bytes_value<uint64_t>(*header, 0) != 0 || size != counted_list::kEntrySize ||
        !all_bytes(*header, counted_list::kElementSize + 8, counted_list::kEntries, 0) ||
        count > kMostListEntries) {
        problems.addf("{}: the list header says {} entries of {} bytes", what, count, size);
        return std::nullopt;
    }
    std::vector<Entry> entries(count);
    if (!read_mod_memory(address + counted_list::kEntries, entries.data(), count * sizeof(Entry))) {
        problems.addf("{}: the list's entries cannot be read", what);
        return std::nullopt;
    }
    return entries;
}

// Compares the block's three words with 0, 0 and `value`. A block that cannot be read counts as a
// mismatch.
bool is_block(uint64_t address, uint64_t value) {
    auto block = read_mod_bytes<24>(address);  // two zero words and the block's own
    return block && bytes_value<uint64_t>(*block, 0) == 0 &&
           bytes_value<uint64_t>(*block, 8) == 0 && bytes_value<uint64_t>(*block, 16) == value;
}

// Builds the game's record from an item. The noise goes in first and the fields over it, so the
// order must stay. `second_key` is not written, so a reader does not learn it from the record.
Record record_of(const Item& item) {
    Record record;
    record.fill(kRecordNoise);
    put_bytes_value(record, item_record::kGuid, item.guid);
    put_bytes_value(record, item_record::kKind, item.kind);
    put_bytes_value(record, item_record::kParent, item.parent);
    put_bytes_value(record, item_record::kWord, item.word);
    put_bytes_value(record, item_record::kQuantity, item.quantity);
    return record;
}

// False for an unreadable place as well as for one with a byte other than zero.
bool is_zero_record(uint64_t address) {
    auto record = read_mod_bytes<kRecordSize>(address);
    return record && all_bytes(*record, 0, kRecordSize, 0);
}

}  // namespace

// ---- 2. The inventories ------------------------------------------------------------------------

Guid make_guid(uint64_t number) {
    // The first half is the number itself, so different numbers give different GUIDs. The bit set
    // in the last byte keeps a GUID from being all zeros, which is what rows without a parent
    // carry in `parent`.
    Guid guid{};
    put_bytes_value(guid, 0, number);
    put_bytes_value(guid, 8, ~number * 0x9E3779B97F4A7C15ull);
    guid[15] |= 0x80;
    return guid;
}

// Creates the inventory on its first item. Use the returned reference before the next addition,
// which may move the rows.
Item& Inventories::add(uint64_t inventory, const Item& item) {
    return items[inventory].emplace_back(item);
}

// Builds a chain by parent GUID: outer holder, checking holder, money row. The property storage
// stands apart, without a parent. The money row's GUID is returned, since that is what a spend
// names.
Guid Inventories::open_accounts(uint64_t inventory, int64_t balance) {
    // Kept as a copy, because the additions that follow may move the rows.
    const Item outer = add(inventory, {make_guid(next_guid_++), kOuterHolderKind, 0, {}, 0, 1});
    const Item checking = add(inventory, {make_guid(next_guid_++), kCheckingHolderKind,
                                          kInnerHolderKey, outer.guid, 0, 1});
    const Guid money =
        add(inventory, {make_guid(next_guid_++), kMoneyKind, 0, checking.guid, 0, balance}).guid;
    add(inventory, {make_guid(next_guid_++), kPropertyStorageKind, 0, {}, 0, 1});
    return money;
}

// Reuses a property storage that is already there, so call it after `open_accounts`, which adds
// one unconditionally. The storage becomes the stash's owner, and the wallet gets an owner of its
// own.
CashAccounts Inventories::open_cash(uint64_t inventory, int64_t wallet, int64_t stash) {
    const Guid wallet_owner =
        add(inventory, {make_guid(next_guid_++), kWalletOwnerKind, 0, {}, kWalletOwnerWord, 1})
            .guid;
    Item* storage = nullptr;
    for (Item& item : items[inventory]) {
        if (item.kind == kPropertyStorageKind) storage = &item;
    }
    if (storage == nullptr) {
        storage = &add(inventory, {make_guid(next_guid_++), kPropertyStorageKind, 0, {}, 0, 1});
    }
    // The word is set and the GUID copied out before the next `add`, after which `storage` may no
    // longer point at the row.
    storage->word = kStashOwnerWord;
    const Guid stash_owner = storage->guid;
    const CashAccounts accounts{
        add(inventory, {make_guid(next_guid_++), kWalletKind, 0, wallet_owner, kContainerWord, 1})
            .guid,
        add(inventory, {make_guid(next_guid_++), kStashKind, 0, stash_owner, kContainerWord, 1})
            .guid};
    // An amount of 0 leaves the container without a cash row. `move_cash` makes one when money
    // first arrives.
    if (wallet != 0) {
        add(inventory,
            {make_guid(next_guid_++), kMoneyKind, 0, accounts.wallet, kCashWord, wallet});
    }
    if (stash != 0) {
        add(inventory, {make_guid(next_guid_++), kMoneyKind, 0, accounts.stash, kCashWord, stash});
    }
    return accounts;
}

// Adds up the money rows directly inside the container; what lies in nested containers is not
// counted. An inventory not seen before gives 0 and is created empty.
int64_t Inventories::cash_in(uint64_t inventory, const Guid& container) {
    int64_t sum = 0;
    for (const Item& item : items[inventory]) {
        if (item.kind == kMoneyKind && item.parent == container) sum += item.quantity;
    }
    return sum;
}

// True means that the request was recorded, not that the money moved. A record of another kind, or
// an unreadable one, gives false without a report. One of the right kind with wrong constants or
// another inventory gives false with a problem.
bool Inventories::request_cash_move(uint64_t inventory, uint64_t address, Problems& problems) {
    using namespace safe_move_request;
    auto request = read_mod_bytes<kSize>(address);
    if (!request || bytes_value<uint32_t>(*request, kKind) != kKindValue) return false;
    if (bytes_value<uint32_t>(*request, kMoneyWord) != kMoneyWordValue ||
        !all_bytes(*request, kKind + 4, kSourceRow, 0) ||
        !all_bytes(*request, kMoneyWord + 4, kAmount, 0) ||
        !all_bytes(*request, kAmount + 8, kWord, 0)) {
        problems.add("safe move: the request's constant words are not the game's");
        return false;
    }
    if (bytes_value<uint64_t>(*request, kWord) != inventory) {
        problems.add("safe move: the request names another inventory than the call");
        return false;
    }
    cash_moves.push_back({inventory, bytes_value<Guid>(*request, kSourceRow),
                          bytes_value<Guid>(*request, kTargetContainer),
                          bytes_value<int64_t>(*request, kAmount)});
    // The record is passed by its index, because `cash_moves` can grow and move its elements while
    // the request waits.
    carry_out_or_wait(Request::Move, cash_moves.size() - 1, move_timing);
    return true;
}

// Checks everything before changing anything, so a failed move leaves both sides as they were and
// `carried_out` unset. Moving 200 from a row of 500 into a container holding a row of 100 leaves
// 300 in each.
bool Inventories::move_cash(CashMoveRecord& move) {
    Item* source = find(move.inventory, move.source_row);
    Item* target = find(move.inventory, move.target);
    if (source == nullptr || target == nullptr || source->kind != kMoneyKind || move.amount <= 0 ||
        source->quantity < move.amount) {
        return false;
    }
    source->quantity -= move.amount;
    Item* cash = nullptr;
    for (Item& item : items[move.inventory]) {
        if (item.kind == kMoneyKind && item.parent == move.target) cash = &item;
    }
    if (cash != nullptr) {
        cash->quantity += move.amount;
    } else {
        // This may move the rows, so `source` and `target` must not be used from here on. The
        // erase below goes by GUID for that reason.
        add(move.inventory,
            {make_guid(next_guid_++), kMoneyKind, 0, move.target, kCashWord, move.amount});
    }
    // An emptied row leaves its container, as the game's does.
    auto& rows = items[move.inventory];
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const Item& item) {
                                  // A money row without a parent stays even at 0. One inside a
                                  // container goes, so a later request naming its GUID no longer
                                  // finds it.
                                  return item.kind == kMoneyKind && item.parent != Guid{} &&
                                         item.guid == move.source_row && item.quantity == 0;
                              }),
               rows.end());
    move.carried_out = true;
    return true;
}

// Looks without creating the inventory. The pointer holds until rows are added to or erased from
// that inventory.
Item* Inventories::find(uint64_t inventory, const Guid& guid) {
    auto found = items.find(inventory);
    if (found == items.end()) return nullptr;
    for (Item& item : found->second) {
        if (item.guid == guid) return &item;
    }
    return nullptr;
}

uint32_t Inventories::open_slots() const {
    return static_cast<uint32_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.open; }));
}

// Takes the whole 64-bit cell, so a slot number with anything in its high half is out of range and
// gives null.
Inventories::Slot* Inventories::slot_of(uint64_t cell) {
    if (cell < kFirstSlot || cell >= kFirstSlot + kSlots) return nullptr;
    return &slots_[cell - kFirstSlot];
}

// ---- 3. The natives: queries, payments, additions, holdings, values ----------------------------

void Inventories::open_query(NativeContext& call, Problems& problems) {
    // The answer for the early returns; it is replaced once the slot is really open.
    call.results[0] = word_answer(kNoSlot);
    auto filter = read_mod_bytes<query_filter::kSize>(call.arguments[1]);
    if (!filter) return problems.add("query: the filter cannot be read");
    if (!all_bytes(*filter, query_filter::kAnyFrom, query_filter::kZeroFrom, 0xFF) ||
        !all_bytes(*filter, query_filter::kZeroFrom, query_filter::kLastAnyFrom, 0) ||
        !all_bytes(*filter, query_filter::kLastAnyFrom, query_filter::kSize, 0xFF)) {
        return problems.add("query: the filter's fixed bytes are not the game's");
    }
    const uint64_t count_address = call.arguments[2];
    uint64_t count_cell = 1;
    if (!read_mod_memory(count_address, &count_cell, sizeof count_cell)) {
        return problems.add("query: the count cell cannot be read");
    }
    // Only reported: the query goes on and overwrites the cell.
    if (count_cell != 0) problems.add("query: the count cell was not cleared");

    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.open; });
    // Running out of slots is an answer of the game, not a mistake in the call, so no problem is
    // added and the count cell stays as it was.
    if (no_free_slot || free == slots_.end()) return;

    const auto kind = bytes_value<uint32_t>(*filter, query_filter::kKind);
    const auto key = bytes_value<uint32_t>(*filter, query_filter::kSecondKey);
    // Into the free slot's own rows, which keep their room from one query to the next, as the
    // game's slots do.
    std::vector<Item>& rows = free->rows;
    rows.clear();
    // The rows are copied, so an open query keeps showing the items as they were when it was
    // opened. An unknown inventory opens a query with no rows.
    if (auto found = items.find(call.arguments[0]); found != items.end()) {
        for (const Item& item : found->second) {
            if ((kind == kAny || item.kind == kind) && (key == kAny || item.second_key == key)) {
                rows.push_back(item);
            }
        }
    }
    // The number of rows in the low half of the cell; the game leaves other bits above it.
    const uint64_t count = kCountCellNoise | rows.size();
    // Three rows are written as 0x0C0C000000000003. The slot is marked open after this write, so a
    // failed one does not use up a slot.
    if (!write_mod_memory(count_address, &count, sizeof count)) {
        return problems.add("query: the count cell cannot be written");
    }
    free->open = true;
    ++queries_opened;
    call.results[0] = word_answer(kFirstSlot + static_cast<uint32_t>(free - slots_.begin()));
}

// Answers true once the record has been written. A closed slot, an index past the last row or an
// unwritable place is reported and leaves 0.
void Inventories::read_row(NativeContext& call, Problems& problems) {
    call.results[0] = word_answer(0);
    Slot* slot = slot_of(call.arguments[0]);
    if (slot == nullptr || !slot->open) {
        return problems.addf("row: slot {:#x} is not open", call.arguments[0]);
    }
    const uint64_t index = call.arguments[1];
    if (index >= slot->rows.size()) return problems.addf("row: no row {}", index);
    // An uncleared place is reported and then filled anyway, unlike in `item_value`, which stops
    // there.
    if (!is_zero_record(call.arguments[2])) problems.add("row: the record place was not cleared");
    const Record record = record_of(slot->rows[index]);
    if (!write_mod_memory(call.arguments[2], record.data(), record.size())) {
        return problems.add("row: the record place cannot be written");
    }
    call.results[0] = bool_answer(true);
}

void Inventories::free_slot(NativeContext& call, Problems& problems) {
    call.results[0] = word_answer(0);
    Slot* slot = slot_of(call.arguments[0]);
    if (slot == nullptr || !slot->open) {
        return problems.addf("free: slot {:#x} is not open", call.arguments[0]);
    }
    // A refusal leaves the slot open with its rows, so it still counts in `open_slots` and cannot
    // serve another query.
    if (refuse_free) return;
    slot->open = false;
    slot->rows.clear();
    call.results[0] = bool_answer(true);
}

// Checks the request, collects the GUIDs of the rows to pay from, and answers a transaction
// number, or 0 if nothing was accepted. A malformed request is reported; one that the game merely
// declines is not.
void Inventories::spend(NativeContext& call, Problems& problems) {
    call.results[0] = word_answer(0);
    const uint64_t inventory = call.arguments[0];
    using namespace spend_request;
    auto request = read_mod_bytes<kSize>(call.arguments[1]);
    if (!request) return problems.add("spend: the request cannot be read");
    if (!is_block(bytes_value<uint64_t>(*request, kBlock), kBlockWord) ||
        bytes_value<uint32_t>(*request, kFirstWord) != kFirstWordValue ||
        bytes_value<uint64_t>(*request, kZero) != 0 ||
        bytes_value<uint32_t>(*request, kSecondWord) != kSecondWordValue ||
        bytes_value<uint32_t>(*request, kThirdWord) != kThirdWordValue) {
        return problems.add("spend: the request's constant words are not the game's");
    }
    const auto amount = bytes_value<uint32_t>(*request, kAmount);
    auto outer = read_game_list(bytes_value<uint64_t>(*request, kList), "spend outer", problems);
    if (!outer) return;
    if (outer->empty()) return problems.add("spend: the outer list is empty");
    std::vector<Guid> guids;
    // The request holds a list of lists: an outer entry has the money kind in its first word and
    // the address of an inner list at byte 8.
    for (const Entry& entry : *outer) {
        if (bytes_value<uint32_t>(entry, 0) != kMoneyKind || bytes_value<uint32_t>(entry, 4) != 0) {
            return problems.add("spend: an outer entry is not the money kind");
        }
        auto inner = read_game_list(bytes_value<uint64_t>(entry, 8), "spend inner", problems);
        if (!inner) return;
        // The inner entries are the row GUIDs themselves. Their order is kept, and `take_money`
        // empties the rows in that order.
        guids.insert(guids.end(), inner->begin(), inner->end());
    }

    // A well-formed request that the game refuses: nothing to pay from, an unknown or
    // non-money row, or not enough money in the rows.
    if (refuse_spend || guids.empty()) return;
    SpendRecord record{inventory, amount, guids, 0};
    // Tested here for the answer and again in `take_money`, as the rows can change while the
    // request waits.
    if (!covers(record)) return;
    record.transaction = next_transaction_++;
    spends.push_back(std::move(record));
    // The record has been moved into `spends`, so the number is read from there.
    call.results[0] = word_answer(spends.back().transaction);
    carry_out_or_wait(Request::Spend, spends.size() - 1, spend_timing);
}

// A single unknown or non-money row makes the whole spend fail, however much the others hold.
// Negative quantities count as 0.
bool Inventories::covers(const SpendRecord& spend) {
    int64_t total = 0;
    for (const Guid& guid : spend.rows) {
        const Item* item = find(spend.inventory, guid);
        if (item == nullptr || item->kind != kMoneyKind) return false;
        total += std::max<int64_t>(item->quantity, 0);
    }
    return total >= spend.amount;
}

// Takes from the rows in order until the amount is reached: 60 from rows of 30 and 50 leaves 0 and
// 20. The check before it ensures that `find` gives no null in the loop. Emptied rows stay in
// place here.
bool Inventories::take_money(SpendRecord& spend) {
    if (!covers(spend)) return false;
    int64_t left = spend.amount;
    for (const Guid& guid : spend.rows) {
        Item* item = find(spend.inventory, guid);
        const int64_t taken = std::min(left, std::max<int64_t>(item->quantity, 0));
        item->quantity -= taken;
        left -= taken;
    }
    spend.carried_out = true;
    return true;
}

// Makes a new row of quantity 1 under the storage, even if the same item is already there. Its
// GUID is drawn now, not when the request was made.
void Inventories::put_item(AddRecord& added) {
    add(added.inventory, Item{make_guid(next_guid_++), added.item, 0, added.storage, 0, 1});
    added.carried_out = true;
}

// `record` is an index into the list that belongs to `kind`: `spends`, `adds` or `cash_moves`.
// Those records must therefore keep their places while requests wait.
void Inventories::carry_out(Request kind, size_t record) {
    switch (kind) {
        case Request::Spend:
            // The rows may no longer cover it: then the game takes nothing.
            (void)take_money(spends[record]);
            break;
        case Request::Add:
            put_item(adds[record]);
            break;
        case Request::Move:
            (void)move_cash(cash_moves[record]);
            break;
    }
}

// With `never` the request has been answered and recorded but stays undone. With frames to wait it
// is queued; otherwise it is carried out before the native returns.
void Inventories::carry_out_or_wait(Request kind, size_t record, const RequestTiming& timing) {
    if (timing.never) return;
    if (timing.frames > 0) {
        waiting_.push_back({kind, record, timing.frames});
    } else {
        carry_out(kind, record);
    }
}

// A request with 2 frames is kept by the first call and carried out by the second. Requests due in
// the same frame run in the order in which they were made.
void Inventories::next_frame() {
    std::vector<Waiting> still;
    for (Waiting& request : waiting_) {
        if (--request.frames > 0) {
            still.push_back(request);
        } else {
            carry_out(request.kind, request.record);
        }
    }
    waiting_ = std::move(still);
}

void Inventories::add_item(NativeContext& call, Problems& problems) {
    call.results[0] = word_answer(0);
    const uint64_t inventory = call.arguments[0];
    using namespace add_request;
    auto request = read_mod_bytes<kSize>(call.arguments[1]);
    if (!request) return problems.add("add: the request cannot be read");
    if (!is_block(bytes_value<uint64_t>(*request, kBlock), kBlockWord) ||
        bytes_value<uint32_t>(*request, kFirstWord) != kFirstWordValue ||
        !all_bytes(*request, kZeroFrom, kItem, 0) || bytes_value<uint32_t>(*request, kOne) != 1 ||
        bytes_value<uint32_t>(*request, kSecondWord) != kSecondWordValue ||
        !all_bytes(*request, kLastZeroFrom, kSize, 0)) {
        return problems.add("add: the request's constant words are not the game's");
    }
    const auto item = bytes_value<uint32_t>(*request, kItem);
    const auto storage_guid = bytes_value<Guid>(*request, kStorage);
    const Item* storage = find(inventory, storage_guid);
    // Refused without a report: the answer stays 0. The item must go into a row of the property
    // storage kind in this same inventory.
    if (refuse_add || storage == nullptr || storage->kind != kPropertyStorageKind) return;
    const uint32_t transaction = next_transaction_++;
    adds.push_back({inventory, item, storage_guid, transaction});
    call.results[0] = word_answer(transaction);
    carry_out_or_wait(Request::Add, adds.size() - 1, add_timing);
}

void Inventories::held(NativeContext& call, Problems& problems) {
    if (call.arguments[2] != 0) problems.add("held: the third cell is not 0");
    if ((call.arguments[1] >> 32) != 0) problems.add("held: the item cell has a high half");
    bool held = false;
    if (auto found = items.find(call.arguments[0]); found != items.end()) {
        held = std::any_of(found->second.begin(), found->second.end(), [&](const Item& item) {
            // The whole cell is compared, so an item with a high half matches nothing. A row at 0,
            // such as one emptied by a spend, does not count as held.
            return item.kind == call.arguments[1] && item.quantity > 0;
        });
    }
    call.results[0] = bool_answer(held);
}

// Looks an item up by GUID directly, without a query slot, and writes the same record as
// `read_row`. An unknown GUID gives false without a problem.
void Inventories::item_value(NativeContext& call, Problems& problems) {
    call.results[0] = byte_answer(false);
    if (call.arguments[3] != 0) problems.add("item value: the fourth cell is not 0");
    auto guid = read_mod_bytes<16>(call.arguments[1]);
    if (!guid) return problems.add("item value: the GUID cannot be read");
    if (!is_zero_record(call.arguments[2])) {
        return problems.add("item value: the record place was not cleared");
    }
    const Item* item = find(call.arguments[0], *guid);
    if (item == nullptr) return;
    const Record record = record_of(*item);
    if (!write_mod_memory(call.arguments[2], record.data(), record.size())) {
        return problems.add("item value: the record place cannot be written");
    }
    call.results[0] = byte_answer(true);
}

// ---- 4. Registering the natives ----------------------------------------------------------------

void Inventories::install(NativeRegistry& natives, Problems& problems) {
    // Turns a member function into a native handler. It keeps `this` and a reference to
    // `problems`, so both must outlive the registered natives.
    auto bind = [this, &problems](void (Inventories::*handler)(NativeContext&, Problems&)) {
        return
            [this, &problems, handler](NativeContext& call) { (this->*handler)(call, problems); };
    };
    add_native(natives, problems, native::kOpenQuery, bind(&Inventories::open_query));
    add_native(natives, problems, native::kReadRow, bind(&Inventories::read_row));
    add_native(natives, problems, native::kFreeQuery, bind(&Inventories::free_slot));
    add_native(natives, problems, native::kAddItem, bind(&Inventories::add_item));
    add_native(natives, problems, native::kSpend, bind(&Inventories::spend));
    add_native(natives, problems, native::kItemHeld, bind(&Inventories::held));
    add_native(natives, problems, native::kItemValue, bind(&Inventories::item_value));
    add_native(natives, problems, native::kCharacterInventory, [this](NativeContext& call) {
        // Just the low half of the cell names the character; a character without an entry gets 0.
        auto found = inventory_of.find(static_cast<uint32_t>(call.arguments[0]));
        call.results[0] = found == inventory_of.end() ? 0 : found->second;
    });
    add_native(natives, problems, native::kPlayedCharacter, [this, &problems](NativeContext& call) {
        if (call.arguments[0] != 0) problems.add("played character: the cell is not 0");
        // Read at the time of the call, as `partner` is below, so a change to the member shows in
        // the next answer.
        call.results[0] = word_answer(played);
    });
    add_native(natives, problems, native::kPartnerCharacter,
               [this](NativeContext& call) { call.results[0] = word_answer(partner); });
}

}  // namespace sim
