// Finished pet creations handed to the records that wait for them, and the checks the furniture
// editor makes before it opens.
#include <gtest/gtest.h>

#include <chrono>

#include "pets/pets_table.hpp"
#include "support/fake_clock.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::PetKind;
using marrowick::PetRecord;
using marrowick::pets_table;
using marrowick::PetState;

// Fields not set here keep their defaults: the editor test counts on `stop` being false and
// `next_check` being `Instant{}` until the code under test changes them.
PetRecord record_of(PetKind kind, PetState state = PetState::Verified) {
    PetRecord record;
    record.resident.row.breed.kind = kind;
    record.state = state;
    return record;
}

// The table is shared by the whole process, so each test first replaces what an earlier one left.
// The lock ends with this function, leaving the mutex free for the calls that follow.
void set_records(std::vector<PetRecord> records) {
    auto& table = pets_table();
    std::lock_guard lock(table.mutex);
    table.records = std::move(records);
}

TEST(PetsTable, ACreationGoesToTheFirstRecordThatWaits) {
    testing_support::FakeClock clock;
    const marrowick::Instant start = clock.now();
    auto& table = pets_table();
    {
        std::lock_guard lock(table.mutex);
        table.records.clear();
        table.records.resize(3);
        // A record that already has its `created` handle no longer waits; the two after it keep
        // the default handle and do.
        table.records[0].created = EntityHandle{1, 2};
        table.records[0].next_check = start;
        // Both checks lie well ahead, so a delivery visibly pulls them forward: record 1 goes from
        // 30 s to 5 s, record 2 from 40 s to 10 s.
        table.records[1].next_check = start + std::chrono::seconds(30);
        table.records[2].next_check = start + std::chrono::seconds(40);
    }
    clock.advance(std::chrono::seconds(5));
    marrowick::deliver_pet_creation({7, 8});
    clock.advance(std::chrono::seconds(5));
    // Record 1 now holds {7, 8}, so this second handle passes on to record 2.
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
    // The only record has its handle, so this one must neither overwrite it nor add a record.
    marrowick::deliver_pet_creation({7, 8});
    std::lock_guard lock(table.mutex);
    ASSERT_EQ(table.records.size(), 1u);
    EXPECT_EQ(table.records[0].created, (EntityHandle{1, 2}));
}

TEST(PetsTable, OnlyDogsAndCatsStopTheEditor) {
    testing_support::FakeClock clock;
    set_records({record_of(PetKind::Farm), record_of(PetKind::Dog)});
    EXPECT_TRUE(marrowick::has_unsettled_pet());
    // The clock moves after the records are made, so the dog's `next_check` has to come from the
    // time of the call.
    clock.advance(std::chrono::seconds(3));
    // No text means the editor may open. The call only marks the dog to stop and makes its check
    // due now; the record itself stays in the table.
    EXPECT_EQ(marrowick::check_pet_editing(), std::nullopt);
    {
        auto& table = pets_table();
        std::lock_guard lock(table.mutex);
        EXPECT_FALSE(table.records[0].stop) << "the farm animal stays";
        EXPECT_EQ(table.records[0].next_check, marrowick::Instant{});
        EXPECT_TRUE(table.records[1].stop);
        EXPECT_EQ(table.records[1].next_check, clock.now());
    }
    EXPECT_TRUE(marrowick::has_unsettled_pet()) << "until the dog's record is gone";
    set_records({record_of(PetKind::Farm)});
    EXPECT_FALSE(marrowick::has_unsettled_pet());
    set_records({});
    EXPECT_FALSE(marrowick::has_unsettled_pet());
}

TEST(PetsTable, ABlockedDogOrCatRefusesEveryEditingAttempt) {
    testing_support::FakeClock clock;
    // The order matters: records are handled from the front, so the cat is marked, the blocked
    // farm animal passed over, and the blocked dog ends the walk before the last dog is reached.
    set_records({record_of(PetKind::Cat), record_of(PetKind::Farm, PetState::Blocked),
                 record_of(PetKind::Dog, PetState::Blocked), record_of(PetKind::Dog)});
    // The second attempt shows that a refusal doesn't use up the blocked state.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(marrowick::check_pet_editing(),
                  "Pet cleanup unconfirmed. Restart before editing.");
    }
    auto& table = pets_table();
    std::lock_guard lock(table.mutex);
    EXPECT_TRUE(table.records[0].stop) << "marked before the refusal";
    EXPECT_FALSE(table.records[1].stop) << "a blocked farm animal is not the editor's business";
    EXPECT_FALSE(table.records[2].stop);
    EXPECT_FALSE(table.records[3].stop) << "after the refusal";
}

}  // namespace
