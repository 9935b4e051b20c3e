// The directory's controller inside real ticks against the game double: when the directory
// opens (a choice, a usable pause of 0.1 s, the pause key's press, a home to show first), how
// its open directory follows the panel's inputs (the repeat limit, a close that waits for
// Escape's release, the review window of the commands), and why it closes (the player or the
// profile changed, the game no longer usable, the panel gone). Quick warp's hand-off and the
// frontend Back after a close that did not leave the pause menu.
//
// The test plays the panel's side of the window itself (the panel's start is one of the seams
// it replaces): it queues the inputs and says when the panel caught up.
//
// Sections:
//   1. The fakes of the seams and the fixture
//   2. Opening
//   3. Inputs and closing
//   4. The commands' review window
//   5. Quick warp and the resume check
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "buy/purchase.hpp"
#include "catalogue/catalogue.hpp"
#include "directory/companion/directory_input_handling.hpp"
#include "directory/directory_controller.hpp"
#include "directory/directory_seams.hpp"
#include "directory/directory_window.hpp"
#include "directory/options/settings_form.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "lib/writer.hpp"
#include "listings/directory_selection.hpp"
#include "listings/resident_rules.hpp"
#include "settings/settings.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/queued_notices.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::CommandKind;
using marrowick::DirectoryAction;
using marrowick::DirectoryCommand;
using marrowick::DirectoryInput;
using marrowick::DirectoryListing;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::InputKind;
using marrowick::QueuedInput;
using marrowick::Result;
using marrowick::Status;
using marrowick::WindowShared;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace action = marrowick::action;

// ---- 1. The fakes of the seams and the fixture -----------------------------------------------

constexpr uint32_t kRise = 0x1a2b0001;     // a listed home, $500
constexpr uint32_t kCottage = 0x1a2b0002;  // a listed home, free
// Equal to Rise's key, so the partner's visits in the review test concern row 0, which that test
// marks as owned.
constexpr uint32_t kPartnerHome = 0x1a2b0001;

// Holds both what the seams answer and what they were asked. The seams read it at the moment of
// each call, so a test can change an answer between two ticks. Warps, saves and waypoints refuse
// or wait by default, and a test that wants a success has to set it.
struct Fakes {
    DirectoryRecords records;
    int refreshes = 0;
    // The title of Rise in the homes map that each refresh was given.
    std::vector<std::string> homes_seen;
    // Set when the controller starts the panel, so null means that the directory has not opened. A
    // closed window stays here until a test resets it, which matters to tests that open more than
    // once. Its contents are shared and are read and written under its mutex.
    std::shared_ptr<WindowShared> window;
    std::optional<std::string> panel_refusal;
    // The input handler: the command for each input; it may change the view.
    std::function<DirectoryCommand(DirectoryView&, const DirectoryInput&)> input;
    // The inputs that reached the handler, in order. An input that the controller held back does
    // not appear, which is how the timing tests tell waiting from taking.
    std::vector<DirectoryInput> applied;
    Result<marrowick::QuickWarpRequest> warp_request = marrowick::fail("no request");
    // NotYet keeps the request alive, so it is offered again on the next tick.
    Result<marrowick::WarpProgress> warp_start = marrowick::WarpProgress::NotYet;
    std::vector<bool> warp_ready;  // what each start was told
    Status partner_save = marrowick::fail("the partner fake refuses");
    Status resident_save = marrowick::fail("the residents fake refuses");
    Status waypoint = marrowick::fail("no route");
};
// The seams are lambdas without captures in a constant table, so this pointer is their only way to
// the running test's state. The fixture sets it before it installs the table and clears it after
// the table is gone.
Fakes* fakes = nullptr;

// The initialisers are matched by position, so their order has to follow the members of
// DirectorySeams.
constexpr marrowick::DirectorySeams kFakeSeams{
    [](const marrowick::HomesMap& homes) {
        ++fakes->refreshes;
        const auto rise = homes.find(kRise);
        fakes->homes_seen.push_back(rise == homes.end() ? "no homes" : rise->second.title);
        // Each refresh hands out its own copy. Changing the test's records later leaves the
        // records already given to the controller as they were and shows only from the next
        // refresh on.
        return marrowick::DirectoryRecordsHandle(
            std::make_shared<DirectoryRecords>(fakes->records));
    },
    [](DirectoryView& view, const DirectoryRecords&, const DirectoryInput& input) {
        fakes->applied.push_back(input);
        // A test's own handler takes over completely, Close included. Without one, Close is
        // answered with its command and every other input with an empty command that leaves the
        // view alone.
        if (fakes->input) return fakes->input(view, input);
        if (input.kind == InputKind::Close) return DirectoryCommand{CommandKind::Close, 0, 0};
        return DirectoryCommand{};
    },
    [](marrowick::PropertyKey) -> Result<marrowick::Vector3> {
        return marrowick::fail("the settle fake refuses");
    },
    [](const marrowick::ResidentRecords&, marrowick::PropertyKey, const marrowick::ResidentForm&,
       const std::optional<marrowick::Vector3>&) { return fakes->resident_save; },
    [](const marrowick::PartnerRecords&, marrowick::PropertyKey) { return fakes->partner_save; },
    [](const DirectoryListing&, marrowick::EntityHandle, marrowick::Instant) {
        return fakes->warp_request;
    },
    [](const marrowick::QuickWarpRequest&, marrowick::Instant, uint64_t, bool, bool ready) {
        // One entry per offer, so the length of the list also counts how often the request was
        // tried.
        fakes->warp_ready.push_back(ready);
        return fakes->warp_start;
    },
    [](const DirectoryListing&) -> Status { return fakes->waypoint; },
    [](marrowick::PanelStart, std::shared_ptr<WindowShared> window) -> Status {
        // Returns before the window is stored, so after a refused start the test's window is still
        // null.
        if (fakes->panel_refusal) return marrowick::fail(*fakes->panel_refusal);
        fakes->window = std::move(window);
        return {};
    },
};

