#include "inventory/spend_money.hpp"

#include <array>
#include <cstring>
#include <vector>

#include "inventory/inventory_natives.hpp"
#include "natives/address_cell.hpp"
#include "natives/game_list.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

// The game's constant block that a spend request begins with.
constexpr std::array<uint64_t, 3> kSpendBlock{0, 0, 0x23d1470118d0f6ad};

template <class T>
void put(uint8_t* bytes, size_t position, T value) {
    std::memcpy(bytes + position, &value, sizeof value);
}

}  // namespace

Result<uint32_t> spend_money(uint64_t inventory, uint32_t amount,
                             std::span<const InventoryRow> rows) {
    std::vector<GameListEntry> guids;
    guids.reserve(rows.size());
    for (const InventoryRow& row : rows)
        guids.push_back(row.guid);
    const std::vector<uint64_t> inner = make_game_list(guids);

    GameListEntry money{};
    put(money.data(), 0, kMoneyKind);
    put(money.data(), 8, address_cell(inner.data()));
    const std::vector<uint64_t> outer = make_game_list(std::span(&money, 1));

    alignas(8) std::array<uint8_t, 40> request{};
    put(request.data(), 0, address_cell(kSpendBlock.data()));
    put<uint32_t>(request.data(), 8, 0xb17844b4);
    put<uint64_t>(request.data(), 12, 0);
    put<uint32_t>(request.data(), 20, 0x028fc7fc);
    put<uint32_t>(request.data(), 24, amount);
    put<uint32_t>(request.data(), 28, 0x039094f0);
    put(request.data(), 32, address_cell(outer.data()));

    const std::array<uint64_t, 2> arguments{inventory, address_cell(request.data())};
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(kSpendNative, arguments, result); !called) {
        return fail(called.error());
    }
    if (low32(result[0]) == 0) return fail("the game refused the spend request");
    return low32(result[0]);
}

}  // namespace marrowick
