// The interiors pool read from the double's game memory: an id's slot and generation, the live
// mask and the links that make an interior none, the counts that are misreads, the sets and
// entities among the double's noise, and the batched reads of entity records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "interiors/interior_pool.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::find_interior_instance;
using marrowick::read_interior_entities;
using marrowick::read_interior_sets;
using testing::ElementsAre;

// Builds an interior in which each field differs between entries, so that a mixed-up offset or
// index shows. The rotation is a quarter turn about z, with w last.
sim::PoolInterior sample_interior() {
    sim::PoolInterior interior;
    interior.rotation = {0, 0, 0.70710678f, 0.70710678f};
    interior.position = {100, 200, 30};
    interior.defined = {{0xAAAA0001, 0x0102}, {0xAAAA0002, 0x8000}, {0xAAAA0003, 0}};
    // The active sets are listed against the order of their definitions and leave one out, so a
    // reader that sorted them or copied the definitions would fail.
    interior.active = {0xAAAA0003, 0xAAAA0001};
    interior.disabled_sets = 7;
    for (uint32_t i = 0; i < 3; ++i) {
        // For i = 2 this gives a model ending in 2933, x = 3, the word 0x200 and the tag
        // 0xFFFFFFFD, which are the values expected of the last entity. The model needs all 64
        // bits.
        interior.entities.push_back(
            {{0, 0, 0, 1}, 0xA70D57CBC99E2931 + i, {1.0f + i, 2, 3}, 0x100 * i, 0xFFFFFFFF - i});
    }
    return interior;
}

class InteriorPool : public testing_support::WorldTest {
protected:
    sim::InteriorPool& pool() { return game.game->interiors; }
    uint64_t base() { return game.game->base(); }
};

TEST_F(InteriorPool, SetsAndEntitiesAreReadAmongTheNoise) {
    const uint32_t id = pool().add(sample_interior());
    run([&] {
        auto instance = find_interior_instance(base(), id);
        // The result has two layers: the outer one is empty on a failed read, the inner one when
        // the id names no live interior. Both are checked before `**` is used.
        ASSERT_TRUE(instance && *instance) << (instance ? "none" : instance.error());
        EXPECT_EQ((*instance)->instance, pool().instance_address(id));

        auto sets = read_interior_sets(base(), id);
        ASSERT_TRUE(sets && *sets);
        const marrowick::InteriorSets& read = **sets;
        ASSERT_EQ(read.defined.size(), 3u);
        EXPECT_EQ(read.defined[0], (marrowick::DefinedSet{0xAAAA0001, 0x0102}));
        EXPECT_EQ(read.defined[1], (marrowick::DefinedSet{0xAAAA0002, 0x8000}));
        EXPECT_THAT(read.active, ElementsAre(0xAAAA0003u, 0xAAAA0001u));
        EXPECT_EQ(read.disabled_sets, 7u);

        auto entities = read_interior_entities(base(), id);
        ASSERT_TRUE(entities && *entities);
        const marrowick::InteriorEntities& placed = **entities;
        EXPECT_EQ(placed.position, (marrowick::Vector3{100, 200, 30}));
        EXPECT_FLOAT_EQ(placed.rotation.z, 0.70710678f);
        ASSERT_EQ(placed.entities.size(), 3u);
        const marrowick::InteriorEntity& last = placed.entities[2];
        EXPECT_EQ(last.model, 0xA70D57CBC99E2933u);
        EXPECT_EQ(last.position, (marrowick::Vector3{3, 2, 3}));
        EXPECT_EQ(last.word, 0x200u);
        EXPECT_EQ(last.tag, 0xFFFFFFFDu);
        EXPECT_EQ(last.rotation.w, 1.0f);
    });
}

// More sets than one block of the reader holds (102 definitions, 170 active records), read twice
// into the same lists, the second time after a smaller interior's: every set in its order, and
// nothing left over from the read before.
TEST_F(InteriorPool, ManySetsAreReadWholeInTheirOrderIntoKeptLists) {
    sim::PoolInterior many = sample_interior();
    many.defined.clear();
    many.active.clear();
    std::vector<marrowick::DefinedSet> defined;
    // 250 definitions at 102 a block take three blocks (102, 102 and 46), so both a full middle
    // block and a partial last one are covered. The largest second value, 249 * 3 = 747, fits 16
    // bits.
    for (uint32_t i = 0; i < 250; ++i) {
        many.defined.push_back({0xBBBB0000 + i, static_cast<uint16_t>(i * 3)});
        defined.push_back({0xBBBB0000 + i, static_cast<uint16_t>(i * 3)});
    }
    std::vector<uint32_t> active;
    for (uint32_t i = 0; i < 200; ++i) {
        // The active sets run downwards from 0xBBBB0000 + 249 to + 50. The 200 records fill one
        // block of 170 and 30 of the next.
        many.active.push_back(0xBBBB0000 + 249 - i);
        active.push_back(0xBBBB0000 + 249 - i);
    }
    const uint32_t big = pool().add(many);
    const uint32_t small = pool().add(sample_interior());
    run([&] {
        marrowick::InteriorSets kept;
        // The small interior in the middle must shrink the kept lists from 250 and 200 entries to
        // 3 and 2, and the last pass must fill them again without traces of either read.
        for (const uint32_t id : {big, small, big}) {
            auto read = marrowick::read_interior_sets_into(kept, base(), id);
            ASSERT_TRUE(read && *read) << (read ? "none" : read.error());
            if (id == small) {
                EXPECT_EQ(kept.defined.size(), 3u);
                EXPECT_THAT(kept.active, ElementsAre(0xAAAA0003u, 0xAAAA0001u));
                continue;
            }
            EXPECT_EQ(kept.defined, defined);
            EXPECT_EQ(kept.active, active);
        }
    });
}

