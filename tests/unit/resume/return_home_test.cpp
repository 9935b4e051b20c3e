// The return home after a load inside real ticks against the game double and the launcher's
// double: the boot ticket's rules, the stop marker kept from the samples of a player standing
// steady in an owned home, and the return that waits for a steady, unchanged player before it
// lands them on the saved floor, or is cancelled with its reason. The return state is made once
// per process, so each ticket and each return is a test of its own.
//
// Sections:
//   1. The launcher, the home and the steps
//   2. The boot ticket
//   3. The stop marker
//   4. The return
//   5. The waits for a steady player
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "host/launcher.hpp"
#include "landing/landing.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "lib/writer.hpp"
#include "resume/return_home.hpp"
#include "return_session/return_session.hpp"
#include "support/unit/owned_home_world.hpp"

namespace {

using marrowick::ReturnPhase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- 1. The launcher, the home and the steps -------------------------------------------------

// The return's step and the landing's, as the tick runs them.
void return_and_land() {
    marrowick::return_home_tick();
    marrowick::landing_tick();
}

class ReturnHome : public testing_support::OwnedHomeWorld {
protected:
    // The saved spot in Rise: on its floor, inside its interior.
    static constexpr sim::Vector3 kSaved{102, 52, 11};

    ReturnHome() { launcher.start_run(marrowick::pick_data_dir_variable(), game.save_folder); }
    void SetUp() override {
        OwnedHomeWorld::SetUp();
        marrowick::init_return_session(game.mod_folder, game.image->address());
        ASSERT_NE(marrowick::return_session(), nullptr);
    }
    void TearDown() override {
        marrowick::publish_fixture_activity(false);
        OwnedHomeWorld::TearDown();
    }

    // The launcher's ticket, left before the game starts and read by start-up.
    void leave_ticket(const std::string& sample) const {
        launcher.leave_ticket(game.mod_folder, game.save_folder, sample);
        marrowick::read_boot_ticket_at_start();
    }
    std::string saved_sample() const { return sim::sample_line(kCharacter, kHome, kSaved); }
    // The first tick, while the loading game still holds the player; then the game lets go.
    void load_the_save() {
        world.gates.player_blocked = true;
        tick(return_and_land);
        world.gates.player_blocked = false;
    }
    // Ticks every 0.1 s for that many seconds; the writer makes the marker's write between
    // them, as between the game's frames.
    void play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            tick_after(0.1, return_and_land);
            marrowick::wait_for_writer();
        }
    }
    std::string marker_path() const { return game.mod_folder + "/return-home.stop"; }
    // The marker once the writer has made the writes handed to it.
    std::string marker() const {
        marrowick::wait_for_writer();
        return launcher.read_stop_marker(game.mod_folder).value_or("none");
    }
    std::string marker_line(const std::string& sample) const {
        return launcher.session() + " " + sample + "\n";
    }
    static ino_t inode_of(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    sim::Launcher launcher;
};

// ---- 2. The boot ticket ----------------------------------------------------------------------

struct TicketCase {
    const char* name;
    // "{session}" and "{save}" stand for the launcher's session and the save folder.
    std::string ticket;
    bool player_held;
    std::optional<ReturnPhase> phase;
    const char* line;
};

void PrintTo(const TicketCase& ticket, std::ostream* out) {
    *out << ticket.name;
}

class ReturnTicket : public ReturnHome, public ::testing::WithParamInterface<TicketCase> {};

constexpr const char* kMatchedWithSample = "return: matched copy, pending true";
constexpr const char* kNoMatch = "return: disabled: no matching initial load ticket";

TEST_P(ReturnTicket, TheTicketCountsOnlyWhenEveryRuleHolds) {
    std::string ticket = GetParam().ticket;
    const auto replace = [&ticket](const std::string& from, const std::string& to) {
        for (size_t at = ticket.find(from); at != std::string::npos; at = ticket.find(from))
            ticket.replace(at, from.size(), to);
    };
    replace("{session}", launcher.session());
    replace("{save}", game.save_folder);
    if (GetParam().ticket != "none") {
        std::ofstream(game.mod_folder + "/return-home.boot", std::ios::binary) << ticket;
    }
    marrowick::read_boot_ticket_at_start();
    world.gates.player_blocked = GetParam().player_held;
    tick(marrowick::return_home_tick);
    EXPECT_EQ(marrowick::read_return_phase(), GetParam().phase);
    EXPECT_THAT(lines("return: "), ElementsAre(GetParam().line));
    EXPECT_EQ(marrowick::is_return_home_under_way(), GetParam().phase == ReturnPhase::Returning);
    // The ticket is the launcher's: the return never changes it.
    if (GetParam().ticket != "none") {
        EXPECT_EQ(testing_support::read_text(game.mod_folder + "/return-home.boot"), ticket);
    }
}

