// The doors tick in the game double's world: the gates pass opening and shutting the owner's
// gates, garage doors and hinged doors by their reaches and the home's distances, the
// owner-doors pass locking and unlocking by the home's settings, failures logged once, a sold
// home's doors given back, and the gym home's sliding doors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "doors/doors_table.hpp"
#include "doors/owner/owner_doors.hpp"
#include "layouts/home_registry.hpp"
#include "lib/folders.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::Access;
using marrowick::HomeLayout;
using marrowick::Property;
using marrowick::PropertySource;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = sim::DoorRequest::Kind;

// Place keys, matched with the fifth field of the property rows below. The constructor makes kHome
// and kGymHome owned; the other two become owned where a test passes them to own().
constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint32_t kOtherHome = 0x1a2b0002;
constexpr uint32_t kGymHome = 0xd320f240;
constexpr uint32_t kBurntHome = 0xffb7abc1;
// A door id says nothing of the door's kind, which each test picks in add_door. kHinged, for
// instance, stands in for a broken door in one test and for another home's door in the next.
constexpr uint64_t kGate = 0x6a7e0001;
constexpr uint64_t kGarage = 0x6a7e0002;
constexpr uint64_t kHinged = 0x6a7e0003;
constexpr uint64_t kFrontDoor = 0x6a7e0004;
// No test writes a row for these two sliders. The gym test loads an empty table and leans on the
// built-in records, so both ids must agree with those.
constexpr uint64_t kSliderA = 0xfd3dc3e68ae56d3f;
constexpr uint64_t kSliderB = 0xfe93a716cf5c1a28;
constexpr uint64_t kBurntDoor = 0xa6609124a31e7ae0;

// A test loads door rows, adds matching doors to the game double, then drives passes with pass_at.
// What the passes did is read back from two places: the requests held by world.doors and the
// host's log texts.
class DoorsWorld : public testing_support::WorldTest {
protected:
    DoorsWorld() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        own({kHome, kGymHome});
        // The last three fields are the entrance's x, y and z, from which distances to a home are
        // counted. The four entrances lie far more than 80 m from one another, so a player at one
        // home is not near the next by its entrance.
        marrowick::install_property_table({
            {"Larkspur", 5, PropertySource::Home, 0, kHome, 0, 0, 0, 0},
            {"Dunmore", 5, PropertySource::Home, 0, kOtherHome, 0, 500, 0, 0},
            {"Gym home", 5, PropertySource::Home, 0, kGymHome, 0, 587, 390, 8},
            {"Key Lento", 5, PropertySource::Home, 0, kBurntHome, 0, -300, 0, 0},
        });
        world.doors.attach(game.game->doors);
        game.game->doors.reset(2);
    }
    // The variable belongs to the process, not to the fixture, so left set it would send later
    // tests to this test's temporary folder.
    ~DoorsWorld() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    // Writes the whole owned file anew, so a key left out is no longer owned; tests end an
    // ownership that way. Key 0x1a2b0001 becomes the row 1767225600, 1a2b0001, 5, Home, parted by
    // tabs. The file goes to save even when the variable names another folder.
    void own(std::vector<uint32_t> keys) {
        std::string text = "# marrowick owned 1: time, key, price, name\n";
        for (uint32_t key : keys)
            text += fmt::format("1767225600\t{:08x}\t5\tHome\n", key);
        save.write("marrowick-owned.tsv", text);
        clock.advance(std::chrono::seconds(2));  // the owned keys are read afresh
    }
    // doors.tsv's rows after its header.
    void load(const std::string& rows) {
        // A row holds the place key, door id, name, x, y and z, then optionally the open reach,
        // the shut reach and the ratio to open to. A row may stop after the door id, which leaves
        // the door without a place of its own. The loaded table replaces what the test before had.
        tables.write("doors.tsv", "# marrowick doors 1\n" + rows);
        auto loaded = marrowick::load_doors(tables.path(), game.image->address());
        // ASSERT_TRUE returns from load alone, not from the test that called it.
        ASSERT_TRUE(loaded) << loaded.error();
    }
    // The registry is replaced by this one layout, so access set earlier for another home is gone
    // after the call.
    void set_access(uint32_t key, Access access) {
        HomeLayout layout;
        layout.key = key;
        layout.access = access;
        marrowick::replace_home_registry({layout});
    }
    // The player at (x, 0, 0), then a gates pass (and an owner-doors pass when one is due).
    void pass_at(float x) {
        // Most rows place their door at the origin, which makes x the distance in metres. Setting
        // y and z to 0 as well means homes off that line need the player placed by hand.
        world.entities.player().position = {x, 0, 0};
        clock.advance(std::chrono::milliseconds(500));
        run(marrowick::doors_tick);
        // Frames go by after the tick so that the doors' states can be read as soon as pass_at
        // returns.
        for (int i = 0; i < 3; ++i)
            world.doors.next_frame();
    }
    // Gives the gates pass's lines logged since the last call and moves the mark on, so calling it
    // and dropping the result discards what came before. Lines holding "locked" are left to
    // owner_lines.
    std::vector<std::string> door_lines() {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("doors: ") && line.find("unlocked") == std::string::npos &&
                line.find("locked") == std::string::npos) {
                // The prefix "doors: " is seven characters long and is cut off, so expected texts
                // begin with the door or key.
                lines.push_back(line.substr(7));
            }
        }
        auto fresh =
            std::vector<std::string>(lines.begin() + static_cast<long>(seen_), lines.end());
        seen_ = lines.size();
        return fresh;
    }
    // The text searched for is also part of "unlocked for its owner", so both kinds of line are
    // gathered. Unlike door_lines it keeps the prefix and returns everything since the test began.
    std::vector<std::string> owner_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.find("locked for its owner") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    // The requests since the last call, as "{door} ratio {r}" or "{door} lock {taken} {locked}
    // {given back}".
    std::vector<std::string> requests() {
        // Empties the recorded requests, so a later call to this or to ratios() sees just the
        // newer ones. Ids and lock bits are printed in hex; a ratio of 1.0 prints as 1.
        std::vector<std::string> made;
        for (const sim::DoorRequest& request : world.doors.requests) {
            made.push_back(request.kind == Kind::Ratio
                               ? fmt::format("{:x} ratio {}", request.door, request.ratio)
                               : fmt::format("{:x} lock {:x} {:x} {:x}", request.door,
                                             request.taken, request.locked, request.given_back));
        }
        world.doors.requests.clear();
        return made;
    }
    // Leaves the requests in place, so the result is the full history since the test began or the
    // list was last cleared. Lock requests are skipped.
    std::vector<std::pair<uint64_t, float>> ratios() const {
        std::vector<std::pair<uint64_t, float>> taken;
        for (const sim::DoorRequest& request : world.doors.requests) {
            if (request.kind == Kind::Ratio) taken.emplace_back(request.door, request.ratio);
        }
        return taken;
    }

    testing_support::FakeClock clock;
    // The data folder variable points here, and own() writes here; the door rows live in the
    // separate tables folder, handed to load_doors by path.
    testing_support::TempDir save;
    testing_support::TempDir tables;
    // How many lines door_lines has already handed out.
    size_t seen_ = 0;
};

