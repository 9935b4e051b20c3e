// The questions every feature asks of the owned file: the owned keys held in memory and looked
// after by the watcher, one key read afresh, receipts, records, the credit, Key Lento while it
// is unavailable, and the owned homes near a point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "lib/folders.hpp"
#include "owned/owned_file.hpp"
#include "owned/owned_keys.hpp"
#include "support/allocation_counter.hpp"
#include "support/fake_clock.hpp"
#include "support/syscall_counter.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::OwnedReceipt;
using marrowick::OwnedRecord;
using marrowick::Property;
using marrowick::PropertySource;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::TempDir;

const std::string kHeader = "# marrowick owned 1: time, key, price, name\n";
constexpr uint32_t kLento = 0xFFB7ABC1;

// What 100 rounds of a question cost on a thread of the test's own (the system-call counter's
// filter stays on the thread it watches), and whether every round answered yes.
struct AskingCost {
    uint64_t calls = 0;
    uint64_t allocations = 0;
    bool answered = true;
    std::string refused;  // why the system calls could not be counted
};

template <class Ask>
AskingCost cost_of_asking(Ask ask) {
    AskingCost cost;
    std::thread asker([&] {
        testing_support::SyscallCounter counter;
        if (!counter.watch_calling_thread()) {
            cost.refused = counter.failure();
            return;
        }
        testing_support::AllocationCounter allocated;
        counter.start();
        for (int i = 0; i < 100; ++i)
            cost.answered = ask() && cost.answered;
        counter.stop();
        cost.calls = counter.count();
        cost.allocations = allocated.count();
    });
    asker.join();
    return cost;
}

class OwnedKeys : public ::testing::Test {
protected:
    OwnedKeys() { use_folder(save.path()); }
    ~OwnedKeys() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    static void use_folder(const std::string& folder) {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), folder.c_str(), 1);
    }
    std::string write(const std::string& text) const {
        return save.write("marrowick-owned.tsv", text);
    }

    testing_support::FakeClock clock;
    TempDir save;
};

TEST_F(OwnedKeys, WithoutAFile) {
    EXPECT_THAT(marrowick::owned_keys().value().list(), IsEmpty());
    EXPECT_THAT(marrowick::read_owned_records_strict().value(), IsEmpty());
    EXPECT_EQ(marrowick::is_key_owned(0x1a2b0001), false);
    EXPECT_EQ(marrowick::read_home_credit(), 0u);
    EXPECT_EQ(marrowick::read_owned_records().error(), "No such file or directory");
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0001).error(), "No such file or directory");

    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
    EXPECT_EQ(marrowick::owned_keys().error(),
              "the launcher names no save folder: what the owner has is not known");
}

TEST_F(OwnedKeys, TheStrictReadersRefuseWhatTheLenientOnesRead) {
    const std::string path = write(
        kHeader + "1700000000\t1a2b0001\t385000\tRise\n# note\n1700000001\t1a2b0002\t5\tMill");
    EXPECT_EQ(marrowick::owned_keys().error(), path + ": unknown or incomplete owner file");
    EXPECT_EQ(marrowick::read_owned_records_strict().error(), "unknown or incomplete owner file");
    EXPECT_THAT(marrowick::read_owned_records().value(),
                ElementsAre(OwnedRecord{0x1a2b0001, 1700000000, 385000},
                            OwnedRecord{0x1a2b0002, 1700000001, 5}))
        << "a last line without its line feed, and a note, are read";
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0002), (OwnedReceipt{1700000001, 5}));

    write(kHeader + "1\t1a2b0001\t5\tRise\n# note\n");
    EXPECT_EQ(marrowick::is_key_owned(0x1a2b0001).error(),
              save.file("marrowick-owned.tsv") + ": line 3: no key");
    write("# marrowick owned 1\n1\t1a2b0001\t5\tRise\n");
    EXPECT_EQ(marrowick::read_owned_records().error(), "unknown owner file");
    write(kHeader + "1\t1a2b0001\t5\tRise\nno key here\n");
    EXPECT_EQ(marrowick::read_owned_records().error(), "invalid owner");

    write(kHeader + "1\t1a2b0001\t5\tRise\n2\t1a2b0002\t6\tMill\n# credit\t40\n");
    EXPECT_THAT(marrowick::read_owned_records_strict().value(),
                ElementsAre(OwnedRecord{0x1a2b0001, 1, 5}, OwnedRecord{0x1a2b0002, 2, 6}));
    EXPECT_EQ(marrowick::read_home_credit(), 40u);
}

TEST_F(OwnedKeys, AReadIsKeptForUnderASecondAndDroppedByTheProgramsOwnWrites) {
    write(kHeader + "1\t1a2b0001\t5\tRise\n");
    ASSERT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0001u));
    write(kHeader);
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0001u)) << "kept";
    EXPECT_EQ(marrowick::is_key_owned(0x1a2b0001), false) << "read afresh";
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_THAT(marrowick::owned_keys().value().list(), IsEmpty()) << "one whole second later";

    ASSERT_TRUE(marrowick::record_purchase(0x1a2b0002, 5, "Mill"));
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0002u)) << "at once";

    // Another save folder is another file, read at once.
    TempDir other;
    other.write("marrowick-owned.tsv", kHeader + "1\t1a2b0006\t5\tTower\n");
    use_folder(other.path());
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0006u));

    // A failed read keeps what was kept, and is answered.
    other.write("marrowick-owned.tsv", "damaged");
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(marrowick::owned_keys());
    use_folder(save.path());
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0002u));
}

