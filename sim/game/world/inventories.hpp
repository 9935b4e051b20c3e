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

    // What the game did.
    std::vector<SpendRecord> spends;
    std::vector<AddRecord> adds;
    uint32_t queries_opened = 0;

    Item& add(uint64_t inventory, const Item& item);
    // The accounts of a character's inventory as the game lays them out: an outer holder, a
    // checking holder below it with one money row of the balance, and the property storage.
    // Answers the money row's GUID.
    Guid open_accounts(uint64_t inventory, int64_t balance);
    // The item of that GUID in the inventory, or null.
    Item* find(uint64_t inventory, const Guid& guid);
    uint32_t open_slots() const;

    void install(NativeRegistry& natives, Problems& problems);
    // One frame of the game: the requests whose frames are up are carried out.
    void next_frame();

private:
    struct Waiting {
        bool spend;       // else an add
        size_t record;    // in `spends` or `adds`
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
    void carry_out_or_wait(bool spend, size_t record, const RequestTiming& timing);

    std::vector<Waiting> waiting_;

    std::array<Slot, kSlots> slots_;
    uint32_t next_transaction_ = 0x4100;
    uint64_t next_guid_ = 0x9000;
};

}  // namespace sim