// The gap between the two reaches keeps a gate from flapping: between 12 and 16 m it stays as it
// was. Both limits count as reached, so exactly 12 opens and exactly 16 shuts.
TEST_F(DoorsWorld, AGateWithoutAReachOpensWithinTwelveMetresAndShutsBeyondSixteen) {
    load(fmt::format("{:08x}\t{:x}\tthe front gate\t0\t0\t0\n", kHome, kGate));
    game.game->doors.add_door(kGate, sim::kGate);
    struct Step {
        float x;
        std::vector<std::string> lines;
    };
    const std::string opened =
        fmt::format("gate {:x} of {:08x} opened for its owner, ", kGate, kHome);
    const std::string shut = fmt::format("gate {:x} of {:08x} shut for its owner, ", kGate, kHome);
    // The distances 13 and 15.9 appear while the gate is shut and log nothing, though 15.9 is also
    // passed with the gate held open. The float nearest 11.95 lies just below it, hence "11.9" at
    // one decimal.
    const Step steps[] = {
        {20, {}},
        {12.1f, {}},
        {12, {opened + "12.0 m off"}},
        {5, {}},
        {15.9f, {}},
        {16, {shut + "16.0 m off"}},
        {13, {}},
        {15.9f, {}},
        {11.95f, {opened + "11.9 m off"}},
        {30, {shut + "30.0 m off"}},
    };
    for (const Step& step : steps) {
        pass_at(step.x);
        EXPECT_EQ(door_lines(), step.lines) << "at " << step.x;
    }
    // Ten passes make four requests, one for each change: a gate already as wanted is not asked
    // again.
    EXPECT_THAT(ratios(), ElementsAre(std::pair{kGate, 1.0f}, std::pair{kGate, 0.0f},
                                      std::pair{kGate, 1.0f}, std::pair{kGate, 0.0f}));
}

