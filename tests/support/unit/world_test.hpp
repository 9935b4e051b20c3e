// A unit test against the game double's small world: the game with every native of the world
// registered, test code run inside real ticks, and a last check that the natives found nothing
// wrong in the cells and places the mod handed them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/world/world.hpp"
#include "lib/result.hpp"
#include "support/game_fixture.hpp"

namespace testing_support {

class WorldTest : public ::testing::Test {
protected:
    WorldTest();
    void TearDown() override;

    sim::NativeRegistry& natives() { return game.game->natives; }
    // Runs the work inside the next tick (the native table is written at the first run).
    void run(const std::function<void()>& work);
    // Makes the mod's calls of a native fail: its row in the table takes other cell counts.
    // Only before the first run.
    void break_native(uint64_t hash);
    // The cell-count errors of the registry and the world's problems, together.
    std::vector<std::string> faults() const;
    // Hashes of the calls made since the last clear.
    std::vector<uint64_t> called() const;

    GameFixture game;
    sim::World world;
    bool expect_faults = false;
};

// "broken takes 9 argument cells and gives 1, not {} and {}": the text of a broken native.
std::string broken_text(uint32_t argument_cells, uint32_t result_cells);

// A result as text: its value or "error: " and the failure.
template <class T>
std::string show(const marrowick::Result<T>& result) {
    if (!result) return "error: " + result.error();
    if constexpr (std::is_same_v<T, bool>) {
        return *result ? "true" : "false";
    } else if constexpr (fmt::is_formattable<T>::value) {
        return fmt::format("{}", *result);
    } else {
        return "a value";
    }
}

inline std::string show(const marrowick::Status& status) {
    return status ? "ok" : "error: " + status.error();
}

}  // namespace testing_support