// An edit from outside is seen at the watcher's next look, before the kept read is a second
// old; a look that finds the file as it was read keeps the read, however it is replaced.
TEST_F(OwnedKeys, TheWatchersLookSeesAnEditFromOutside) {
    write(kHeader + "1\t1a2b0001\t5\tRise\n");
    ASSERT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0001u));
    const uint64_t looks = marrowick::owned_file_looks();
    marrowick::look_at_owned_file();
    EXPECT_EQ(marrowick::owned_file_looks(), looks + 1);

    // The same length and a new key: the file is replaced, then rewritten in place.
    const std::string other = save.write("other", kHeader + "1\t1a2b0002\t5\tRise\n");
    std::filesystem::rename(other, save.file("marrowick-owned.tsv"));
    clock.advance(std::chrono::milliseconds(500));
    marrowick::look_at_owned_file();
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0002u));
    write(kHeader + "1\t1a2b0003\t5\tRise\n# credit\t7\n");
    marrowick::look_at_owned_file();
    auto keys = marrowick::owned_keys();
    EXPECT_THAT(keys.value().list(), ElementsAre(0x1a2b0003u));
    EXPECT_EQ(keys->home_credit(), 7u) << "the credit of the same read";

    // Looks that find the file unchanged keep the read confirmed past a second.
    for (int i = 0; i < 4; ++i) {
        clock.advance(std::chrono::milliseconds(500));
        marrowick::look_at_owned_file();
    }
    const uint64_t before = marrowick::owned_file_looks();
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0003u));
    EXPECT_EQ(marrowick::owned_file_looks(), before) << "the asker did not look itself";

    std::filesystem::remove(save.file("marrowick-owned.tsv"));
    marrowick::look_at_owned_file();
    EXPECT_THAT(marrowick::owned_keys().value().list(), IsEmpty());
}

// While a look confirmed the kept read, asking for it makes no system call and allocates
// nothing; its keys are shared, not copied.
TEST_F(OwnedKeys, AConfirmedReadIsAnsweredWithoutASystemCallOrAnAllocation) {
    write(kHeader + "1\t1a2b0001\t5\tRise\n2\tffb7abc1\t5\tKey Lento\n");
    ASSERT_TRUE(marrowick::owned_keys());
    const AskingCost cost = cost_of_asking([] {
        auto keys = marrowick::owned_keys();
        auto visible = marrowick::visible_owned_keys();
        return keys && keys->contains(0x1a2b0001) && visible && !visible->contains(kLento) &&
               keys->contains(kLento);
    });
    ASSERT_TRUE(cost.refused.empty()) << cost.refused;
    EXPECT_TRUE(cost.answered);
    EXPECT_EQ(cost.calls, 0u);
    EXPECT_EQ(cost.allocations, 0u);
}

// The watcher thread looks twice a second of the clock's time, and never moves a test's clock.
TEST_F(OwnedKeys, TheWatcherThreadLooksAsTheClockGoesOn) {
    write(kHeader);
    ASSERT_THAT(marrowick::owned_keys().value().list(), IsEmpty());
    const double started = clock.seconds();
    const uint64_t looks = marrowick::owned_file_looks();
    ASSERT_TRUE(marrowick::start_owned_keys_watcher());
    ASSERT_TRUE(marrowick::start_owned_keys_watcher()) << "a second start changes nothing";
    write(kHeader + "1\t1a2b0001\t5\tRise\n");
    // The watcher runs on its own thread: wait for its pause, then for its look (counts, not
    // sleeps).
    for (int spins = 0; spins < 20'000'000 && clock.paused_threads() == 0; ++spins)
        std::this_thread::yield();
    ASSERT_EQ(clock.paused_threads(), 1);
    EXPECT_EQ(marrowick::owned_file_looks(), looks) << "no look before the pause's end";
    clock.advance(std::chrono::milliseconds(500));
    for (int spins = 0; spins < 20'000'000 && marrowick::owned_file_looks() == looks; ++spins)
        std::this_thread::yield();
    ASSERT_GT(marrowick::owned_file_looks(), looks);
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0001u));
    EXPECT_EQ(clock.seconds(), started + 0.5) << "the watcher's pauses do not move the clock";
}