TEST_F(DoorsWorld, BetweenItsReachesAGateWhoseKindIsKnownIsNotLookedAt) {
    load(fmt::format("{:08x}\t{:x}\tthe front gate\t0\t0\t0\n", kHome, kGate));
    // add_door returns the address of the door's object, from which the kind byte's address is
    // counted.
    const uint64_t gate = game.game->doors.add_door(kGate, sim::kGate);
    // Runs one pass with recording on and tells whether a memory read in it covered the kind byte.
    auto reads_its_kind = [&](float x) {
        game.host.record_memory_reads(true);
        pass_at(x);
        bool read = false;
        // A read counts when the byte falls anywhere in its span, from its address up to but not
        // including address plus length, so a wider read of the record is caught as well as a
        // single byte.
        for (const sim::HostDouble::MemoryRead& r : game.host.memory_reads()) {
            read = read || (r.address <= gate + sim::kDoorKindAt &&
                            gate + sim::kDoorKindAt < r.address + r.length);
        }
        game.host.record_memory_reads(false);
        return read;
    };
    EXPECT_TRUE(reads_its_kind(12)) << "opened: its kind is known from now on";
    EXPECT_FALSE(reads_its_kind(13)) << "held open, inside its shut reach";
    EXPECT_FALSE(reads_its_kind(15.9f));
    // At the shut reach there is work to do, so the record is looked at again even though the kind
    // was learnt at the opening.
    EXPECT_TRUE(reads_its_kind(16)) << "shut";
    EXPECT_FALSE(reads_its_kind(15.9f)) << "shut, beyond its open reach";
    EXPECT_FALSE(reads_its_kind(12.1f));
    EXPECT_THAT(ratios(), ElementsAre(std::pair{kGate, 1.0f}, std::pair{kGate, 0.0f}));
}

// One door goes through all the cases. Each path ends at or beyond its shut limit, so the next
// case starts with the door shut.
TEST_F(DoorsWorld, AGarageDoorFollowsTheHomesGarageDistance) {
    load(fmt::format("{:08x}\t{:x}\tgarage\t0\t0\t0\n", kHome, kGarage));
    game.game->doors.add_door(kGarage, sim::kGarageDoor);
    struct Case {
        std::optional<float> garage;
        std::vector<float> path;
        std::vector<std::string> lines;
    };
    const std::string id = fmt::format("garage door {:x} of {:08x}", kGarage, kHome);
    const Case cases[] = {
        // The defaults: 6 m and 9 m.
        {std::nullopt,
         {10, 6.1f, 6, 8.9f, 9},
         {id + " opened for its owner, 6.0 m off", id + " shut for its owner, 9.0 m off"}},
        // 4 m opens, and it shuts beyond 4 + (9 - 6).
        {4.0f,
         {10, 4.1f, 4, 6.9f, 7},
         {id + " opened for its owner, 4.0 m off", id + " shut for its owner, 7.0 m off"}},
        // 58 m: the shut limit stops at 60 m.
        {58.0f,
         {58, 59.9f, 60},
         {id + " opened for its owner, 58.0 m off", id + " shut for its owner, 60.0 m off"}},
    };
    // With 58 m set, the usual gap of 3 m would give 61, so the cap of 60 applies and 59.9 still
    // holds the door open. An unset distance shows as 0 in a failure message.
    for (const Case& c : cases) {
        set_access(kHome, Access{false, std::nullopt, c.garage});
        std::vector<std::string> all;
        for (float x : c.path) {
            pass_at(x);
            for (std::string& line : door_lines())
                all.push_back(std::move(line));
        }
        EXPECT_EQ(all, c.lines) << (c.garage ? *c.garage : 0);
    }
}

// The report is tied to what the record reads, not to the passes: it stays silent while the kind
// is unchanged and comes back once the door has been worked and turns hinged again.
TEST_F(DoorsWorld, AHingedDoorWithoutAReachIsReportedOnceAndNeverOpened) {
    load(fmt::format("{:08x}\t{:x}\tside door\t0\t0\t0\n", kHome, kHinged));
    const uint64_t object = game.game->doors.add_door(kHinged, sim::kHingedDoor);
    const std::string report = fmt::format(
        "door {:x} of {:08x} has a place, but its record reads kind 1, no gate or garage door, "
        "nor hinged with a reach of its own: not worked while it does",
        kHinged, kHome);
    pass_at(3);
    EXPECT_THAT(door_lines(), ElementsAre(report));
    pass_at(2);
    pass_at(3);
    EXPECT_THAT(door_lines(), IsEmpty());
    // Read as a gate, it is worked; as a hinged door again, reported again.
    *reinterpret_cast<uint8_t*>(object + sim::kDoorKindAt) = sim::kGate;
    pass_at(3);
    EXPECT_THAT(door_lines(),
                ElementsAre(fmt::format("gate {:x} of {:08x} opened for its owner, 3.0 m off",
                                        kHinged, kHome)));
    *reinterpret_cast<uint8_t*>(object + sim::kDoorKindAt) = sim::kHingedDoor;
    // At 20 m a gate would be shut, being beyond 16 m, but the door reads as hinged again and so
    // gets no request. That is why the ratios end with the single opening.
    pass_at(20);
    EXPECT_THAT(door_lines(), ElementsAre(report));
    EXPECT_THAT(ratios(), ElementsAre(std::pair{kHinged, 1.0f}));
}