DirectoryInput input_of(InputKind kind, DirectoryAction action = {}) {
    DirectoryInput input;
    input.kind = kind;
    input.action = action;
    return input;
}

// The usual course of a test is start, a tick in free roam, the pause with a choice, and a tick
// 100 ms later that opens the window. From then on the test queues inputs, moves the fake clock
// and looks at the window, the recorded inputs and the log. Time moves only when a test moves it,
// so limits can be checked to the millisecond.
class Directory : public testing_support::WorldTest {
protected:
    Directory() {
        // The pointer comes first: once the table is installed, a seam may be called and would
        // follow it.
        fakes = &state;
        marrowick::replace_directory_seams(&kFakeSeams);
        // The keys are written in hexadecimal and match the constants above. With the one row of
        // the safehouses table, these two make the "3 properties" of the opening's log line.
        tables.write("listings.tsv",
                     "# marrowick listings 1\n"
                     "1a2b0001\t5\t0\t1\t-21\t8\t500\tRise\n"
                     "1a2b0002\t5\t0\t20\t2\t3\t0\tCottage\n");
        tables.write("safehouses.tsv",
                     "# marrowick safehouses 1\n"
                     "1a2b0003\t4\t242f09fb\t18\t2\t3\t950\tLock-Up\n");
        tables.write("catalogue.tsv", "# marrowick catalogue 2\n");
    }
    ~Directory() override {
        marrowick::replace_directory_seams(nullptr);
        fakes = nullptr;
    }
    // The assertions return from the function they stand in, which a constructor does not allow,
    // so the loading is done here.
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        state.records.ownership_unavailable = false;
        // With funds present the opening logs "balance verified true". A test that needs a missing
        // balance resets them.
        state.records.funds = marrowick::DirectoryFunds{0x1100, 900, 0};
        {
            // The guard lives only in this inner block, so the property table is released before
            // the test's ticks use it.
            marrowick::PropertyRowsReadGuard rows = marrowick::read_property_table();
            for (const marrowick::Property& row : *rows)
                state.records.listings.push_back(listing_of(row));
        }
        // The tests address homes by row: 0 is Rise and 1 is Cottage. These checks stop a test
        // early if the order of the loaded table ever changes.
        ASSERT_EQ(state.records.listings.size(), 3u);
        ASSERT_EQ(state.records.listings[0].key, kRise);
        ASSERT_EQ(state.records.listings[1].key, kCottage);
    }

    // Ownership is not part of the table's row, so each listing starts with the default and a test
    // sets `owned` where it matters.
    static DirectoryListing listing_of(const marrowick::Property& row) {
        DirectoryListing listing;
        listing.name = row.name;
        listing.price = row.price;
        listing.kind = static_cast<uint32_t>(row.source);
        // The names cross over here: the listing's `kind` holds the row's source, and its `extra`
        // holds the row's kind.
        listing.extra = row.kind;
        listing.key = row.key;
        listing.item = row.item;
        listing.at = {row.x, row.y, row.z};
        return listing;
    }
    uint64_t flag() const { return game.image->address(sim::kMissionFlag); }
    void start(bool hooked = false, std::optional<uint16_t> pause_key = std::nullopt) {
        marrowick::DirectoryControllerStart start;
        start.mission_flag = flag();
        // Due at the present moment, so the very first tick already makes an idle check.
        start.first_check = marrowick::now();
        start.pause_key = pause_key;
        start.pause_menu_hooked = hooked;
        // Deliberately different from the table's "Rise": the purchase test can then tell that a
        // refresh was given this map.
        start.homes[kRise] = {"Rise's own title", "", "", ""};
        marrowick::start_directory_controller(std::move(start));
    }
    void tick() {
        run([] { marrowick::directory_tick(); });
    }
    // The clock jumps first and a single tick follows, so `later(100)` is one tick at 100 ms and
    // none in between.
    void later(int milliseconds) {
        clock.advance(std::chrono::milliseconds(milliseconds));
        tick();
    }
    // Time passes with a tick at least every second, as the game runs its frames.
    void wait_ticking(int milliseconds) {
        // 2500 ms become ticks at 1000, 2000 and 2500 ms. One long jump would not do: five seconds
        // without a tick already count as a lost heartbeat and close the directory.
        while (milliseconds > 0) {
            const int step = std::min(milliseconds, 1000);
            later(step);
            milliseconds -= step;
        }
    }
    // Rise owned, quick warp switched on, and a command that leaves a request to warp there.
    void leave_quick_warp_request() {
        state.records.listings[0].owned = true;
        // A set kQuickWarp bit switches quick warp off, so zero leaves it on.
        state.records.settings.feature_flags = 0;
        marrowick::QuickWarpRequest request;
        request.name = "Rise";
        request.key = kRise;
        state.warp_request = request;
        state.input = [](DirectoryView&, const DirectoryInput&) {
            return DirectoryCommand{CommandKind::QuickWarp, 0, 0};
        };
    }
    // Free roam seen, then the pause menu held long enough, and the player's choice.
    void open(bool hooked = false) {
        start(hooked);
        // Free roam has to be seen once before the pause begins. The tick after the choice then
        // sees the pause, and the 100 ms run from there.
        tick();
        world.gates.pause_menu = true;
        marrowick::select_directory();
        tick();
        later(100);
        ASSERT_NE(state.window, nullptr) << "the directory did not open";
        catch_up();
    }
    // The panel shows the window's revision.
    void catch_up() {
        // An input other than Close is held while this is false, so tests call it again after an
        // input that changed the view and before they queue the next.
        std::lock_guard lock(state.window->mutex);
        state.window->caught_up = true;
    }
    void queue(std::vector<QueuedInput> inputs) {
        std::lock_guard lock(state.window->mutex);
        for (const QueuedInput& input : inputs)
            state.window->queue.push_back(input);
    }
    bool is_stopped() {
        std::lock_guard lock(state.window->mutex);
        return state.window->stopped;
    }
    DirectoryView window_view() {
        std::lock_guard lock(state.window->mutex);
        return state.window->view;
    }
    bool has_logged(const std::string& line) const { return game.host.has_logged(line); }
    // Keeps the lines of these three prefixes in the order they were logged, so exact comparisons
    // are not disturbed by what other parts write.
    std::vector<std::string> directory_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("directory: ") || line.starts_with("pets: ") ||
                line.starts_with("quick warp: ")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    testing_support::FakeClock clock;
    testing_support::TempDir tables;
    Fakes state;
};

