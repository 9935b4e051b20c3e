/*
 * Registers the world's natives while the fixture is constructed, before the first run writes the
 * native table from the registry. After each test the collected faults must be empty, unless the
 * test set expect_faults.
 */
#include "support/unit/world_test.hpp"

#include <gmock/gmock.h>

#include "support/unit/tick_runner.hpp"

namespace testing_support {

WorldTest::WorldTest() {
    world.install(game.game->natives);
}

void WorldTest::TearDown() {
    if (!expect_faults) {
        EXPECT_THAT(faults(), ::testing::IsEmpty());
    }
}

void WorldTest::run(const std::function<void()>& work) {
    // A fatal assertion returns only from this function; the calling test goes on unless it checks
    // for the failure itself.
    ASSERT_TRUE(run_in_tick(game, work)) << "no tick ran the work";
}

void WorldTest::break_native(uint64_t hash) {
    natives().add(hash, "broken", 9, 1, [](sim::NativeContext&) {});
}

std::vector<std::string> WorldTest::faults() const {
    std::vector<std::string> all = game.game->natives.layout_errors();
    for (std::string& problem : world.problems.list())
        all.push_back(std::move(problem));
    return all;
}

std::vector<uint64_t> WorldTest::called() const {
    std::vector<uint64_t> hashes;
    // The hashes keep the record's order, and a native called twice appears twice.
    for (const sim::NativeCallRecord& call : game.game->natives.calls())
        hashes.push_back(call.hash);
    return hashes;
}

std::string broken_text(uint32_t argument_cells, uint32_t result_cells) {
    return fmt::format("broken takes 9 argument cells and gives 1, not {} and {}", argument_cells,
                       result_cells);
}

}  // namespace testing_support