// The last three fields give an open reach of 2 m, a shut reach of 3 m and a ratio of -0.5, a door
// swinging the other way. At 2.5 m it is still shut, at 2.9 m still held open, and shutting goes
// to 0 whatever the opening ratio was.
TEST_F(DoorsWorld, AHingedDoorWithAReachOpensToItsRatio) {
    load(fmt::format("{:08x}\t{:x}\tdoor\t0\t0\t0\t2\t3\t-0.5\n", kHome, kFrontDoor));
    game.game->doors.add_door(kFrontDoor, sim::kHingedDoor);
    for (float x : {10.0f, 2.5f, 2.0f, 2.9f, 3.0f})
        pass_at(x);
    EXPECT_THAT(ratios(), ElementsAre(std::pair{kFrontDoor, -0.5f}, std::pair{kFrontDoor, 0.0f}));
}

// Runs four doors of one home through an unlocked and then a locked setting, so that both
// directions of the owner pass and the gates pass's shutting are seen on the same objects.
TEST_F(DoorsWorld, ALockedHomeShutsItsDoorsOpensNoneAndLocksThemByTheOwnerPass) {
    constexpr uint64_t kLockedDoor = 0x6a7e0005;
    load(
        fmt::format("{:08x}\t{:x}\tgate\t0\t0\t0\n{:08x}\t{:x}\tfront\t1\t0\t0\n"
                    "{:08x}\t{:x}\tbroken\t1\t0\t0\n{:08x}\t{:x}\tlocked already\t1\t0\t0\n",
                    kHome, kGate, kHome, kFrontDoor, kHome, kHinged, kHome, kLockedDoor));
    game.game->doors.add_door(kGate, sim::kGate);
    // The third argument is the door's starting state. 0x10000 lies within the bits the owner pass
    // takes, 0x270001, so unlocking brings this state to 0.
    const uint64_t front = game.game->doors.add_door(kFrontDoor, sim::kHingedDoor, 0x10000);
    // Bit 0x1 would be cleared on its own, but 0x80000 marks the door broken and the whole state
    // is left as it is.
    const uint64_t broken = game.game->doors.add_door(kHinged, sim::kHingedDoor, 0x80001);
    const uint64_t locked = game.game->doors.add_door(kLockedDoor, sim::kHingedDoor);
    // Not locked: the gate opens, the front door's lock bit is cleared, the broken door's is not.
    pass_at(5);
    EXPECT_EQ(game.game->doors.state_of(front), 0u);
    EXPECT_EQ(game.game->doors.state_of(broken), 0x80001u);

    // Locked: the gate held open is shut at the next gates pass and opened no more; the owner
    // pass locks the doors that are neither locked nor broken, the gate among them.
    set_access(kHome, Access{true, std::nullopt, std::nullopt});
    // This door now holds the lock bit already, so the owner pass has nothing to ask for it and no
    // line or request appears.
    game.game->doors.set_state(locked, 0x1);
    // The lock bit is taken away and the broken bit kept, so that the door is passed over for
    // being broken and not for being locked already.
    game.game->doors.set_state(broken, 0x80000);
    pass_at(5);
    pass_at(4);
    marrowick::invalidate_doors();
    pass_at(4);
    // The second ratio comes from the locked setting, not from distance: the player stays 4 to 5 m
    // off, well inside the gate's 12 m.
    EXPECT_THAT(ratios(), ElementsAre(std::pair{kGate, 1.0f}, std::pair{kGate, 0.0f}));
    EXPECT_THAT(
        owner_lines(),
        ElementsAre(fmt::format("doors: door {:x} of Larkspur unlocked for its owner "
                                "(state was 00010000)",
                                kFrontDoor),
                    fmt::format("doors: door {:x} of Larkspur locked for its owner", kGate),
                    fmt::format("doors: door {:x} of Larkspur locked for its owner", kFrontDoor)));
    // The front door went from 0x10000 to 0 in the unlocked stage and now holds the lock bit
    // alone.
    EXPECT_EQ(game.game->doors.state_of(front), 0x1u);
    EXPECT_EQ(game.game->doors.state_of(broken), 0x80000u) << "a broken door is left alone";
    EXPECT_EQ(game.game->doors.state_of(locked), 0x1u);
    std::vector<std::array<uint32_t, 3>> locks;
    for (const sim::DoorRequest& request : world.doors.requests) {
        if (request.kind == Kind::Lock) {
            locks.push_back({request.taken, request.locked, request.given_back});
        }
    }
    // Each triple is bits taken, bits locked and bits given back. Unlocking takes 0x270001 and
    // sets none; locking takes bit 1 and sets it, once for the gate and once for the front door.
    EXPECT_THAT(locks,
                ElementsAre(std::array<uint32_t, 3>{0x270001, 0, 0},
                            std::array<uint32_t, 3>{1, 1, 0}, std::array<uint32_t, 3>{1, 1, 0}));
}