// ---- 2. Opening ------------------------------------------------------------------------------

TEST_F(Directory, OpensOnlyAfterATenthOfASecondOfPauseWithTheSharedMenusMessage) {
    start();
    tick();
    world.gates.pause_menu = true;
    marrowick::select_directory();
    // The first tick that sees the pause; the tenth of a second counts from here. The next ticks
    // fall at 99 ms, still closed, and at exactly 100 ms, which opens.
    tick();
    later(99);
    EXPECT_EQ(state.window, nullptr) << "99 ms of pause";
    later(1);
    ASSERT_NE(state.window, nullptr);
    EXPECT_THAT(directory_lines(), ElementsAre("directory: selected",
                                               "directory: opened, 3 properties, balance "
                                               "verified true"));
    const DirectoryView view = window_view();
    EXPECT_EQ(view.message, "Shared pause menu. Use the keyboard and mouse.");
    EXPECT_FALSE(view.gamepad) << "the gamepad drives the panel only with the menu's own row";
    EXPECT_TRUE(marrowick::is_directory_selected_recently()) << "kept fresh while open";
}

TEST_F(Directory, WithoutAPauseKeyTheIdleCheckRunsEvery180Ms) {
    start();
    std::vector<int> checked;
    for (int at = 0; at <= 360; at += 10) {
        // A tick that makes a check calls natives and an idle tick calls none, so clearing the
        // calls before each tick shows which ticks checked.
        natives().clear_calls();
        tick();
        if (!called().empty()) checked.push_back(at);
        clock.advance(std::chrono::milliseconds(10));
    }
    EXPECT_THAT(checked, ElementsAre(0, 180, 360));
    // A pending choice makes every tick check.
    marrowick::select_directory();
    natives().clear_calls();
    // The clock stands at 370 ms and the next idle check would be due at 540 ms, so only the
    // choice can cause these calls.
    tick();
    EXPECT_THAT(called(), Not(IsEmpty()));
}

TEST_F(Directory, WithAPauseKeyTheIdleCheckRunsEvery60MsAndOnlyAPressOpens) {
    start(false, 'K');
    std::vector<int> checked;
    for (int at = 0; at <= 120; at += 10) {
        natives().clear_calls();
        tick();
        if (!called().empty()) checked.push_back(at);
        clock.advance(std::chrono::milliseconds(10));
    }
    EXPECT_THAT(checked, ElementsAre(0, 60, 120));

    // Held when the pause began: no press.
    game.host.set_key_down('K', true);
    world.gates.pause_menu = true;
    later(60);
    // By now the pause is longer than the tenth of a second it needs, so only the missing press
    // keeps the directory closed.
    later(120);
    EXPECT_EQ(state.window, nullptr) << "a key held since before the pause";
    game.host.set_key_down('K', false);
    // The controller has to see the key up at one check to recognise the next press. The steps are
    // 60 ms long, the interval of the idle check, so that each of them includes one.
    later(60);
    game.host.set_key_down('K', true);
    later(60);
    ASSERT_NE(state.window, nullptr) << "released and pressed again";
    EXPECT_THAT(directory_lines(),
                ElementsAre("directory: selected",
                            "directory: opened, 3 properties, balance verified true"));
}

TEST_F(Directory, AChoiceWhoseFourSecondsPassedBeforeTheTickIsDropped) {
    start();
    tick();
    world.gates.pause_menu = true;
    // The pause is seen and long enough before the choice is made, which leaves the age of the
    // choice as the only thing that can stop the opening.
    later(200);
    marrowick::select_directory();
    // Exactly 4000 ms without a tick: the limit itself already counts as passed.
    clock.advance(std::chrono::milliseconds(4000));
    tick();
    later(200);
    EXPECT_EQ(state.window, nullptr);
    EXPECT_THAT(directory_lines(), ElementsAre("directory: selected"));
    // A new choice opens at once: the old request is gone, not waiting.
    marrowick::select_directory();
    // No further wait is needed, because the pause has lasted far more than 100 ms.
    tick();
    EXPECT_NE(state.window, nullptr);
}