// An id carries its slot from bit 8 upwards and its generation below. Each interior but the first
// is spoiled in one way, so each "none" has a single cause.
TEST_F(InteriorPool, AnIdNamesNoLiveInteriorOrIsRefused) {
    const uint32_t first = pool().add(sample_interior());
    const uint32_t second = pool().add(sample_interior());
    const uint32_t third = pool().add(sample_interior());
    const uint32_t fourth = pool().add(sample_interior());
    pool().set_state_word(second, pool().state_word(second) & ~0x4u);  // a live bit missing
    pool().clear_link(third);
    pool().clear_definition(fourth);
    // With 8 slots the valid ones are 0 to 7: 0x07FF names slot 7, which is in range but free,
    // while 0x0811 names slot 8 and is an error.
    pool().set_slot_count(8);
    run([&] {
        // Keeps the three outcomes apart, so that an id that merely names nothing is not mistaken
        // for a failed read.
        auto none = [&](uint32_t id) {
            auto found = find_interior_instance(base(), id);
            return found ? (*found ? "an interior" : "none") : found.error();
        };
        EXPECT_EQ(none(first), "an interior");
        EXPECT_EQ(none(first ^ 0x80), "an interior") << "bit 7 is not compared";
        EXPECT_EQ(none(first ^ 0x01), "none") << "another generation";
        EXPECT_EQ(none(second), "none");
        EXPECT_EQ(none(third), "none");
        EXPECT_EQ(none(fourth), "none");
        EXPECT_EQ(none(0x07FF), "none") << "slot 7, a free slot";
        EXPECT_EQ(none(0x0811), "interior 0x811: the pool has 8 slots");
        // The set reader passes "none" on as a success with an empty inner value, not as an error.
        auto sets = read_interior_sets(base(), fourth);
        EXPECT_TRUE(sets && !*sets);
    });
}

TEST_F(InteriorPool, CountsBeyondTheBoundsAreMisreads) {
    const uint32_t id = pool().add(sample_interior());
    const uint32_t other = pool().add(sample_interior());
    // Each interior breaks one of the two bounds while the other count stays small, so the defined
    // and the active count are shown to be checked separately.
    pool().set_counts(id, 4097, 2);
    pool().set_counts(other, 3, 4097);
    run([&] {
        EXPECT_EQ(read_interior_sets(base(), id).error(),
                  fmt::format("interior {:#x}: 4097 sets, 2 active: a misread", id));
        EXPECT_EQ(read_interior_sets(base(), other).error(),
                  fmt::format("interior {:#x}: 3 sets, 4097 active: a misread", other));
    });
    // 4096 in both counts is the largest accepted value, which pins the bound from the other side.
    pool().set_counts(id, 4096, 4096);
    // This interior still has its 4097 active sets, yet the entity read complains only of the
    // entity count.
    pool().set_entity_count(other, 16385);
    run([&] {
        EXPECT_TRUE(read_interior_sets(base(), id)) << "4096 is not yet a misread";
        EXPECT_EQ(read_interior_entities(base(), other).error(),
                  fmt::format("interior {:#x}: 16385 entities: a misread", other));
    });
}

TEST_F(InteriorPool, OtherCodeOrUnreadableMemoryIsAFailure) {
    const uint32_t id = pool().add(sample_interior());
    // The interior itself is live, so the failure can come only from the changed instruction. The
    // check comes before an answer is given, and the message names the instruction's address.
    pool().change_opcode();
    run([&] {
        EXPECT_EQ(find_interior_instance(base(), id).error(),
                  fmt::format("the code at {:#x} is not the instruction this build has",
                              base() + 0x3E93953));
    });
}

TEST_F(InteriorPool, AnUnreadableHeaderIsNamed) {
    const uint32_t id = pool().add(sample_interior());
    // The id is valid here too; only the memory at the header is refused, and the error must carry
    // that same address.
    pool().make_unreadable(pool().header_address(), 4096);
    run([&] {
        EXPECT_EQ(
            read_interior_entities(base(), id).error(),
            fmt::format("the interiors' pool at {:#x} cannot be read", pool().header_address()));
    });
}