// A door can be near in two ways, by its home's entrance or by its own place in the record. The
// two stops try one each, at exactly 80 m, which still counts.
TEST_F(DoorsWorld, TheOwnerPassWorksTheDoorsOfOwnedPlacesWithin80Metres) {
    // The other home is not owned; the gym home lies 80 m off by its entrance, the front door
    // of the first home by its record only.
    load(fmt::format(
        "{:08x}\t{:x}\n{:08x}\t{:x}\tfar door\t500\t1\t0\n{:08x}\t{:x}\n"
        "{:08x}\t{:x}\tnear door\t80\t0\t0\n",
        kOtherHome, 0x6a7e0010, kHome, 0x6a7e0011, kGymHome, 0x6a7e0012, kHome, 0x6a7e0013));
    own({kHome, kGymHome});
    // 0x200000 is one of the bits the owner pass clears, so a door it works leaves an "unlocked"
    // line and a door it passes over leaves none.
    for (uint64_t id : {0x6a7e0010, 0x6a7e0011, 0x6a7e0012, 0x6a7e0013})
        game.game->doors.add_door(id, sim::kHingedDoor, 0x200000);
    // Placed by hand, since pass_at would put y and z at 0. 587 - 80 gives x 507 on the entrance's
    // own y and z, so the distance is exactly 80.
    world.entities.player().position = {587 - 80, 390, 8};  // 80 m from the gym home
    clock.advance(std::chrono::seconds(2));
    run(marrowick::doors_tick);
    // Larkspur's entrance is 160 m away from here, so the near door can be reached through its
    // record at x 80 alone; the far door at x 500 is 340 m off.
    world.entities.player().position = {160, 0, 0};  // 80 m from the near door
    clock.advance(std::chrono::seconds(2));
    run(marrowick::doors_tick);
    EXPECT_THAT(owner_lines(),
                ElementsAre(fmt::format("doors: door {:x} of Gym home unlocked for its owner "
                                        "(state was 00200000)",
                                        0x6a7e0012),
                            fmt::format("doors: door {:x} of Larkspur unlocked for its owner "
                                        "(state was 00200000)",
                                        0x6a7e0013)));
}

// The message is held back while passes keep failing, and a good pass makes the next failure worth
// a line again.
TEST_F(DoorsWorld, APassThatFailsIsLoggedOnceUntilOneSucceeds) {
    load(fmt::format("{:08x}\t{:x}\tgate\t0\t0\t0\n", kHome, kGate));
    game.game->doors.add_door(kGate, sim::kGate);
    // Opening the gate now fails in the native that sets the ratio, while the rest of the pass
    // still works.
    break_native(sim::native::kDoorSetRatio.hash);
    const std::string failed =
        "the gates and garage doors are not worked: " + testing_support::broken_text(4, 0);
    pass_at(5);
    pass_at(5);
    pass_at(5);
    EXPECT_THAT(door_lines(), ElementsAre(failed));
    // The gate never opened, so at 30 m there is nothing to open or shut, the broken native is not
    // called and the pass succeeds.
    pass_at(30);  // no candidate: a good pass
    pass_at(5);
    EXPECT_THAT(door_lines(), ElementsAre(failed));
}