TEST_F(Directory, AHomeToShowFirstMustBeAnOwnedHomeOrGarageWithQuickWarpOn) {
    struct Case {
        const char* name;
        uint32_t key;
        bool owned;
        uint32_t flags;
        bool opens;
    };
    // Each refused case breaks one condition. The case that opens stands last, since nothing in
    // this test closes the directory again.
    const Case cases[] = {
        {"not listed", 0x1a2b0099, true, 0, false},
        {"not owned", kRise, false, 0, false},
        {"quick warp off", kRise, true, marrowick::feature::kQuickWarp, false},
        {"an owned home", kRise, true, 0, true},
    };
    // One controller per process: the cases run one after the other on it.
    start();
    tick();
    world.gates.pause_menu = true;
    later(200);  // the idle check sees the pause
    later(200);  // and a long one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.records.listings[0].owned = c.owned;
        state.records.settings.feature_flags = c.flags;
        // Without this a window from an earlier round could pass for a new one.
        state.window.reset();
        // The key goes in before the choice, so the tick that takes the choice already finds the
        // home to show.
        marrowick::preselect_directory_key(c.key);
        marrowick::select_directory();
        tick();
        if (!c.opens) {
            EXPECT_EQ(state.window, nullptr);
            EXPECT_EQ(game.host.log_texts().back(), "directory: map target changed");
            EXPECT_EQ(marrowick::directory_selected_until(), 0u) << "the choice is cleared";
            continue;
        }
        ASSERT_NE(state.window, nullptr);
        EXPECT_TRUE(has_logged("directory: map selected owned home 1a2b0001"));
        const DirectoryView view = window_view();
        // The directory skips the list and opens on the home's own page, on the tab of owned homes
        // and with the focus on quick warp, so one Activate is enough to go there.
        EXPECT_EQ(view.page, DirectoryPage::ListingPage);
        EXPECT_EQ(view.detail_row, 0u);
        EXPECT_EQ(view.tab, marrowick::ListingTab::MyHomes);
        EXPECT_EQ(view.focus, marrowick::make_action(action::kQuickWarp));
    }
}

TEST_F(Directory, APanelThatCannotStartLeavesNothingOpen) {
    state.panel_refusal = "Resource temporarily unavailable";
    start();
    tick();
    world.gates.pause_menu = true;
    marrowick::select_directory();
    tick();
    later(100);
    EXPECT_TRUE(has_logged("directory: Resource temporarily unavailable"));
    // Both the choice and the request to open are gone, so later ticks do not try the panel again
    // and again.
    EXPECT_EQ(marrowick::directory_selected_until(), 0u);
    EXPECT_FALSE(marrowick::take_directory_open_request());
}

// ---- 3. Inputs and closing -------------------------------------------------------------------

TEST_F(Directory, InputsWait135MsAfterTheLastOneButHoverAndBack) {
    open();
    // The second member says whether the input came from a gamepad.
    const auto activate = QueuedInput{input_of(InputKind::Activate), false};
    const auto hover =
        QueuedInput{input_of(InputKind::Hover, marrowick::make_action(action::kBack)), false};
    const auto back = QueuedInput{input_of(InputKind::Back), false};
    const auto pad_back = QueuedInput{input_of(InputKind::Back), true};
    queue({hover, back, activate});
    // One millisecond after the opening, Hover and Back pass at once and Activate has to wait. The
    // Back counts as the newest input, so the 135 ms start again from this tick.
    later(1);
    ASSERT_EQ(state.applied.size(), 2u) << "the opening counts as the last input";
    EXPECT_EQ(state.applied[0].kind, InputKind::Hover);
    EXPECT_EQ(state.applied[1].kind, InputKind::Back);
    queue({activate, pad_back});
    later(134);
    EXPECT_EQ(state.applied.size(), 2u) << "134 ms after Back; a gamepad's Back waits too";
    queue({activate});
    // This tick is exactly 135 ms after the Back. One Activate passes and starts the wait anew, so
    // the count rises by one and no more.
    later(1);
    ASSERT_EQ(state.applied.size(), 3u);
    EXPECT_EQ(state.applied[2].kind, InputKind::Activate);
}

TEST_F(Directory, InputsWaitUntilThePanelShowsTheCurrentStateButACloseDoesNot) {
    open();
    {
        std::lock_guard lock(state.window->mutex);
        // Stands for a panel that has not yet drawn the latest state.
        state.window->caught_up = false;
    }
    queue({{input_of(InputKind::Activate), false}});
    // 200 ms is beyond the repeat limit of 135 ms, so the panel's lag is the only thing that holds
    // the input.
    later(200);
    EXPECT_THAT(state.applied, IsEmpty());
    {
        std::lock_guard lock(state.window->mutex);
        EXPECT_EQ(state.window->queue.size(), 1u) << "kept for the panel to catch up";
    }
    // The close is queued behind the held Activate and still takes effect, so a slow panel cannot
    // keep the player in the directory.
    queue({{input_of(InputKind::Close), false}});
    later(16);
    EXPECT_TRUE(is_stopped());
    EXPECT_TRUE(has_logged("directory: closed to shared pause menu"));
}

