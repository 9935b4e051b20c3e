// The home registry built from the layout store: only the listed homes still owned under the
// ownership their layout was saved for stay in it (a home sold and bought again, a garage or a
// home without its owned row drops out, and an unreadable owned file leaves none); the added
// pieces of a model found by key and receipt; and the order of the two locks the rebuild takes,
// the registry's before the property table's, which a reader of the registry that then waits
// for the property table's write lock would deadlock with if it were the other way round.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "catalogue/catalogue.hpp"
#include "home/place/registry_rebuild.hpp"
#include "lib/folders.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::HomeLayout;
using marrowick::LayoutRow;
using marrowick::PropertySource;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint32_t kKept = 0x1a2b0001;
constexpr uint32_t kRebought = 0x1a2b0002;
constexpr uint32_t kGarage = 0x1a2b0003;
constexpr uint32_t kUnlisted = 0x1a2b0009;
constexpr uint64_t kChair = 0xC4A1;

HomeLayout layout_of(uint32_t key, uint64_t receipt_time) {
    HomeLayout layout;
    layout.key = key;
    layout.receipt_time = receipt_time;
    layout.access.locked = true;
    return layout;
}

LayoutRow added(uint64_t id, uint64_t model, bool placed = true) {
    LayoutRow row;
    row.key.instance_id = id;
    row.key.model = model;
    if (placed) row.target = marrowick::Pose{};
    return row;
}

class RegistryRebuild : public testing::Test {
protected:
    RegistryRebuild() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        save.write("marrowick-owned.tsv",
                   "# marrowick owned 1: time, key, price, name\n"
                   "100\t1a2b0001\t5\tKept\n"
                   "300\t1a2b0002\t5\tRebought\n"
                   "100\t1a2b0009\t5\tUnlisted\n");
        marrowick::install_property_table(
            {{"Kept", 5, PropertySource::Home, 0, kKept, 0, 0, 0, 0},
             {"Rebought", 5, PropertySource::Home, 0, kRebought, 0, 0, 0, 0},
             {"Garage", 5, PropertySource::Garage, 4, kGarage, 0x77, 0, 0, 0}});
        store.layouts = {layout_of(kKept, 100), layout_of(kRebought, 200),
                         layout_of(kGarage, 0x8000000000000001), layout_of(kUnlisted, 100)};
    }
    ~RegistryRebuild() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    static std::vector<uint32_t> registry_keys() {
        std::vector<uint32_t> keys;
        marrowick::HomeRegistryReadGuard registry = marrowick::read_home_registry();
        for (const HomeLayout& record : *registry)
            keys.push_back(record.key);
        return keys;
    }

    testing_support::TempDir save;
    marrowick::LayoutStore store;
};

TEST_F(RegistryRebuild, OnlyTheHomesStillOwnedUnderTheirLayoutsOwnershipStay) {
    marrowick::rebuild_home_registry(&store);
    EXPECT_THAT(registry_keys(), ElementsAre(kKept));

    marrowick::rebuild_home_registry(nullptr);
    EXPECT_THAT(registry_keys(), IsEmpty()) << "without a store";

    // An owned file that cannot be read owns nothing.
    std::filesystem::remove(save.file("marrowick-owned.tsv"));
    std::filesystem::create_directory(save.file("marrowick-owned.tsv"));
    marrowick::rebuild_home_registry(&store);
    EXPECT_THAT(registry_keys(), IsEmpty());
}

TEST_F(RegistryRebuild, TheAddedPiecesOfAModelAreFoundByKeyAndReceipt) {
    HomeLayout home = layout_of(kKept, 100);
    home.rows = {added(4, kChair), added(0, kChair), added(5, 0xAB), added(6, kChair, false),
                 added(7, kChair)};
    marrowick::put_home_registry_layout(home);
    EXPECT_THAT(marrowick::find_registry_entities(kKept, 100, kChair), ElementsAre(4u, 7u))
        << "built pieces, other models and pieces without a place are left out";
    EXPECT_THAT(marrowick::find_registry_entities(kKept, 101, kChair), IsEmpty())
        << "another ownership of the home";
    marrowick::put_home_registry_layout(HomeLayout{{}, 100, {}, kKept});
    EXPECT_THAT(registry_keys(), IsEmpty()) << "an empty layout takes the record out";
}

char thread_state(pid_t thread) {
    const std::string path = fmt::format("/proc/self/task/{}/stat", thread);
    const std::string text = testing_support::read_text(path);
    const size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

TEST_F(RegistryRebuild, TheRegistrysLockIsTakenBeforeThePropertyTables) {
    std::optional<marrowick::HomeRegistryReadGuard> reader;
    reader.emplace(marrowick::read_home_registry());
    std::atomic<pid_t> rebuilder{0};
    std::thread rebuild([&] {
        rebuilder = static_cast<pid_t>(::syscall(SYS_gettid));
        marrowick::rebuild_home_registry(&store);
    });
    // The rebuild waits for the registry's lock; it holds no other lock meanwhile.
    while (rebuilder.load() == 0 || thread_state(rebuilder.load()) != 'S')
        std::this_thread::yield();
    // A writer of the property table gets its lock: the rebuild did not take it first.
    std::future<void> install = std::async(std::launch::async, [] {
        marrowick::install_property_table(marrowick::copy_property_table());
    });
    const bool installed = install.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    reader.reset();
    install.get();
    rebuild.join();
    EXPECT_TRUE(installed) << "the property table's lock was held while the registry was awaited";
    EXPECT_THAT(registry_keys(), ElementsAre(kKept));
}

}  // namespace
