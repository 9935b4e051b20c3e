// Finished pet creations handed to the records that wait for them.
#include <gtest/gtest.h>

#include <chrono>

#include "pets/pets_table.hpp"
#include "support/fake_clock.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::PetRecord;
using marrowick::pets_table;

TEST(PetsTable, ACreationGoesToTheFirstRecordThatWaits) {
    testing_support::FakeClock clock;
    const marrowick::Instant start = clock.now();
    auto& table = pets_table();
    {
        std::lock_guard lock(table.mutex);
        table.records.clear();
        table.records.resize(3);
        table.records[0].created = EntityHandle{1, 2};
        table.records[0].next_check = start;
        table.records[1].next_check = start + std::chrono::seconds(30);
        table.records[2].next_check = start + std::chrono::seconds(40);
    }
    clock.advance(std::chrono::seconds(5));
    marrowick::deliver_pet_creation({7, 8});
    clock.advance(std::chrono::seconds(5));
    marrowick::deliver_pet_creation({9, 10});

    std::lock_guard lock(table.mutex);
    EXPECT_EQ(table.records[0].created, (EntityHandle{1, 2})) << "already delivered";
    EXPECT_EQ(table.records[0].next_check, start);
    EXPECT_EQ(table.records[1].created, (EntityHandle{7, 8}));
    EXPECT_EQ(table.records[1].next_check, start + std::chrono::seconds(5));
    EXPECT_EQ(table.records[2].created, (EntityHandle{9, 10}));
    EXPECT_EQ(table.records[2].next_check, start + std::chrono::seconds(10));
}

TEST(PetsTable, ACreationThatNoRecordWaitsForIsDropped) {
    testing_support::FakeClock clock;
    auto& table = pets_table();
    {
        std::lock_guard lock(table.mutex);
        table.records.clear();
    }
    marrowick::deliver_pet_creation({7, 8});
    {
        std::lock_guard lock(table.mutex);
        EXPECT_TRUE(table.records.empty());
        table.records.resize(1);
        table.records[0].created = EntityHandle{1, 2};
    }
    marrowick::deliver_pet_creation({7, 8});
    std::lock_guard lock(table.mutex);
    ASSERT_EQ(table.records.size(), 1u);
    EXPECT_EQ(table.records[0].created, (EntityHandle{1, 2}));
}

}  // namespace