TEST_F(Directory, ACloseWaitsForEscapesReleaseAcrossPolls) {
    open();
    // 27 is the key code of Escape.
    game.host.set_key_down(27, true);
    queue({{input_of(InputKind::Close), false}});
    later(16);
    EXPECT_FALSE(is_stopped()) << "Escape is still down";
    // The close was queued once only. The controller has to carry it over from tick to tick, since
    // no second one arrives.
    later(16);
    EXPECT_FALSE(is_stopped());
    game.host.set_key_down(27, false);
    later(16);
    EXPECT_TRUE(is_stopped()) << "the close was kept until Escape went up";
    EXPECT_THAT(directory_lines(), Contains("directory: closed to shared pause menu"));
    EXPECT_EQ(marrowick::directory_selected_until(), 0u);
}

TEST_F(Directory, ALinkRestartForgetsThePendingCloseAndTheConfirmingFocus) {
    open();
    // Every input moves the focus to Confirm, the state in which one more Activate would carry out
    // an action.
    state.input = [](DirectoryView& view, const DirectoryInput&) {
        view.focus = marrowick::make_action(action::kConfirm);
        return DirectoryCommand{};
    };
    queue({{input_of(InputKind::Activate), false}});
    later(200);
    ASSERT_EQ(window_view().focus, marrowick::make_action(action::kConfirm));
    catch_up();
    game.host.set_key_down(27, true);
    queue({{input_of(InputKind::Close), false}});
    later(16);
    ASSERT_FALSE(is_stopped()) << "Escape is still down";
    // The game loses its focus: the poll delivers nothing, and the close and the confirming
    // focus go with it.
    game.host.set_game_active(false);
    later(16);
    // Back on Cancel, so an Activate that arrives once the game is active again does not confirm
    // something the player had left.
    EXPECT_EQ(window_view().focus, marrowick::make_action(action::kCancel));
    game.host.set_game_active(true);
    game.host.set_key_down(27, false);
    {
        std::lock_guard lock(state.window->mutex);
        // The test answers for the panel here: with the link acknowledged again, inputs can be
        // delivered.
        state.window->link = marrowick::WindowLink::Acknowledged;
    }
    // Escape is up and the link is back, so a close that was still remembered would stop the
    // window during these two ticks.
    later(16);
    later(16);
    EXPECT_FALSE(is_stopped());
}

TEST_F(Directory, TheDirectoryClosesWhenThePlayerTheGameOrThePanelGoes) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string line;
    };
    // Each change is made while the directory is open. The line is the last one expected in the
    // log after the next tick and names the single condition that failed.
    const Case cases[] = {
        {"another character", [this] { world.entities.set_player(world.entities.add({}).handle); },
         "directory: profile changed"},
        {"another save folder",
         [this] {
             ::setenv(marrowick::pick_data_dir_variable().c_str(), tables.path().c_str(), 1);
         },
         "directory: profile changed"},
        {"the game unpaused", [this] { world.gates.pause_menu = false; },
         "directory: unavailable, paused false, focused true, clear true, free true"},
        {"the editor opened", [] { marrowick::publish_home_editor(true); },
         "directory: unavailable, paused true, focused true, clear false, free true"},
        {"the panel ended",
         [this] {
             std::lock_guard lock(state.window->mutex);
             state.window->stopped = true;
         },
         "directory: window closed"},
        {"the panel's heartbeat lost", [this] { clock.advance(std::chrono::seconds(5)); },
         "directory: window closed"},
    };
    // One controller per process: each case opens the directory again after the last closed.
    start();
    // The first case puts another character in the player's place, so the original handle is kept
    // and restored at the start of every round.
    const marrowick::EntityHandle player{world.entities.player_handle().index,
                                         world.entities.player_handle().tag};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marrowick::publish_home_editor(false);
        ::unsetenv(marrowick::pick_data_dir_variable().c_str());
        world.entities.set_player({player.index, player.tag});
        world.gates.pause_menu = false;
        // Longer than the 180 ms between idle checks, so the unpaused game is certain to be seen
        // before the next pause.
        later(200);  // free roam seen before the pause
        world.gates.pause_menu = true;
        // Resetting the old window makes the check below prove that a new one was opened in this
        // round.
        state.window.reset();
        marrowick::select_directory();
        // This tick sees the pause and the choice; the one 100 ms later opens.
        later(1);
        later(100);
        ASSERT_NE(state.window, nullptr);
        catch_up();
        c.change();
        later(16);
        EXPECT_EQ(game.host.log_texts().back(), c.line);
        EXPECT_TRUE(is_stopped());
        EXPECT_EQ(marrowick::directory_selected_until(), 0u);
    }
    // The environment belongs to the whole process and outlives the fixture, so what the cases
    // changed is put back for the tests that follow.
    marrowick::publish_home_editor(false);
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
}

// ---- 4. The commands' review window ----------------------------------------------------------