TEST_F(DoorsWorld, TheBurntHomesGatesAreNotWorkedWhileItIsUnavailable) {
    // The gate stands at x -300 with reaches of 4 and 6 m, so the player at -298 is 2 m off and
    // would open it were the home available.
    load(fmt::format("{:08x}\t{:x}\tburnt gate\t-300\t0\t0\t4\t6\n", kBurntHome, kBurntDoor));
    game.game->doors.add_door(kBurntDoor, sim::kGate);
    // The home is in the owned file throughout, so the availability flag alone decides between the
    // two passes.
    own({kHome, kBurntHome});
    (void)marrowick::exchange_special_property_available(false);
    pass_at(-298);
    EXPECT_THAT(ratios(), IsEmpty());
    (void)marrowick::exchange_special_property_available(true);
    pass_at(-298);
    EXPECT_THAT(ratios(), ElementsAre(std::pair{kBurntDoor, 1.0f}));
}

// Selling is played by calling restore_home_doors directly, before the owned file changes, and the
// later passes must not repeat its work.
TEST_F(DoorsWorld, ASoldHomesDoorsGoBackToTheGame) {
    load(fmt::format("{:08x}\t{:x}\tgate\t0\t0\t0\n{:08x}\t{:x}\tfront\n{:08x}\t{:x}\tother\n",
                     kHome, kGate, kHome, kFrontDoor, kOtherHome, kHinged));
    game.game->doors.add_door(kGate, sim::kGate);
    // Both bits of 0x200001 lie within 0x270001, so unlocking clears the state to 0 and giving
    // back must bring both back.
    const uint64_t front = game.game->doors.add_door(kFrontDoor, sim::kHingedDoor, 0x200001);
    game.game->doors.add_door(kHinged, sim::kHingedDoor);
    pass_at(5);  // the gate opens, the front door is unlocked
    ASSERT_EQ(game.game->doors.state_of(front), 0u);
    // Dropping the opening and unlocking requests makes the counts and indexes below start at the
    // restore.
    world.doors.requests.clear();
    // Starts as a failure, so the check below cannot pass unless the callback ran and assigned its
    // result.
    marrowick::Status restored = marrowick::fail("not run");
    run([&] { restored = marrowick::restore_home_doors(kHome); });
    ASSERT_TRUE(restored) << restored.error();
    for (int i = 0; i < 3; ++i)
        world.doors.next_frame();
    // The open gate is shut first and then given back; the front door was unlocked but not opened,
    // so it is just given back. The other home's door has no request, being of another key.
    ASSERT_EQ(world.doors.requests.size(), 3u);
    EXPECT_EQ(world.doors.requests[0].kind, Kind::Ratio);
    EXPECT_EQ(world.doors.requests[0].door, kGate);
    EXPECT_EQ(world.doors.requests[0].ratio, 0.0f);
    EXPECT_EQ(world.doors.requests[1].door, kGate);
    EXPECT_EQ(world.doors.requests[1].given_back, 0x270001u);
    EXPECT_EQ(world.doors.requests[2].door, kFrontDoor);
    EXPECT_EQ(world.doors.requests[2].given_back, 0x270001u);
    EXPECT_EQ(game.game->doors.state_of(front), 0x200001u) << "the game's own bits again";

    // The sale's row leaves the owned file: the doors went back once, and the passes that see
    // the home no longer owned give nothing back again.
    door_lines();
    own({kGymHome});
    pass_at(5);
    pass_at(5);
    // Still the three requests of the restore: neither a second giving back nor a reopening of the
    // gate, though the player is 5 m from it.
    EXPECT_EQ(world.doors.requests.size(), 3u);
    EXPECT_THAT(door_lines(), IsEmpty());
}

