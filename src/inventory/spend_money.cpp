#include "inventory/spend_money.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/game_list.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

namespace {

// The game's constant block that a spend request begins with.
constexpr std::array<uint64_t, 3> kSpendBlock{0, 0, 0x23d1470118d0f6ad};

// The spend request that the game reads; its layout is the game's.
struct SpendRequest {
    uint64_t block;  // 0, the address of the constant block
    uint32_t word_08;
    uint8_t zero_0c[8];
    uint32_t word_14;
    uint32_t amount;  // 24, in dollars
    uint32_t word_1c;
    uint64_t list;  // 32, the address of the outer game list
};

static_assert(sizeof(SpendRequest) == 40);
static_assert(offsetof(SpendRequest, word_08) == 8);
static_assert(offsetof(SpendRequest, zero_0c) == 12);
static_assert(offsetof(SpendRequest, word_14) == 20);
static_assert(offsetof(SpendRequest, amount) == 24);
static_assert(offsetof(SpendRequest, word_1c) == 28);
static_assert(offsetof(SpendRequest, list) == 32);

// An entry of the outer list: the money kind, then the address of the inner list.
struct MoneyEntry {
    uint32_t kind;
    uint32_t zero_04;
    uint64_t list;  // 8
};

static_assert(sizeof(MoneyEntry) == sizeof(GameListEntry));
static_assert(offsetof(MoneyEntry, list) == 8);

}  // namespace

Result<uint32_t> spend_money(uint64_t inventory, uint32_t amount,
                             std::span<const InventoryRow> rows) {
    std::vector<GameListEntry> guids;
    guids.reserve(rows.size());
    for (const InventoryRow& row : rows)
        guids.push_back(row.guid);
    const std::vector<uint64_t> inner = make_game_list(guids);

    const MoneyEntry money_entry{kMoneyKind, 0, address_cell(inner.data())};
    GameListEntry money{};
    std::memcpy(money.data(), &money_entry, sizeof money);
    const std::vector<uint64_t> outer = make_game_list(std::span(&money, 1));

    const SpendRequest request{
        address_cell(kSpendBlock.data()), 0xb17844b4, {}, 0x028fc7fc, amount, 0x039094f0,
        address_cell(outer.data())};

    const std::array<uint64_t, 2> arguments{inventory, address_cell(&request)};
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(kSpendNative, arguments, result); !called) {
        return fail(called.error());
    }
    if (low32(result[0]) == 0) return fail("the game refused the spend request");
    return low32(result[0]);
}

}  // namespace marrowick