TEST_F(Directory, ConfirmationsCountOnlyBetween350MsAnd60SecondsOfTheirReview) {
    // Row 0 needs an owner and an entry in the partner's records, so that the visits case gets
    // past the lookups and reaches the fake save.
    state.records.listings[0].owned = true;
    state.records.partner = marrowick::PartnerRecords{std::nullopt, {{kPartnerHome, 1, 500}}, {}};
    struct Case {
        const char* name;
        DirectoryPage review_page;
        uint8_t sub_page;
        CommandKind command;
        const char* expired;
        const char* accepted;  // the reason after the review passed
    };
    // Every command is bound to fail even with a valid review, but for a later reason. The logged
    // reason therefore tells whether the review passed, and nothing is bought or saved.
    const Case cases[] = {
        {"buy", DirectoryPage::PurchaseReview, 0, CommandKind::Buy,
         "directory: action declined (expired purchase review)",
         "directory: action declined (no balance)"},
        {"answer a payment review", DirectoryPage::PurchaseReview, 0,
         CommandKind::AnswerPaymentReview, "directory: action declined (expired purchase review)",
         "directory: action declined (no balance)"},
        {"a Residents action", DirectoryPage::Residents, marrowick::kResidentsReviewStep,
         CommandKind::SaveResidents, "pets: save declined (expired pet review)",
         "pets: save declined (pet records unavailable)"},
        {"the partner's visits", DirectoryPage::PartnerVisits, 0, CommandKind::SavePartnerVisits,
         "directory: action declined (expired partner review)",
         "directory: action declined (the partner fake refuses)"},
    };
    open();
    state.records.funds.reset();  // refreshed records from now on hold no balance
    for (const Case& c : cases) {
        // Both limits belong to the accepted range: 350 and 60000 pass, while 349 is too early and
        // 60001 too late. Either side gives the same "expired" reason.
        for (int shown : {349, 350, 60000, 60001}) {
            SCOPED_TRACE(fmt::format("{} after {} ms", c.name, shown));
            // The review pane opens with one input, and is confirmed `shown` ms later.
            state.input = [&](DirectoryView& view, const DirectoryInput& input) {
                // The Click only opens the review pane, which starts its time. The Activate that
                // follows returns the command under test.
                if (input.kind == InputKind::Click) {
                    view.page = c.review_page;
                    view.sub_page = c.sub_page;
                    view.detail_row = 0;
                    return DirectoryCommand{};
                }
                return DirectoryCommand{c.command, 0, 0};
            };
            queue(
                {{input_of(InputKind::Click, marrowick::make_action(action::kMainButton)), false}});
            // More than 135 ms after the input before it, so the Click is taken at this tick and
            // the review begins here.
            later(200);
            catch_up();
            // The last millisecond is left for the tick that carries the Activate: 349 becomes 348
            // of waiting plus 1. Small steps keep the panel's heartbeat alive over the 60 seconds.
            wait_ticking(shown - 1);
            queue({{input_of(InputKind::Activate), false}});
            later(1);
            const bool fresh = shown >= 350 && shown <= 60000;
            EXPECT_EQ(directory_lines().back(), fresh ? c.accepted : c.expired);
            catch_up();
            // Back to a plain page for the next case.
            state.input = [&](DirectoryView& view, const DirectoryInput&) {
                view.page = DirectoryPage::Listings;
                return DirectoryCommand{};
            };
            queue({{input_of(InputKind::Activate), false}});
            later(200);
            catch_up();
        }
    }
}

// Each command that marks the view busy leaves it, answered or refused, on a page that shows the
// outcome and takes the next input: the real input handler takes the Back after it.
TEST_F(Directory, AfterAResidentsSaveOrAWaypointThePageShowsTheOutcomeAndTakesInput) {
    // The home is owned and also stands in the pet records under the same key, so the save finds
    // it and the fake's answer decides the outcome.
    state.records.listings[0].owned = true;
    state.records.pets =
        marrowick::ResidentRecords{std::nullopt, std::nullopt, "", {{kRise, 1, 500}}, {}};
    struct Case {
        const char* name;
        DirectoryPage page;
        uint8_t sub_page;
        CommandKind command;
        // An empty Status is a success, a `fail` a refusal.
        Status answer;
        const char* message;
        // The page and its step after the command; then the next input, which a busy page would
        // ignore, and the page and step that it leads to.
        DirectoryPage after;
        uint8_t after_sub_page;
        DirectoryInput next;
        DirectoryPage after_next;
        uint8_t after_next_sub_page;
    };
    const DirectoryInput back = input_of(InputKind::Back);
    const DirectoryInput my_homes =
        input_of(InputKind::Click, DirectoryAction{action::kListingTab, 1, 0, 0});
    const Case cases[] = {
        {"an adoption",
         DirectoryPage::Residents,
         marrowick::kResidentsReviewStep,
         CommandKind::SaveResidents,
         {},
         "Saved to this profile.",
         DirectoryPage::Residents,
         marrowick::kResidentsOverviewStep,
         back,
         DirectoryPage::ListingPage,
         0},
        {"a refused adoption", DirectoryPage::Residents, marrowick::kResidentsReviewStep,
         CommandKind::SaveResidents, marrowick::fail("stale resident"),
         "Couldn\u2019t save. Go back and check your home and profile.", DirectoryPage::Residents,
         marrowick::kResidentsReviewStep, back, DirectoryPage::Residents,
         marrowick::kResidentsNamingStep},
        {"a waypoint",
         DirectoryPage::ListingPage,
         0,
         CommandKind::SetWaypoint,
         {},
         "Waypoint set",
         DirectoryPage::ListingPage,
         0,
         my_homes,
         DirectoryPage::Listings,
         0},
        {"no route", DirectoryPage::ListingPage, 0, CommandKind::SetWaypoint,
         marrowick::fail("no route"), "Route unavailable", DirectoryPage::ListingPage, 0, my_homes,
         DirectoryPage::Listings, 0},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fakes get the same answer, because each case sends just one of the two commands.
        state.resident_save = c.answer;
        state.waypoint = c.answer;
        state.input = [&](DirectoryView& view, const DirectoryInput& input) {
            if (input.kind == InputKind::Click) {
                view.page = c.page;
                view.sub_page = c.sub_page;
                view.detail_row = 0;
                // The form has to be an adoption: Back from its confirmation leads to the name, as
                // the refused case expects, whereas a goodbye would lead to the overview.
                view.residents.action = marrowick::PetAction::Adopt;
                view.residents.name = "Bruno";
                return DirectoryCommand{};
            }
            // As the real handler does with these commands.
            view.busy = true;
            return DirectoryCommand{c.command, 0, 0};
        };
        queue({{input_of(InputKind::Click, marrowick::make_action(action::kMainButton)), false}});
        later(200);
        catch_up();
        // Beyond the 350 ms that a review needs before it can be confirmed, and without effect on
        // the waypoint cases.
        wait_ticking(400);
        queue({{input_of(InputKind::Activate), false}});
        later(1);
        const DirectoryView shown = window_view();
        EXPECT_FALSE(shown.busy);
        EXPECT_EQ(shown.message, c.message);
        EXPECT_EQ(shown.page, c.after);
        EXPECT_EQ(shown.sub_page, c.after_sub_page);
        catch_up();

        // From here the real input handler works on the records that the window itself holds, so
        // the next input is judged by what the controller left behind and not by the test's
        // script.
        state.input = [](DirectoryView& view, const DirectoryInput& input) {
            return marrowick::apply_directory_input(view, *fakes->window->records, input);
        };
        queue({{c.next, false}});
        later(200);
        EXPECT_EQ(window_view().page, c.after_next) << "the next input is taken";
        EXPECT_EQ(window_view().sub_page, c.after_next_sub_page);
        catch_up();
    }
}