// No restore is called here. The ordinary passes must notice by themselves that a home is no
// longer its owner's and release what they had taken.
TEST_F(DoorsWorld, DoorsTakenForTheirOwnerGoBackToTheGameHoweverTheOwnershipEnds) {
    testing_support::TempDir other_save;
    constexpr uint64_t kOtherDoor = 0x6a7e0006;
    load(fmt::format(
        "{:08x}\t{:x}\tgate\t0\t0\t0\n{:08x}\t{:x}\tfront\n"
        "{:08x}\t{:x}\tburnt gate\t-3\t0\t0\t4\t6\n{:08x}\t{:x}\tdoor\t1\t0\t0\n",
        kHome, kGate, kHome, kFrontDoor, kBurntHome, kBurntDoor, kOtherHome, kOtherDoor));
    game.game->doors.add_door(kGate, sim::kGate);
    const uint64_t front = game.game->doors.add_door(kFrontDoor, sim::kHingedDoor, 0x200001);
    game.game->doors.add_door(kBurntDoor, sim::kGate);
    // This door is placed at x 1 while its home's entrance is 500 m away, so its own place brings
    // it near the player. 0x20000 is among the bits cleared.
    const uint64_t other = game.game->doors.add_door(kOtherDoor, sim::kHingedDoor, 0x20000);
    (void)marrowick::exchange_special_property_available(true);
    own({kHome, kOtherHome, kBurntHome});
    // Both gates open, the front door and the other home's door (never opened) are unlocked.
    pass_at(0);
    ASSERT_EQ(game.game->doors.state_of(front), 0u);
    ASSERT_EQ(game.game->doors.state_of(other), 0u);
    ASSERT_THAT(ratios(), ElementsAre(std::pair{kGate, 1.0f}, std::pair{kBurntDoor, 1.0f}));
    door_lines();
    // Called to empty the list, as door_lines above is, so the first road starts with neither
    // requests nor lines left from the opening.
    requests();

    // Nothing taken, nothing locked, and the same bits 0x270001 handed back that unlocking took.
    auto given_back = [](uint64_t door) { return fmt::format("{:x} lock 0 0 270001", door); };
    auto shut = [](uint64_t door) { return fmt::format("{:x} ratio 0", door); };
    struct Road {
        std::string how;
        std::function<void()> end;
        uint32_t place;
        std::vector<std::string> requests;
    };
    // The roads build on one another: each ends one more home while those ended before stay ended.
    // The burnt home stays in the owned file all along, so its release can come from the flag
    // alone. A door that was only unlocked gets no request to shut.
    const Road roads[] = {
        {"Key Lento unavailable",
         [] { (void)marrowick::exchange_special_property_available(false); },
         kBurntHome,
         {shut(kBurntDoor), given_back(kBurntDoor)}},
        {"the owned file edited, a door only unlocked",
         [&] {
             own({kHome, kBurntHome});
         },
         kOtherHome,
         {given_back(kOtherDoor)}},
        {"the owned file edited",
         [&] { own({kBurntHome}); },
         kHome,
         {shut(kGate), given_back(kGate), given_back(kFrontDoor)}},
    };
    for (const Road& road : roads) {
        road.end();
        pass_at(0);
        EXPECT_EQ(requests(), road.requests) << road.how;
        EXPECT_THAT(door_lines(), ElementsAre(fmt::format(
                                      "{:08x} is no longer its owner's: its doors are the game's "
                                      "again",
                                      road.place)))
            << road.how;
        // A second pass at the same spot shows that the release is remembered and neither
        // requested nor logged again.
        pass_at(0);
        EXPECT_THAT(requests(), IsEmpty()) << road.how << ": given back once";
    }
    EXPECT_EQ(game.game->doors.state_of(other), 0x20000u) << "the game's own bits again";
    EXPECT_EQ(game.game->doors.state_of(front), 0x200001u) << "the game's own bits again";

    // Owned again, opened again; then another save folder, which does not own it.
    own({kHome});
    pass_at(0);
    // The gate's request comes before the front door's unlocking, as the gates pass runs ahead of
    // the owner pass.
    EXPECT_THAT(requests(), ElementsAre(fmt::format("{:x} ratio 1", kGate),
                                        fmt::format("{:x} lock 270001 0 0", kFrontDoor)));
    ::setenv(marrowick::pick_data_dir_variable().c_str(), other_save.path().c_str(), 1);
    // No file is rewritten this time: the variable names an empty folder, and the pass must take
    // the missing ownership from there even though save still lists the home.
    pass_at(0);
    EXPECT_THAT(requests(), ElementsAre(fmt::format("{:x} ratio 0", kGate),
                                        fmt::format("{:x} lock 0 0 270001", kGate),
                                        fmt::format("{:x} lock 0 0 270001", kFrontDoor)));
}