// A receipt is answered from the kept read as the file's own text answers it: each row's time
// and price, a key without a row, no file; the program's own writes at once, an edit from outside
// once the read is a second old, and the fresh read at once.
TEST_F(OwnedKeys, AReceiptIsAnsweredFromTheKeptReadAsTheFileAnswersIt) {
    const std::string text = kHeader + "5\t1a2b0003\t30\tTower\n# retired\t1a2b0009\t4\n" +
                             "7\t1a2b0001\t10\tRise\n# credit\t40\n6\t1a2b0002\t20\tMill\n";
    write(text);
    for (uint32_t key : {0x1a2b0001u, 0x1a2b0002u, 0x1a2b0003u, 0x1a2b0009u, 0x1a2b0004u}) {
        SCOPED_TRACE(key);
        const auto in_text = marrowick::find_owned_receipt(text, key);
        const auto kept = marrowick::read_owned_receipt(key);
        ASSERT_EQ(kept.has_value(), in_text.has_value());
        if (kept) {
            EXPECT_EQ(*kept, *in_text);
        } else {
            EXPECT_EQ(kept.error(), in_text.error());
        }
    }
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0002), (OwnedReceipt{6, 20}));

    ASSERT_TRUE(marrowick::record_home_sale(0x1a2b0002, 6, 20));
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0002).error(), "no current purchase")
        << "the program's own write at once";
    ASSERT_TRUE(marrowick::record_purchase(0x1a2b0004, 50, "Yard"));
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0004).value().price, 50u);

    write(kHeader + "8\t1a2b0001\t11\tRise\n");
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0001), (OwnedReceipt{7, 10})) << "kept";
    EXPECT_EQ(marrowick::read_owned_receipt_afresh(0x1a2b0001), (OwnedReceipt{8, 11}));
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0001), (OwnedReceipt{8, 11}));

    std::filesystem::remove(save.file("marrowick-owned.tsv"));
    marrowick::look_at_owned_file();
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0001).error(), "No such file or directory");
}

// While a look confirmed the kept read, a receipt is answered without a system call or an
// allocation.
TEST_F(OwnedKeys, AReceiptOfAConfirmedReadCostsNoSystemCallOrAllocation) {
    write(kHeader + "1\t1a2b0001\t5\tRise\n2\t1a2b0002\t6\tA name longer than a short one\n");
    ASSERT_TRUE(marrowick::read_owned_receipt(0x1a2b0001));
    const AskingCost cost = cost_of_asking([] {
        return marrowick::read_owned_receipt(0x1a2b0002) == OwnedReceipt{2, 6};
    });
    ASSERT_TRUE(cost.refused.empty()) << cost.refused;
    EXPECT_TRUE(cost.answered);
    EXPECT_EQ(cost.calls, 0u);
    EXPECT_EQ(cost.allocations, 0u);
}

TEST_F(OwnedKeys, KeyLentoCountsOnlyWhileItIsAvailable) {
    write(kHeader + "1\tffb7abc1\t75000\tKey Lento\n2\t1a2b0001\t5\tRise\n");
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(kLento, 0x1a2b0001u));
    EXPECT_THAT(marrowick::visible_owned_keys().value().list(), ElementsAre(0x1a2b0001u));
    EXPECT_EQ(marrowick::read_owned_receipt(kLento).error(), "Key Lento unavailable");
    marrowick::exchange_special_property_available(true);
    EXPECT_THAT(marrowick::visible_owned_keys().value().list(), ElementsAre(kLento, 0x1a2b0001u));
    EXPECT_EQ(marrowick::read_owned_receipt(kLento), (OwnedReceipt{1, 75000}));
}

TEST_F(OwnedKeys, TheOwnedHomesNearAPointNearestFirst) {
    marrowick::install_property_table({
        {"Far", 1, PropertySource::Home, 0, 0x10, 0, 30, 40, 0},
        {"At the point", 1, PropertySource::Home, 0, 0x11, 0, 0, 0, 0},
        {"Garage at the point", 1, PropertySource::Garage, 4, 0x12, 9, 0, 0, 0},
        {"Not owned", 1, PropertySource::Home, 0, 0x13, 0, 1, 0, 0},
        {"Tie one", std::nullopt, PropertySource::Home, 0, 0x14, 0, 0, 3, 4},
        {"Tie two", 1, PropertySource::Home, 0, 0x15, 0, 0, -5, 0},
        {"Lost", 1, PropertySource::Home, 0, 0x16, 0, NAN, 0, 0},
        {"Key Lento", 1, PropertySource::Home, 0, kLento, 0, 0, 0, 1},
    });
    write(kHeader +
          "1\t10\t1\tA\n1\t11\t1\tB\n1\t12\t1\tC\n1\t14\t1\tD\n1\t15\t1\tE\n1\t16\t1\tF\n" +
          "1\tffb7abc1\t1\tG\n");
    auto names = [](float radius) {
        std::vector<std::string> found;
        auto near = marrowick::find_owned_properties_near({0, 0, 0}, radius);
        for (const Property& row : near.value())
            found.push_back(row.name);
        return found;
    };
    EXPECT_THAT(names(0), ElementsAre("At the point"));
    EXPECT_THAT(names(5), ElementsAre("At the point", "Tie one", "Tie two"));
    EXPECT_THAT(names(1e9f), ElementsAre("At the point", "Tie one", "Tie two", "Far"));
    marrowick::exchange_special_property_available(true);
    EXPECT_THAT(names(1), ElementsAre("At the point", "Key Lento"));
}

}  // namespace