const std::string kSample = "c0ffee01 1a2b0001 102.0000 52.0000 11.0000";

INSTANTIATE_TEST_SUITE_P(
    Tickets, ReturnTicket,
    ::testing::Values(
        TicketCase{"a sample", "{session}\n{save}\n" + kSample + "\n", true, ReturnPhase::Returning,
                   kMatchedWithSample},
        TicketCase{"no sample", "{session}\n{save}\n-\n", true, ReturnPhase::Idle,
                   "return: matched copy, pending false"},
        TicketCase{"the save folder with a trailing separator", "{session}\n{save}/\n-\n", true,
                   ReturnPhase::Idle, "return: matched copy, pending false"},
        TicketCase{"no last line feed", "{session}\n{save}\n-", true, ReturnPhase::Off, kNoMatch},
        TicketCase{"a fourth line", "{session}\n{save}\n-\n\n", true, ReturnPhase::Off, kNoMatch},
        TicketCase{"two lines", "{session}\n{save}\n", true, ReturnPhase::Off, kNoMatch},
        TicketCase{"another session", "0123456789abcdef0123456789abcdee\n{save}\n-\n", true,
                   ReturnPhase::Off, kNoMatch},
        TicketCase{"the session in other letters", "0123456789ABCDEFABCDEF0123456789\n{save}\n-\n",
                   true, ReturnPhase::Off, kNoMatch},
        TicketCase{"another save folder", "{session}\n{save}/other\n-\n", true, ReturnPhase::Off,
                   kNoMatch},
        TicketCase{"a sixth field", "{session}\n{save}\n" + kSample + " 1\n", true,
                   ReturnPhase::Off, kNoMatch},
        TicketCase{"a sample without a home",
                   "{session}\n{save}\nc0ffee01 00000000 102.0000 52.0000 11.0000\n", true,
                   ReturnPhase::Off, kNoMatch},
        TicketCase{"a player the game no longer holds", "{session}\n{save}\n" + kSample + "\n",
                   false, ReturnPhase::Off, kNoMatch},
        TicketCase{"no ticket", "none", true, ReturnPhase::Off, kNoMatch},
        // The ticket's cap is 8 KiB, refused by its size before it is split: room for a long
        // save folder, none for a file of megabytes.
        TicketCase{"a save folder of 4000 separators, within 8 KiB",
                   "{session}\n{save}" + std::string(4000, '/') + "\n-\n", true, ReturnPhase::Idle,
                   "return: matched copy, pending false"},
        TicketCase{"a ticket larger than 8 KiB",
                   "{session}\n{save}" + std::string(8200, '/') + "\n-\n", true, ReturnPhase::Off,
                   kNoMatch}));

// Start-up reads the ticket; the first tick only checks its text and reads no file, so a ticket
// gone by then still counts and one left only after start-up does not.
TEST_F(ReturnHome, TheTicketIsReadAtStartUpAndTheTickReadsNoFile) {
    leave_ticket("-");
    std::filesystem::remove(game.mod_folder + "/return-home.boot");
    world.gates.player_blocked = true;
    tick(marrowick::return_home_tick);
    EXPECT_EQ(marrowick::read_return_phase(), ReturnPhase::Idle);
    EXPECT_THAT(lines("return: "), ElementsAre("return: matched copy, pending false"));
}

TEST_F(ReturnHome, ATicketLeftAfterStartUpIsNotRead) {
    marrowick::read_boot_ticket_at_start();
    launcher.leave_ticket(game.mod_folder, game.save_folder, "-");
    world.gates.player_blocked = true;
    tick(marrowick::return_home_tick);
    EXPECT_EQ(marrowick::read_return_phase(), ReturnPhase::Off);
    EXPECT_THAT(lines("return: "), ElementsAre(kNoMatch));
}

TEST_F(ReturnHome, ARelativeSaveFolderInTheVariableMatchesNoTicket) {
    const std::string relative =
        std::filesystem::relative(game.save_folder, std::filesystem::current_path()).string();
    ::setenv(marrowick::pick_data_dir_variable().c_str(), relative.c_str(), 1);
    launcher.leave_ticket(game.mod_folder, relative, "-");
    marrowick::read_boot_ticket_at_start();
    world.gates.player_blocked = true;
    tick(marrowick::return_home_tick);
    EXPECT_EQ(marrowick::read_return_phase(), ReturnPhase::Off);
    EXPECT_THAT(lines("return: "), ElementsAre(kNoMatch));
}

