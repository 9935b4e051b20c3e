// The characters' inventories in the world: items with GUIDs, kinds, second keys, parents and
// quantities, the game's query slots, and the spend and add requests, each read byte by byte
// where the mod says it lies. An accepted request is carried out as the game would: at once, a
// number of frames later, or never.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

using Guid = std::array<uint8_t, 16>;

// A distinct, non-zero GUID for a number.
Guid make_guid(uint64_t number);

inline constexpr uint32_t kMoneyKind = 0x7c407083;
inline constexpr uint32_t kPropertyStorageKind = 0xbad2e902;
// Checking money hangs below an inner holder (its second key) of one of four kinds, below an
// outer holder.
inline constexpr uint32_t kOuterHolderKind = 0x33d93b8c;
inline constexpr uint32_t kInnerHolderKey = 0x58dd14da;
inline constexpr uint32_t kCheckingHolderKind = 0xdb44180c;
inline constexpr uint32_t kFirstProtagonist = 0x72b3ff4;
// The two containers of cash that the safe moves money between, the wallet and the Keys stash:
// each hangs below its owner (the stash's is the property storage) with the container word,
// and holds at most one cash row with the cash word.
inline constexpr uint32_t kWalletKind = 0xed7f9a66;
inline constexpr uint32_t kStashKind = 0xf03af3b9;
inline constexpr uint32_t kContainerWord = 0x58dd14da;
inline constexpr uint32_t kCashWord = 0xf8248dc6;
inline constexpr uint32_t kWalletOwnerKind = 0x7b78a969;
inline constexpr uint32_t kWalletOwnerWord = 0xc83ae766;
inline constexpr uint32_t kStashOwnerWord = 0x7802a00f;
inline constexpr uint32_t kSecondProtagonist = 0xd058819f;

struct Item {
    Guid guid{};
    uint32_t kind = 0;
    uint32_t second_key = 0;
    Guid parent{};
    uint32_t word = 0;
    int64_t quantity = 0;
};

struct SpendRecord {
    uint64_t inventory;
    uint32_t amount;
    std::vector<Guid> rows;
    uint32_t transaction;
    bool carried_out = false;  // the money was taken
};

struct AddRecord {
    uint64_t inventory;
    uint32_t item;
    Guid storage;
    uint32_t transaction;
    bool carried_out = false;  // the item is in the storage
};

// A move of cash that the safe handed the game: from a cash row into a container.
struct CashMoveRecord {
    uint64_t inventory;
    Guid source_row;
    Guid target;
    int64_t amount;
    bool carried_out = false;  // the cash left the row and is in the container
};

// The wallet and the Keys stash of an inventory.
struct CashAccounts {
    Guid wallet;
    Guid stash;
};

// When the game carries out a request it accepted: after this many frames (0: before the native
// returns), or never (the game answered the request and then lost it).
struct RequestTiming {
    uint32_t frames = 0;
    bool never = false;
};

class Inventories {
public:
    static constexpr uint32_t kSlots = 4;
    // Slots are numbered from here, so that a slot is never mistaken for a zero cell.
    static constexpr uint32_t kFirstSlot = 7;

    // The story's characters and the inventory id of each (an unknown character gives 0).
    uint32_t played = kFirstProtagonist;
    uint32_t partner = 0;
    std::map<uint32_t, uint64_t> inventory_of;
    std::map<uint64_t, std::vector<Item>> items;

    // Switches: every slot taken; the free native refusing (the slot stays open); the spend
    // and add natives refusing well-formed requests.
    bool no_free_slot = false;
    bool refuse_free = false;
    bool refuse_spend = false;
    bool refuse_add = false;

    // When accepted spend and add requests are carried out. A spend takes the money only when
    // its rows still cover the amount then.
    RequestTiming spend_timing;
    RequestTiming add_timing;
    // When an accepted move of cash is carried out; it moves the cash only when the row still
    // holds the amount then.
    RequestTiming move_timing;

    // What the game did.
    std::vector<SpendRecord> spends;
    std::vector<AddRecord> adds;
    std::vector<CashMoveRecord> cash_moves;
    uint32_t queries_opened = 0;

    Item& add(uint64_t inventory, const Item& item);
    // The accounts of a character's inventory as the game lays them out: an outer holder, a
    // checking holder below it with one money row of the balance, and the property storage.
    // Answers the money row's GUID.
    Guid open_accounts(uint64_t inventory, int64_t balance);
    // The wallet and the Keys stash below their owners, each with one cash row of its amount
    // (none for 0). The stash's owner is the inventory's property storage, made when missing.
    CashAccounts open_cash(uint64_t inventory, int64_t wallet, int64_t stash);
    // The cash in a container: the sum of the money rows below it.
    int64_t cash_in(uint64_t inventory, const Guid& container);
    // The safe's move request as the game reads it (safe_move_request in game_build.hpp): a
    // well-formed one is accepted and carried out by `move_timing`; false when it is not one.
    bool request_cash_move(uint64_t inventory, uint64_t address, Problems& problems);
    // The item of that GUID in the inventory, or null.
    Item* find(uint64_t inventory, const Guid& guid);
    uint32_t open_slots() const;

    void install(NativeRegistry& natives, Problems& problems);
    // One frame of the game: the requests whose frames are up are carried out.
    void next_frame();

private:
    enum class Request { Spend, Add, Move };
    struct Waiting {
        Request kind;
        size_t record;    // in `spends`, `adds` or `cash_moves`
        uint32_t frames;  // left before it is carried out
    };

    struct Slot {
        bool open = false;
        std::vector<Item> rows;
    };

    void open_query(NativeContext& call, Problems& problems);
    void read_row(NativeContext& call, Problems& problems);
    void free_slot(NativeContext& call, Problems& problems);
    void spend(NativeContext& call, Problems& problems);
    void add_item(NativeContext& call, Problems& problems);
    void held(NativeContext& call, Problems& problems);
    void item_value(NativeContext& call, Problems& problems);
    Slot* slot_of(uint64_t cell);
    // Whether the spend's rows are all money rows of the inventory and hold the amount.
    bool covers(const SpendRecord& spend);
    // Takes the amount from the rows when they cover it; false (nothing taken) otherwise.
    bool take_money(SpendRecord& spend);
    void put_item(AddRecord& add);
    bool move_cash(CashMoveRecord& move);
    void carry_out(Request kind, size_t record);
    void carry_out_or_wait(Request kind, size_t record, const RequestTiming& timing);

    std::vector<Waiting> waiting_;

    std::array<Slot, kSlots> slots_;
    uint32_t next_transaction_ = 0x4100;
    uint64_t next_guid_ = 0x9000;
};

}  // namespace sim