// Entity records at the given distances from the first one.
class EntityBatches : public InteriorPool {
protected:
    // Each stride is the distance from one record to the next: {200, 200} puts records at 0, 200
    // and 400. That makes one record more than there are strides, hence the `<=`. The models count
    // up from 0x100, so they show the order of reading.
    uint32_t add_spaced(std::vector<uint64_t> strides) {
        sim::PoolInterior interior;
        for (size_t i = 0; i <= strides.size(); ++i) {
            interior.entities.push_back({{0, 0, 0, 1}, 0x100 + i, {float(i), 0, 0}, 0, 0});
        }
        // The strides are moved only after the loop, which still needs their size.
        interior.strides = std::move(strides);
        return pool().add(interior);
    }
    // The reads of entity records, those that begin at or after the first record.
    std::vector<uint64_t> record_read_lengths(uint32_t id, size_t count) {
        // Filters the host's recorded reads by where they begin, which leaves out those of the
        // header and other tables. It finds something only after `read_models` has switched the
        // recording on.
        std::vector<uint64_t> lengths;
        const uint64_t first = pool().entity_record_address(id, 0);
        const uint64_t last = pool().entity_record_address(id, count - 1);
        for (const auto& read : game.host.memory_reads()) {
            if (read.address >= first && read.address <= last) lengths.push_back(read.length);
        }
        return lengths;
    }
    std::vector<uint64_t> read_models(uint32_t id) {
        std::vector<uint64_t> models;
        run([&] {
            // Recording starts before the read and is left on, so the lengths can be asked for
            // afterwards.
            game.host.record_memory_reads(true);
            auto entities = read_interior_entities(base(), id);
            ASSERT_TRUE(entities && *entities) << (entities ? "none" : entities.error());
            for (const auto& entity : (*entities)->entities)
                models.push_back(entity.model);
        });
        return models;
    }
};

TEST_F(EntityBatches, RecordsWithin3980BytesShareOneRead) {
    // A record read takes 116 bytes, so the second one ends at 3980 + 116 = 4096, exactly the size
    // of a block.
    const uint32_t id = add_spaced({3980});
    EXPECT_THAT(read_models(id), ElementsAre(0x100u, 0x101u));
    EXPECT_THAT(record_read_lengths(id, 2), ElementsAre(4096u));
}

TEST_F(EntityBatches, RecordsFartherApartNeedTwoReads) {
    // Here the second record would end at 4000 + 116 = 4116, beyond a block, so each record is
    // read alone and the gap is not read at all.
    const uint32_t id = add_spaced({4000});
    EXPECT_THAT(read_models(id), ElementsAre(0x100u, 0x101u));
    EXPECT_THAT(record_read_lengths(id, 2), ElementsAre(116u, 116u));
}

TEST_F(EntityBatches, ManyCloseRecordsAreReadInFewBlocksInTheirOrder) {
    // 40 records 132 bytes apart: 31 fit a block, then the rest.
    const uint32_t id = add_spaced(std::vector<uint64_t>(39, 132));
    const std::vector<uint64_t> models = read_models(id);
    ASSERT_EQ(models.size(), 40u);
    for (size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(models[i], 0x100 + i);
    // The 31st record begins at 30 * 132 = 3960 and ends at 4076; a 32nd would end at 4208, past
    // 4096. The 9 left over span 8 * 132 + 116 = 1172 bytes.
    EXPECT_THAT(record_read_lengths(id, 40), ElementsAre(116u + 30 * 132, 116u + 8 * 132));
}

TEST_F(EntityBatches, AFailedBlockFallsBackToItsFirstRecordAndGoesOnFromTheSecond) {
    const uint32_t id = add_spaced({200, 200});
    // Byte 150 lies in the gap between the first record, which ends at 116, and the second at 200.
    // No record holds it, but a read across the gap fails.
    game.host.refuse_reads_covering(pool().entity_record_address(id, 0) + 150);
    EXPECT_THAT(read_models(id), ElementsAre(0x100u, 0x101u, 0x102u));
    // The first read, 400 + 116 = 516 bytes, is refused but still recorded. Then the first record
    // is read alone, and a new block from the second to the end of the third takes 200 + 116 =
    // 316.
    EXPECT_THAT(record_read_lengths(id, 3), ElementsAre(516u, 116u, 316u));
    game.host.refuse_reads_covering(std::nullopt);
}

TEST_F(EntityBatches, AFirstRecordThatCannotBeReadGivesNothing) {
    const uint32_t id = add_spaced({200});
    const uint64_t first = pool().entity_record_address(id, 0);
    run([&] {
        game.host.record_memory_reads(true);
        // Byte 10 is inside the first record itself, so reading that record alone fails as well
        // and there is nothing left to fall back to.
        game.host.refuse_reads_covering(first + 10);
        const uint64_t addresses[] = {first, pool().entity_record_address(id, 1)};
        EXPECT_EQ(marrowick::read_entity_records(addresses), std::nullopt);
        // The address in this message is that of the record that failed, not of the pool's header.
        EXPECT_EQ(read_interior_entities(base(), id).error(),
                  fmt::format("the interiors' pool at {:#x} cannot be read", first));
        // Lifts the refusal, so that it does not outlast the checks it was set for.
        game.host.refuse_reads_covering(std::nullopt);
    });
}

}  // namespace