// ---- 3. The stop marker ----------------------------------------------------------------------

// Standing still on one spot gives one line and the marker; walking away gives "-" once.
TEST_F(ReturnHome, APlayerStandingSteadyInTheHomeIsTheStopMarker) {
    leave_ticket("-");
    load_the_save();
    player().position = kSaved;
    play(3);
    const std::string sample = saved_sample();
    EXPECT_THAT(lines("return: "),
                ElementsAre("return: matched copy, pending false", "return: stop " + sample));
    EXPECT_EQ(marker(), marker_line(sample));
    EXPECT_EQ(sample, "c0ffee01 1a2b0001 102.0000 52.0000 11.0000");

    // Shifting by less than 0.1 m keeps the first spot of the steady run.
    player().position.x += 0.05f;
    play(2);
    EXPECT_EQ(marker(), marker_line(sample));
    EXPECT_EQ(lines("return: ").size(), 2u);

    // Out of the lot: the sample is gone, once.
    player().position = kStart;
    play(3);
    EXPECT_THAT(lines("return: "), ElementsAre("return: matched copy, pending false",
                                               "return: stop " + sample, "return: stop -"));
    EXPECT_EQ(marker(), marker_line("-"));
}

TEST_F(ReturnHome, NoSampleIsTakenWhilePausedOrWhileAnotherActivityHoldsThePlayer) {
    leave_ticket("-");
    load_the_save();
    player().position = kSaved;
    play(2);
    ASSERT_EQ(marker(), marker_line(saved_sample()));

    world.gates.pause_menu = true;
    play(1);
    EXPECT_EQ(marker(), marker_line("-")) << "paused";
    world.gates.pause_menu = false;
    play(2);
    EXPECT_EQ(marker(), marker_line(saved_sample()));

    marrowick::publish_fixture_activity(true);
    tick(return_and_land);
    EXPECT_EQ(marker(), marker_line("-")) << "at once, before the step is due";
    marrowick::publish_fixture_activity(false);

    // While play is interrupted, only the steady spot itself still counts.
    play(2);
    ASSERT_EQ(marker(), marker_line(saved_sample()));
    world.gates.play_going_on = false;
    play(2);
    EXPECT_EQ(marker(), marker_line(saved_sample()));
    player().position.x += 1;
    play(2);
    EXPECT_EQ(marker(), marker_line("-"));
}

// The marker is replaced whole through a temporary file, so a launcher reading it never finds
// it empty or torn; and a line it already holds is not written again (a mark left in the file
// in place stays).
TEST_F(ReturnHome, TheMarkerIsReplacedWholeAndOnlyWhenItsLineChanges) {
    leave_ticket("-");
    load_the_save();
    player().position = kSaved;
    play(2);
    ASSERT_EQ(marker(), marker_line(saved_sample()));
    const ino_t first = inode_of(marker_path());
    {
        std::fstream same_file(marker_path(), std::ios::in | std::ios::out | std::ios::binary);
        same_file << "#";
    }
    play(3);
    EXPECT_EQ(marker().front(), '#') << "the unchanged line was written again";
    EXPECT_EQ(inode_of(marker_path()), first);

    player().position = kStart;
    play(1);
    EXPECT_EQ(marker(), marker_line("-"));
    EXPECT_NE(inode_of(marker_path()), first) << "replaced, not written over in place";
    EXPECT_THAT(testing_support::folder_entries(game.mod_folder),
                ::testing::Not(::testing::Contains(::testing::HasSubstr(".tmp"))));
}

// The marker's writes are the writer thread's: while the writer is busy the tick writes nothing,
// and a line wanted while another is with the writer follows it, so the last line wanted is the
// marker's.
TEST_F(ReturnHome, TheWriterWritesTheMarkerAndTheLastLineWantedIsTheLast) {
    leave_ticket("-");
    load_the_save();
    player().position = kSaved;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    (void)marrowick::hand_to_writer([released] {
        released.wait();
        return marrowick::Status{};
    });
    for (int i = 0; i < 30; ++i)
        tick_after(0.1, return_and_land);
    player().position = kStart;
    for (int i = 0; i < 10; ++i)
        tick_after(0.1, return_and_land);
    EXPECT_FALSE(std::filesystem::exists(marker_path())) << "written on the script thread";
    EXPECT_THAT(lines("return: "), ElementsAre("return: matched copy, pending false",
                                               "return: stop " + saved_sample(), "return: stop -"));

    release.set_value();
    play(1);
    EXPECT_EQ(marker(), marker_line("-"));
}