// The pair answers as one door: open when both sliders are far enough, not open when one falls
// short, and no answer when the place, a ratio or a lock rules it out.
TEST_F(DoorsWorld, TheGymHomesSlidingDoors) {
    load("");  // the built-in records of the two sliders
    game.game->doors.add_door(kSliderA, sim::kGate);
    const uint64_t b = game.game->doors.add_door(kSliderB, sim::kGate);
    struct Case {
        uint32_t key;
        marrowick::Vector3 at;
        float a, b;
        std::string answer;
    };
    const marrowick::Vector3 spot{587.0f, 391.5f, 9.2f};
    // A ratio of 0.6 on both reads as open and 0.5 on one as not open, while 1.5 is past a door's
    // full ratio of 1 and gives no answer. The shifted points and the other home's key give none
    // although the ratios would read as open.
    const Case cases[] = {
        {kGymHome, spot, 0.6f, 0.6f, "open"},
        {kGymHome, spot, 0.6f, 0.5f, "not open"},
        {kGymHome, {587.8f, 390.9f + 1.9f, 8.8f}, 0.6f, 0.6f, "none"},
        {kGymHome, {587.8f, 390.9f, 9.5f}, 0.6f, 0.6f, "none"},
        {kHome, spot, 0.6f, 0.6f, "none"},
        {kGymHome, spot, 0.6f, 1.5f, "none"},
    };
    auto probe = [&](uint32_t key, marrowick::Vector3 at) {
        std::string answer;
        run([&] {
            auto state = marrowick::probe_door_state(game.image->address(), key, at);
            // The layers are taken apart from the outside in: the error first, then the empty
            // optional, then the bool. Reading an inner one before the outer is known to hold a
            // value would not be valid.
            answer = !state    ? "error: " + state.error()
                     : !*state ? "none"
                     : **state ? "open"
                               : "not open";
        });
        return answer;
    };
    for (const Case& c : cases) {
        world.doors.set_ratio(kSliderA, c.a);
        world.doors.set_ratio(kSliderB, c.b);
        EXPECT_EQ(probe(c.key, c.at), c.answer) << c.a << " " << c.b;
    }
    // The last case left this slider at 1.5, which answers "none" by itself, so it goes back to
    // 0.6 for the lock bits to be the one thing that differs.
    world.doors.set_ratio(kSliderB, 0.6f);
    game.game->doors.set_state(b, 0x20000);
    EXPECT_EQ(probe(kGymHome, spot), "none") << "a door with lock bits";
    // Cleared so that the next "none" comes from the home's locked setting and not from the door's
    // state.
    game.game->doors.set_state(b, 0);
    set_access(kGymHome, Access{true, std::nullopt, std::nullopt});
    EXPECT_EQ(probe(kGymHome, spot), "none") << "a locked home";

    marrowick::Status set = marrowick::fail("not run");
    run([&] { set = marrowick::set_sliding_door_ratio(true); });
    EXPECT_TRUE(set);
    // Setting ratios on the double earlier recorded no requests, so the list holds just the two
    // from this call.
    EXPECT_THAT(ratios(), ElementsAre(std::pair{kSliderA, 1.0f}, std::pair{kSliderB, 1.0f}));
    EXPECT_TRUE(game.host.has_logged("doors: gym sliders requested ratio 1"));
}

// The doors near a point: the place is the first row with the door's key, whatever its kind;
// near when that row, or else the door itself, lies within 80 m in three dimensions.
TEST(DoorNear, ThePlacesRowOrElseTheDoorWithinEightyMetres) {
    // Two rows share key 0x1, the first at the origin and the later one at x 1000, so a search
    // that went on past the first match would show up in the last case.
    const std::vector<Property> table{
        {"Other", 5, PropertySource::Home, 0, 0x2, 0, 0, 0, 0},
        {"Garage", 5, PropertySource::Garage, 4, 0x1, 7, 0, 0, 0},
        {"Same key, later", 5, PropertySource::Home, 0, 0x1, 0, 1000, 0, 0},
    };
    struct Case {
        const char* what;
        uint32_t key;
        std::optional<marrowick::Vector3> position;
        marrowick::Vector3 point;
        std::optional<std::string> place;  // the row's name
    };
    // An empty position leaves the row alone to decide: 80 m counts, 80.01 does not. With the door
    // at z 100, the point at 150 is 150 m from the row but 50 m from the door, and at 181 it is 81
    // m from the door.
    const Case cases[] = {
        {"no row of the key", 0x3, marrowick::Vector3{0, 0, 0}, {0, 0, 0}, std::nullopt},
        {"its row at 80 m", 0x1, std::nullopt, {0, 0, 80}, "Garage"},
        {"its row beyond 80 m, the door unplaced", 0x1, std::nullopt, {0, 0, 80.01f}, std::nullopt},
        {"its row beyond 80 m, the door within",
         0x1,
         marrowick::Vector3{0, 0, 100},
         {0, 0, 150},
         "Garage"},
        {"both beyond 80 m", 0x1, marrowick::Vector3{0, 0, 100}, {0, 0, 181}, std::nullopt},
        {"a later row of the key near", 0x1, std::nullopt, {1000, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        marrowick::DoorRecord record;
        record.place_key = c.key;
        record.door_id = 0xd00d;
        record.position = c.position;
        const auto near = marrowick::find_door_near(table, c.point, record);
        // An empty result and an empty expected place compare equal, so one check covers both
        // found and not found.
        EXPECT_EQ(near ? std::optional<std::string>(near->place->name) : std::nullopt, c.place)
            << c.what;
        if (near) {
            EXPECT_EQ(near->door_id, 0xd00du) << c.what;
        }
    }
}

}  // namespace