// A save that the controller does not try (the owned homes could not be read) keeps the Settings
// page and the form as typed.
TEST_F(Directory, ADeclinedSettingsSaveStaysOnTheSettingsPageWithTheEdits) {
    // The Click fills the form from the saved settings and then changes one value to 250, as if
    // typed. Any other input asks for the save.
    state.input = [](DirectoryView& view, const DirectoryInput& input) {
        if (input.kind == InputKind::Click) {
            view.page = DirectoryPage::Settings;
            view.sub_page = 0;
            view.settings = marrowick::settings_form_from_saved(*fakes->window->records);
            view.settings.settings.home_price_percent = 250;
            view.focus = marrowick::make_action(action::kSaveSettings);
            return DirectoryCommand{};
        }
        return DirectoryCommand{CommandKind::SaveSettings, 0, 0};
    };
    // Set before the opening, so the first records the controller gets already lack the ownership.
    state.records.ownership_unavailable = true;
    open();
    queue({{input_of(InputKind::Click, marrowick::make_action(action::kSaveSettings)), false}});
    later(200);
    catch_up();
    queue({{input_of(InputKind::Activate), false}});
    later(200);
    EXPECT_THAT(directory_lines(), Contains("directory: action declined (settings unavailable)"));
    const DirectoryView shown = window_view();
    EXPECT_EQ(shown.page, DirectoryPage::Settings);
    // 250 is the edit and not a saved value, so this fails if the form is loaded anew after the
    // refusal.
    EXPECT_EQ(shown.settings.settings.home_price_percent, 250u);
    EXPECT_EQ(shown.focus, marrowick::make_action(action::kSaveSettings));
    EXPECT_EQ(shown.message, "Details changed or unavailable. Please review again.");
}

// A confirmed purchase through the real buy command: the save folder with its owned file and
// ledger, and the played character with checking.
class DirectoryPurchase : public Directory {
protected:
    DirectoryPurchase() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        // The first protagonist's inventory is the payer that the funds below name. The second
        // gets another one, so the two cannot be confused.
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer},
                                          {sim::kSecondProtagonist, 0x2200}};
        // An empty account is enough, because the home bought here is free.
        world.inventories.open_accounts(kPayer, 0);
        world.inventories.open_accounts(0x2200, 0);
    }
    ~DirectoryPurchase() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void SetUp() override {
        // Settings and ledger are opened before the common part, so both are in place when the
        // first tick of a test runs.
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::open_purchase_ledger(game.save_folder));
        marrowick::set_ledger_path(game.save_folder);
        Directory::SetUp();
        // Has to follow the common SetUp, which would otherwise replace these funds with a balance
        // of 900.
        state.records.funds = marrowick::DirectoryFunds{kPayer, 0, 0};
    }
    static constexpr uint64_t kPayer = 0x1100;
};