TEST_F(ReturnHome, AMarkerThatCannotBeWrittenSwitchesTheReturnOff) {
    std::filesystem::create_directories(marker_path());
    leave_ticket("-");
    load_the_save();
    player().position = kSaved;
    play(3);
    EXPECT_EQ(marrowick::read_return_phase(), ReturnPhase::Off);
    const std::vector<std::string> all = lines("return: ");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], "return: stop " + saved_sample());
    EXPECT_THAT(all[2], ::testing::StartsWith("return: write failed: "));
    player().position = kStart;
    play(2);
    EXPECT_EQ(lines("return: ").size(), 3u) << "nothing more this run";
}

// ---- 4. The return ---------------------------------------------------------------------------

TEST_F(ReturnHome, TheReturnLandsTheSteadyPlayerOnTheSavedFloor) {
    leave_ticket(saved_sample());
    load_the_save();
    ASSERT_TRUE(marrowick::is_return_home_under_way());
    play(5.9);
    EXPECT_TRUE(marrowick::is_return_home_under_way()) << "not yet steady for 3 + 3 s";
    EXPECT_FALSE(marrowick::is_landing_under_way());
    play(0.2);
    EXPECT_FALSE(marrowick::is_return_home_under_way());
    ASSERT_TRUE(marrowick::is_landing_under_way());
    EXPECT_TRUE(player().frozen);
    play(6);
    EXPECT_FALSE(marrowick::is_landing_under_way());
    EXPECT_FALSE(player().frozen);
    EXPECT_EQ(player().position, kSaved);
    EXPECT_THAT(
        lines("return: "),
        ElementsAre(
            kMatchedWithSample,
            "return: playable at [0.00, 0.00, 1.00], waiting for stable footing",
            ::testing::AllOf(::testing::StartsWith("return: land at 102.0 52.0 on the saved floor "
                                                   "below 11.0 in 0x4d200, "),
                             ::testing::EndsWith(" m from the player at 0.0 0.0 1.0: held there at "
                                                 "11.0, frozen, until it is met")),
            "return: stop " + saved_sample()));
    EXPECT_THAT(lines("land: "),
                ElementsAre(::testing::StartsWith("land: put on the ground met at 102.0 52.0 11.0"),
                            ::testing::StartsWith("land: landed: the player stands at 102.0 52.0 "
                                                  "11.0, interior 0x4d200")));
}

TEST_F(ReturnHome, AReturnNotLandedIn180SecondsTimesOut) {
    leave_ticket(saved_sample());
    load_the_save();
    world.gates.cutscene = true;
    tick_after(179.9, return_and_land);
    tick_after(0.1, return_and_land);
    EXPECT_TRUE(marrowick::is_return_home_under_way()) << "180 s";
    tick_after(0.1, return_and_land);
    EXPECT_FALSE(marrowick::is_return_home_under_way());
    EXPECT_EQ(lines("return: ").back(), "return: cancelled: timed out");
}

TEST_F(ReturnHome, APlayerAlreadyHomeIsNotMoved) {
    player().position = {102.3f, 52.1f, 11.1f};
    leave_ticket(saved_sample());
    load_the_save();
    play(7);
    EXPECT_EQ(lines("return: ")[2], "return: cancelled: already home");
    EXPECT_FALSE(marrowick::is_landing_under_way());
    EXPECT_EQ(player().placements, 0u);
    EXPECT_TRUE(player().settings.empty()) << "never frozen";
}

TEST_F(ReturnHome, AnyInputCancelsTheReturnAtOnceEvenBeforeTheGameIsPlayable) {
    leave_ticket(saved_sample());
    load_the_save();
    world.gates.loading = true;
    play(1);
    game.host.set_key_down(0x20, true);
    tick(return_and_land);
    EXPECT_FALSE(marrowick::is_return_home_under_way());
    EXPECT_EQ(marrowick::read_return_phase(), ReturnPhase::Idle);
    EXPECT_THAT(lines("return: "),
                ElementsAre(kMatchedWithSample, "return: cancelled by input or another action"));
}

class ReturnCancelled;

struct CancelCase {
    const char* name;
    // What changes once the player has become playable.
    void (*change)(ReturnCancelled& test);
    const char* reason;
};

void PrintTo(const CancelCase& cancel, std::ostream* out) {
    *out << cancel.name;
}

