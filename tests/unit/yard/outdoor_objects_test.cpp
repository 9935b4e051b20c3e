// The game's objects outdoors: each reason why an entity is no static outdoor object, in its
// order, the failures of the natives, an object's pose, and the text of a point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/unit/world_test.hpp"
#include "yard/outdoor_objects.hpp"

namespace {

using marrowick::EntityHandle;
using ::testing::ElementsAre;

// Named here because the tests compare them with called(), whose answer lists native calls by
// hash.
constexpr uint64_t kPresent = sim::native::kEntityPresent.hash;
constexpr uint64_t kType = sim::native::kEntityType.hash;
constexpr uint64_t kInterior = sim::native::kEntityInterior.hash;
constexpr uint64_t kVisible = sim::native::kEntityVisible.hash;
constexpr uint64_t kStatic = sim::native::kEntityStatic.hash;
constexpr uint64_t kPopulation = sim::native::kEntityPopulation.hash;
constexpr uint64_t kMission = sim::native::kEntityMission.hash;
constexpr uint64_t kAttached = sim::native::kEntityAttached.hash;
constexpr uint64_t kDoor = sim::native::kEntityDoor.hash;
constexpr uint64_t kScript = sim::native::kEntityScript.hash;
constexpr uint64_t kPosition = sim::native::kEntityPosition.hash;
constexpr uint64_t kHeading = sim::native::kEntityHeading.hash;
constexpr uint64_t kObjectModel = sim::native::kObjectModel.hash;

// Starts from an object that passes the whole check, so a test has to spoil just one thing to
// reach the answer it is after.
class OutdoorObjects : public testing_support::WorldTest {
protected:
    // The pose test depends on these values: 1.5707964 radians is 90 degrees, and the model's low
    // half, 12345678, comes back as the tint because none is set here.
    OutdoorObjects() {
        sim::Entity bench;
        bench.type = sim::kObjectType;
        bench.static_object = true;
        bench.model = 0xabcd'0000'1234'5678;
        bench.position = {10.5f, -4.25f, 31};
        bench.heading = 1.5707964f;
        handle = world.entities.add(bench).handle;
    }
    // Gives the live entity and not a copy, so a change made through it is seen by the next check.
    // The result of find is not tested, so the handle must still be in the world.
    sim::Entity& bench() { return *world.entities.find(handle); }
    // Folds three outcomes into one text: a failed native gets the prefix "error: ", a refusal is
    // its bare reason, and an empty reason, meaning that nothing was found against the object,
    // becomes "static outdoors".
    std::string check(EntityHandle entity) {
        std::string answer;
        run([&] {
            auto reason = marrowick::check_static_outdoor_object(entity);
            answer = !reason ? "error: " + reason.error() : reason->value_or("static outdoors");
        });
        return answer;
    }
    EntityHandle handle;
};

TEST_F(OutdoorObjects, EachReasonInItsOrder) {
    EXPECT_EQ(check(handle), "static outdoors");
    // An object that passes is asked about by all ten natives. ElementsAre fixes their number as
    // well as their order, so a new test in the check has to be added here too.
    EXPECT_THAT(called(), ElementsAre(kPresent, kType, kInterior, kVisible, kStatic, kPopulation,
                                      kMission, kAttached, kDoor, kScript));
    // Each change makes the object fail at its test, and at none before it.
    const std::pair<std::function<void(sim::Entity&)>, const char*> cases[] = {
        {[](sim::Entity& e) { e.present = false; }, "gone"},
        {[](sim::Entity& e) { e.type = sim::kVehicleType; }, "not an object the game moves"},
        {[](sim::Entity& e) { e.interior = 0x100; }, "in an interior"},
        {[](sim::Entity& e) { e.visible = false; }, "hidden"},
        {[](sim::Entity& e) { e.static_object = false; }, "not static"},
        {[](sim::Entity& e) { e.population = 0x100; }, "population"},
        {[](sim::Entity& e) { e.mission = true; }, "a mission's"},
        {[](sim::Entity& e) { e.attached = true; }, "attached"},
        {[](sim::Entity& e) { e.door = true; }, "a door"},
        {[](sim::Entity& e) { e.script_entity = 0x1'0000'0000; }, "a script's"},
    };
    for (const auto& [change, reason] : cases) {
        // The whole entity is copied before the change and put back after it. Otherwise the first
        // case would leave the bench absent and every later one would answer "gone". The last case
        // sets only bit 32, which a look at the low 32 bits alone would miss.
        const sim::Entity before = bench();
        change(bench());
        EXPECT_EQ(check(handle), reason);
        bench() = before;
    }
    // Without this the calls of the loop above would still be listed, and the empty list expected
    // below could not show that an empty handle is refused before any native runs.
    natives().clear_calls();
    EXPECT_EQ(check(EntityHandle{}), "no entity");
    EXPECT_TRUE(called().empty()) << "no native is asked about no entity";
}

TEST_F(OutdoorObjects, AFailingNativeIsTheAnswer) {
    // The mission native is the seventh of the ten, so six answers have already passed. Its
    // failure must come out as an error, neither as "a mission's" nor as a pass.
    break_native(kMission);
    EXPECT_EQ(check(handle), "error: " + testing_support::broken_text(2, 1));
}

TEST_F(OutdoorObjects, APoseIsItsPositionHeadingInDegreesAndTint) {
    std::string answer;
    run([&] {
        auto pose = marrowick::read_object_pose(handle);
        // One decimal turns -4.25, an exact tie, into -4.2, while the heading is printed unrounded
        // and so must convert to exactly 90.
        answer = !pose ? pose.error()
                       : fmt::format("{} {} {:x}", marrowick::format_point(pose->point()),
                                     pose->heading, pose->tint);
    });
    // An object that was given no tint answers the low half of its model.
    EXPECT_EQ(answer, "10.5 -4.2 31.0 90 12345678");
    // The position is read first, then the heading; the failure test below relies on that order.
    EXPECT_THAT(called(), ElementsAre(kPosition, kHeading, kObjectModel));
}

// Breaks the middle one of the three reads, so that one lies before the failure and one after it.
class OutdoorObjectPoseFailure : public OutdoorObjects {
protected:
    OutdoorObjectPoseFailure() { break_native(kHeading); }
};

TEST_F(OutdoorObjectPoseFailure, TheFirstFailureEndsIt) {
    std::string answer;
    // The error is taken without asking whether there is one, so this holds only while the heading
    // is broken.
    run([&] { answer = marrowick::read_object_pose(handle).error(); });
    EXPECT_EQ(answer, testing_support::broken_text(2, 1));
    // The broken heading native does not show up in called() itself, which leaves the position
    // alone.
    EXPECT_THAT(called(), ElementsAre(kPosition)) << "the tint is not asked after it";
}

TEST(FormatPoint, OneDecimalEach) {
    EXPECT_EQ(marrowick::format_point(1, -2.46f, 1234.56f), "1.0 -2.5 1234.6");
    // The braces pass a single point instead of three numbers. A small negative value rounds to
    // zero but keeps its sign, so -0.04 reads "-0.0".
    EXPECT_EQ(marrowick::format_point({0.04f, -0.04f, 100000}), "0.0 -0.0 100000.0");
}

}  // namespace
