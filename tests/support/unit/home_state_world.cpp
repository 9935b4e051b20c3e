/*
 * Builds two owned homes across the save folder, the property, lot and furnishing tables and the
 * game's interiors, then lets a test drive the home tick with a fake clock. The constructor lays
 * all of this out and swaps in the test's worker; start() must follow before the ticks have a home
 * state to work on. Windows made by that worker gather in a static list, and queue() puts actions
 * into the newest. State is read back through look(), which holds the home state's lock while its
 * reader runs.
 */
#include "support/unit/home_state_world.hpp"

#include <cstdlib>
#include <mutex>
#include <thread>

#include "catalogue/catalogue.hpp"
#include "home/home_tick.hpp"
#include "home/paint/home_worker.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/folders.hpp"
#include "lots/lots_table.hpp"
#include "owned/owned_keys.hpp"
#include "props/furnishings.hpp"

namespace testing_support {
namespace {

using marrowick::LotRow;
using marrowick::LotRowKind;

// Stands in for the real worker's start: it only makes a window and keeps a shared pointer to it,
// so the test and the home code work on the same object.
marrowick::Result<std::shared_ptr<marrowick::EditorWindow>> start_test_worker(const std::string&) {
    auto window = marrowick::make_editor_window(marrowick::now());
    HomeStateTest::windows().push_back(window);
    return window;
}

bool directory_ready() {
    return true;
}

bool directory_busy() {
    return false;
}

// The home state's door service: the keys it was asked for, behind their mutex.
std::mutex doors_mutex;
std::vector<marrowick::PropertyKey> doors_given_back_keys;

marrowick::Status record_doors_given_back(marrowick::PropertyKey key) {
    std::lock_guard lock(doors_mutex);
    doors_given_back_keys.push_back(key);
    return {};
}

// The place is relative to the interior: the armchair at (1.5, 0.5, 0) in the interior at (10, 40,
// 0) stands at (11.5, 40.5, 0) in the world.
sim::PoolEntity own(uint64_t model, sim::Vector3 at) {
    return {{0, 0, 0, 1}, model, at, 0, 0x7A6};
}

}  // namespace

// The list is static and outlives each fixture, so the destructor empties it to keep windows from
// reaching the next test.
std::vector<std::shared_ptr<marrowick::EditorWindow>>& HomeStateTest::windows() {
    static std::vector<std::shared_ptr<marrowick::EditorWindow>> started;
    return started;
}

// Returns a copy made under the lock, so the caller can read it while more keys are recorded.
std::vector<marrowick::PropertyKey> HomeStateTest::doors_given_back() {
    std::lock_guard lock(doors_mutex);
    return doors_given_back_keys;
}

HomeStateTest::HomeStateTest() {
    ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
    // The keys, the first time and the first price repeat kHome, kBungalow, kBoughtAt and kPrice
    // as text; change them together.
    save.write("marrowick-owned.tsv",
               "# marrowick owned 1: time, key, price, name\n"
               "1767225600\t1a2b0001\t385000\tHome\n"
               "1767225700\t1a2b0002\t212000\tBungalow\n");
    marrowick::install_property_table(
        {{"Home", kPrice, marrowick::PropertySource::Home, 0, kHome, 0, kEntrance.x, kEntrance.y,
          kEntrance.z},
         {"Bungalow", 212000, marrowick::PropertySource::Home, 0, kBungalow, 0, kBungalowEntrance.x,
          kBungalowEntrance.y, kBungalowEntrance.z}});
    {
        marrowick::LotsTable& lots = marrowick::lots_table();
        std::unique_lock lock(lots.lock);
        // The home's corners enclose (0, 0) to (30, 30), which holds the entrance at (10, 10) but
        // not the room point at (10, 40). Standing in the room is therefore not standing on the
        // lot.
        lots.rows = {
            LotRow{kHome, LotRowKind::Room, false, kRoom},
            LotRow{kHome, LotRowKind::Corner, false, {0, 0, 0}},
            LotRow{kHome, LotRowKind::Corner, false, {30, 0, 0}},
            LotRow{kHome, LotRowKind::Corner, false, {30, 30, 0}},
            LotRow{kHome, LotRowKind::Corner, false, {0, 30, 0}},
            LotRow{kBungalow, LotRowKind::Room, false, kBungalowRoom},
        };
    }
    {
        marrowick::FurnishingsTable& table = marrowick::furnishings_table();
        std::unique_lock lock(table.lock);
        // Keyed by the same model constants as the pieces placed below, so each built piece has an
        // entry here.
        table.map = {
            {kArmchair, {"armchair", marrowick::FurnitureKind{"Armchair", false}, false, true}},
            {kSofa, {"sofa", marrowick::FurnitureKind{"Sofa", false}, false, true}},
            {kTable, {"coffee table", marrowick::FurnitureKind{"Table", false}, false, true}},
        };
    }
    world.models.add_furniture();
    sim::PoolInterior home;
    home.position = {kRoom.x, kRoom.y, kRoom.z};
    home.entities = {own(kArmchair, {1.5f, 0.5f, 0}), own(kSofa, {-1.5f, 2, 0}),
                     own(kTable, {0, 1, 0})};
    // The pool gives out the interior's number, so it must be added before the zone that refers to
    // it.
    interior = game.game->interiors.add(home);
    // The box runs from (5, 35, -3) to (15, 45, 6): stand_at(kRoom) falls inside it and
    // stand_at(kEntrance) does not.
    world.interiors.push_back(
        {{kRoom.x - 5, kRoom.y - 5, -3}, {kRoom.x + 5, kRoom.y + 5, 6}, interior});
    world.entities.rooms.push_back(
        {{kRoom.x - 5, kRoom.y - 5, -3}, {kRoom.x + 5, kRoom.y + 5, 6}, 7});
    sim::PoolInterior bare;
    bare.position = {kBungalowRoom.x, kBungalowRoom.y, kBungalowRoom.z};
    // This interior goes into the pool without pieces, unlike the home's.
    bungalow_interior = game.game->interiors.add(bare);
    world.interiors.push_back({{kBungalowRoom.x - 5, kBungalowRoom.y - 5, -3},
                               {kBungalowRoom.x + 5, kBungalowRoom.y + 5, 6},
                               bungalow_interior});
    world.player_interior_by_zones = true;
    world.follow_frames(game.game->scripts);
    // Outside both zones and the lot outline, so a test begins away from the homes and has to walk
    // in with stand_at().
    world.entities.player().position = {-100, -100, 0};
    marrowick::replace_home_worker_start(start_test_worker);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
    // cannot be used in a constructor.
    EXPECT_TRUE(marrowick::open_purchase_ledger(save.path()));
    marrowick::set_ledger_path(save.path());
}

HomeStateTest::~HomeStateTest() {
    // The worker is taken back before the windows are dropped, so a later start does not add to
    // the emptied list.
    marrowick::replace_home_worker_start(nullptr);
    windows().clear();
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
}

void HomeStateTest::start(bool ready) {
    // The first tick claims the host, whose log the start writes to.
    in_tick([] {});
    marrowick::init_home(base(), game.mod_folder,
                         marrowick::HomeNeighbours{ready ? directory_ready : directory_busy,
                                                   record_doors_given_back});
}

void HomeStateTest::tick(double seconds) {
    // The clock moves first, so the tick already sees the new time.
    clock.advance(marrowick::seconds_f(seconds));
    in_tick(marrowick::home_tick);
}

void HomeStateTest::stand_at(const marrowick::Vector3& at) {
    world.entities.player().position = {at.x, at.y, at.z};
}

void HomeStateTest::press(uint8_t key) {
    // The key is seen down in one tick and up in the next, so a following press counts as a new
    // one. With the default step a press takes 0.1 s of fake time.
    game.host.set_key_down(key, true);
    tick();
    game.host.set_key_down(key, false);
    tick();
}

bool HomeStateTest::wait_until_saved() {
    // The deadline is in real time because the saver's thread does not follow the fake clock. Each
    // round still moves the fake clock by 0.05 s, so a long wait lets the home state's own timers
    // run on.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        tick();
        bool saved = false;
        (void)marrowick::with_home_state([&](marrowick::HomeState& state) {
            // A state without a store counts as not saved yet, and the loop goes on.
            saved = state.store && state.store->status == marrowick::LayoutSaveStatus::Saved;
        });
        if (saved) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool HomeStateTest::is_open() {
    // The lambda must capture nothing, since look() takes a plain function pointer; T is spelled
    // out because it cannot be deduced from a lambda.
    return look<bool>([](const marrowick::HomeState& state) { return state.session.has_value(); });
}

std::string HomeStateTest::status() {
    return look<std::string>([](const marrowick::HomeState& state) {
        // Keeps a missing session apart from an open one whose status is empty.
        return state.session ? state.session->status : std::string("(closed)");
    });
}

std::vector<std::string> HomeStateTest::home_lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with("home: ")) lines.push_back(line);
    }
    return lines;
}

void HomeStateTest::queue(std::vector<marrowick::EditorAction> actions) {
    ASSERT_FALSE(windows().empty()) << "no worker was started";
    marrowick::EditorWindow& window = *windows().back();
    std::lock_guard lock(window.mutex);
    // Appended behind actions still waiting, so they keep the order in which they were queued.
    window.actions.insert(window.actions.end(), actions.begin(), actions.end());
}

}  // namespace testing_support