class ReturnCancelled : public ReturnHome, public ::testing::WithParamInterface<CancelCase> {
public:
    void step_aside() { player().position.x += 0.4f; }
    void show_a_cutscene() { world.gates.cutscene = true; }
    void switch_character() { world.inventories.inventory_of = {{sim::kFirstProtagonist, 0xbeef}}; }
    void sell_the_home() const {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n";
    }
    void start_a_mission() { game.game->sites.set_mission_active(true); }
};

TEST_P(ReturnCancelled, ACancelledReturnSaysWhyAndMovesNothing) {
    leave_ticket(saved_sample());
    load_the_save();
    play(1);
    ASSERT_EQ(lines("return: ").size(), 2u) << "playable";
    GetParam().change(*this);
    play(8);
    EXPECT_FALSE(marrowick::is_return_home_under_way());
    EXPECT_FALSE(marrowick::is_landing_under_way());
    EXPECT_EQ(lines("return: ")[2], std::string("return: cancelled: ") + GetParam().reason);
    EXPECT_TRUE(player().settings.empty()) << "never frozen";
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, ReturnCancelled,
    ::testing::Values(
        CancelCase{"a step aside", [](ReturnCancelled& test) { test.step_aside(); },
                   "player moved during the return wait"},
        CancelCase{"a cutscene", [](ReturnCancelled& test) { test.show_a_cutscene(); },
                   "interrupted after becoming playable"},
        CancelCase{"another character", [](ReturnCancelled& test) { test.switch_character(); },
                   "different character"},
        CancelCase{"the home sold", [](ReturnCancelled& test) { test.sell_the_home(); },
                   "the saved position is outside every owned listing"},
        CancelCase{"a mission", [](ReturnCancelled& test) { test.start_a_mission(); },
                   "mission active or unknown"}));

// ---- 5. The waits for a steady player ----------------------------------------------------------

TEST(ReturnWait, TheCharacterMustStayAndShowOneModelWhileReadyForMoreThanTwoWholeSeconds) {
    using std::chrono::milliseconds;
    marrowick::CharacterWait wait;
    const marrowick::Instant start{};
    const auto at = [&](int ms) { return start + milliseconds(ms); };
    const auto ask = [&](int ms, bool known, uint64_t character, uint32_t model, bool ready) {
        auto answer =
            marrowick::check_character_ready(wait, at(ms), known, character, model, ready);
        return answer ? (*answer ? "yes" : "no") : answer.error();
    };
    EXPECT_EQ(ask(0, true, 7, 0x51, true), "no");
    EXPECT_EQ(ask(2900, true, 7, 0x51, true), "no") << "the model seen 2.9 s";
    EXPECT_EQ(ask(3000, true, 7, 0x51, true), "no") << "ready from now on";
    EXPECT_EQ(ask(5900, true, 7, 0x51, true), "no");
    EXPECT_EQ(ask(6000, true, 7, 0x51, true), "yes");

    EXPECT_EQ(ask(6100, true, 7, 0x51, false), "no") << "not ready: the time is forgotten";
    EXPECT_EQ(ask(6200, true, 7, 0x51, true), "no");
    EXPECT_EQ(ask(9200, true, 7, 0x51, true), "yes");

    EXPECT_EQ(ask(9300, true, 7, 0x52, true), "no") << "another model starts over";
    EXPECT_EQ(ask(15300, true, 7, 0x52, true), "no");
    EXPECT_EQ(ask(18300, true, 7, 0x52, true), "yes");
    EXPECT_EQ(ask(18400, true, 7, 0, true), "no") << "no model";

    EXPECT_EQ(ask(18500, true, 8, 0x52, true), "the active character changed");
    EXPECT_EQ(ask(18600, false, 0, 0x52, true), "lost the active character");
}

TEST(ReturnWait, ThePlayerMustStayWithin30CentimetresOfWhereItFirstStood) {
    std::optional<marrowick::Vector3> recorded;
    const auto ask = [&](marrowick::Vector3 at) {
        marrowick::Status still = marrowick::check_return_wait_position(recorded, at);
        return still ? std::string("ok") : still.error();
    };
    EXPECT_EQ(ask({0, 0, 0}), "no live starting position");
    EXPECT_EQ(ask({1, NAN, 2}), "no live starting position");
    EXPECT_FALSE(recorded);
    EXPECT_EQ(ask({10, 20, 5}), "ok");
    EXPECT_EQ(ask({10.2f, 20.2f, 5.25f}), "ok");
    EXPECT_EQ(ask({10.25f, 20.25f, 5}), "player moved during the return wait");
    EXPECT_EQ(ask({10, 20, 5.4f}), "player moved during the return wait");
    EXPECT_EQ(*recorded, (marrowick::Vector3{10, 20, 5}));
}

}  // namespace