TEST_F(DirectoryPurchase, AConfirmedClaimOfAFreeHomeEndsWithItsKeysReady) {
    state.input = [](DirectoryView& view, const DirectoryInput& input) {
        if (input.kind == InputKind::Click) {
            view.page = DirectoryPage::PurchaseReview;
            // Row 1 is Cottage, the listing with a price of 0.
            view.detail_row = 1;
            return DirectoryCommand{};
        }
        return DirectoryCommand{CommandKind::Buy, 0, 1};
    };
    open();
    queue({{input_of(InputKind::Click, marrowick::make_action(action::kMainButton)), false}});
    later(200);
    catch_up();
    queue({{input_of(InputKind::Activate), false}});
    // One step that satisfies both waits: 135 ms since the last input and 350 ms of review.
    later(400);
    EXPECT_THAT(directory_lines(), Contains(HasSubstr("directory: Cottage")));
    // The claim's writes (its row, then its "added" line) are each answered by the writer and
    // taken by the purchase's poll of the tick after, which runs before the directory's: the keys
    // are ready at the tick that ends the purchase.
    const int refreshes = state.refreshes;
    // The limit of ten rounds turns a purchase that never ends into a failed check below and not
    // into an endless loop.
    for (int tick = 0; tick < 10 && marrowick::is_purchase_under_way(); ++tick) {
        EXPECT_EQ(state.refreshes, refreshes) << "not while the purchase is under way";
        // Waiting for the writer before the tick means its answer is there for this round's poll,
        // so the number of rounds does not depend on the speed of the machine.
        marrowick::wait_for_writer();
        clock.advance(std::chrono::milliseconds(16));
        run([] {
            // The purchase is polled first, so the directory sees its end in the same tick and
            // refreshes once, at that tick.
            marrowick::poll_purchase();
            marrowick::directory_tick();
        });
    }
    ASSERT_FALSE(marrowick::is_purchase_under_way());
    EXPECT_EQ(state.refreshes, refreshes + 1) << "the purchase was complete at this tick";
    EXPECT_EQ(window_view().message, "Your keys are ready. Resume to see your receipt.");
    later(16);
    EXPECT_EQ(state.refreshes, refreshes + 1) << "once";
    EXPECT_EQ(state.homes_seen, std::vector<std::string>(state.refreshes, "Rise's own title"))
        << "every refresh, at the opening and after the purchase, lists with the start's homes";
}

// ---- 5. Quick warp and the resume check ------------------------------------------------------

TEST_F(Directory, AQuickWarpRequestIsOfferedUntilItStartsOrIsRefused) {
    leave_quick_warp_request();
    // Opened from the menu's own row, so closing also sends the control that leaves the pause
    // menu.
    open(true);
    queue({{input_of(InputKind::Activate), false}});
    later(200);
    EXPECT_TRUE(is_stopped());
    EXPECT_EQ(world.gates.frontend_controls, std::vector<uint32_t>{sim::kLeavePauseMenu});
    EXPECT_THAT(directory_lines(), Contains("directory: resume from pause"));

    // Two offers are answered with NotYet and the third is refused, which makes the three entries
    // counted at the end.
    later(16);
    later(16);
    EXPECT_THAT(state.warp_ready, ElementsAre(true, true)) << "offered on each tick while not yet";
    state.warp_start = marrowick::fail("Play interrupted.");
    later(16);
    EXPECT_THAT(directory_lines(), Contains("quick warp: cancelled (Play interrupted.)"));
    EXPECT_THAT(testing_support::queued_notice_lines(),
                Contains("Home 1a2b0001: Rise / Play interrupted."));
    // Time for an idle check as well: even that does not bring the refused request back.
    later(200);
    EXPECT_EQ(state.warp_ready.size(), 3u) << "a refused request is gone";
}

// The controller turns busy under its mutex (here with the request that a command left, long
// before the idle check would be due again), and from the next tick on every tick works it.
TEST_F(Directory, ARequestLeftByACommandIsOfferedOnTheVeryNextTicks) {
    leave_quick_warp_request();
    // As `open`, with an idle check 1 ms before the opening, so that the next one would be
    // due only 179 ms after it.
    start(true);
    tick();
    world.gates.pause_menu = true;
    marrowick::select_directory();
    tick();
    later(99);
    later(1);
    ASSERT_NE(state.window, nullptr);
    catch_up();
    queue({{input_of(InputKind::Activate), false}});
    // The opening counts as an input, so 135 ms is the earliest moment for the Activate. Counted
    // from the pause, the opening is at 100 ms and the command at 235 ms.
    later(135);
    ASSERT_TRUE(is_stopped());
    // The choice has been cleared, so a pending choice cannot be what makes the next ticks work.
    ASSERT_FALSE(marrowick::is_directory_selected_recently());
    // These ticks fall at 236 and 237 ms, while the idle check is due at 279 ms. Both offers
    // therefore come from the request that the command left.
    later(1);
    later(1);
    EXPECT_THAT(state.warp_ready, ElementsAre(true, true));
}

TEST_F(Directory, StillPausedHalfASecondAfterLeavingTheMenuSendsOneFrontendBack) {
    open(true);
    queue({{input_of(InputKind::Close), false}});
    later(16);
    ASSERT_TRUE(is_stopped());
    // The game took the control but its pause menu stays.
    world.gates.pause_menu = true;
    // 400 ms after the close is short of the half second, so the list still holds only the first
    // control. The next 100 ms complete it and add the frontend Back.
    later(400);
    EXPECT_EQ(world.gates.frontend_controls, std::vector<uint32_t>{sim::kLeavePauseMenu});
    later(100);
    EXPECT_EQ(world.gates.frontend_controls,
              (std::vector<uint32_t>{sim::kLeavePauseMenu, sim::kFrontendBack}));
    EXPECT_EQ(directory_lines().back(),
              "directory: still paused after Escape, frontend Back Ok(true)");
    later(100);
    EXPECT_EQ(world.gates.frontend_controls.size(), 2u) << "once";
}

}  // namespace
