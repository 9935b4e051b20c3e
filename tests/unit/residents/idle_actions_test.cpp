// The resident animals' idle actions: a farm animal's in the yard (its species' list in turn,
// on the ground where it stands), and a dog's or cat's at the saved additions of its home (the
// drink and nap steps, the approach, the action's place, the tries). Home's lot is the square
// 0..30 m at ground 0; its interior stands at (10, 40, 0).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "adoption/coats/breeds.hpp"
#include "adoption/coats/coat_catalogue.hpp"
#include "layouts/home_registry.hpp"
#include "residents/animal_homes.hpp"
#include "residents/idle_actions.hpp"
#include "support/unit/home_state_world.hpp"

namespace {

using marrowick::HomeState;
using marrowick::IdleOutcome;
using marrowick::LayoutRow;
using marrowick::PetKind;
using marrowick::PetRecord;
using marrowick::Pose;
using marrowick::Vector3;

constexpr uint32_t kCatDrink = 0x9f077be2;
constexpr uint32_t kCatNap = 0x4597bc15;
constexpr uint32_t kDogDrink = 0x8a4063db;

class IdleActions : public testing_support::HomeStateTest {
protected:
    sim::EntityHandle add_animal(sim::Vector3 at, uint32_t in = 0, float heading = 0) {
        sim::Entity animal;
        animal.position = at;
        animal.interior = in;
        animal.heading = heading;
        return world.entities.add(animal).handle;
    }
    sim::Entity& entity(sim::EntityHandle handle) { return *world.entities.find(handle); }
    PetRecord farm_record(size_t species) const {
        PetRecord record;
        record.home_key = kHome;
        record.home_time = kBoughtAt;
        record.home_price = kPrice;
        record.resident.row.breed =
            marrowick::farm_breed(marrowick::farm_species()[species], std::nullopt);
        return record;
    }
    PetRecord home_record(PetKind kind) const {
        PetRecord record = farm_record(0);
        record.resident.row.breed = marrowick::default_breed(kind);
        record.interior = interior;
        record.created = marrowick::EntityHandle{0x51, 0x1};
        return record;
    }
    std::string step(PetRecord& record, sim::EntityHandle animal) {
        marrowick::Result<IdleOutcome> outcome = marrowick::fail("not run");
        const sim::Vector3 at = entity(animal).position;
        in_tick([&] {
            outcome = marrowick::resident_idle_step(record, animal, {at.x, at.y, at.z});
        });
        if (!outcome) return outcome.error();
        return *outcome == IdleOutcome::Done ? "done" : "nothing";
    }
    size_t count_lines(const std::string& text) const {
        const std::vector<std::string> lines = game.host.log_texts();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
    }
    std::vector<uint32_t> actions(sim::EntityHandle animal) {
        std::vector<uint32_t> hashes;
        for (const sim::IdleActionCall& call : entity(animal).idle_actions)
            hashes.push_back(call.action);
        return hashes;
    }

    // ---- The home's saved additions --------------------------------------------------------

    // The player in Home's room with the home state settled on it, as it is once the home's
    // saved edits were replayed.
    void in_home_with_its_additions() {
        start();
        stand_at(kOwnerAt);
        for (int i = 0; i < 4; ++i)
            tick(1);
        marrowick::Result<marrowick::HomeVisit> visit = marrowick::fail("not run");
        in_tick([&] { visit = marrowick::require_owned_property_here(base(), interior); });
        ASSERT_TRUE(visit) << visit.error();
        ASSERT_TRUE(marrowick::with_home_state([&](HomeState& state) {
            state.visit = *visit;
            state.world.anchor = kRoom;
            state.world.replay_logged = true;
        }));
    }
    // One addition of the design standing in the room, in the registry, the layout and the
    // world.
    void add_piece(uint64_t instance, uint64_t design, Vector3 at, float heading_degrees) {
        LayoutRow row;
        row.key.instance_id = instance;
        row.key.model = design;
        row.key.room_point = kRoom;
        row.key.position = at;
        row.target = Pose{at, heading_degrees};
        registry.rows.push_back(row);
        registry.key = kHome;
        registry.receipt_time = kBoughtAt;
        marrowick::put_home_registry_layout(registry);
        sim::Entity piece;
        piece.type = sim::kObjectType;
        piece.model = design;
        piece.position = {at.x, at.y, at.z};
        piece.heading = heading_degrees * 0.017453292f;
        const sim::EntityHandle made = world.entities.add(piece).handle;
        ASSERT_TRUE(marrowick::with_home_state([&](HomeState& state) {
            state.layout.rows.push_back(row);
            marrowick::LivePiece live;
            live.entity = made;
            live.key = row.key;
            live.pose = Pose{at, heading_degrees};
            state.world.live_pieces.push_back(live);
            const auto edits = static_cast<uint32_t>(registry.rows.size());
            state.world.replay_confirmed = edits;
            state.world.replay_total = edits;
        }));
    }

    static constexpr Vector3 kOwnerAt{10, 40, 0};
    static constexpr Vector3 kBowlAt{11, 41, 0};
    marrowick::HomeLayout registry;
};

// ---- The yard ---------------------------------------------------------------------------------

TEST_F(IdleActions, AFarmAnimalsActionsTakeTurnsOnTheGroundWhereItStands) {
    start();
    struct Case {
        size_t species;
        std::vector<uint32_t> actions;
    };
    const Case cases[] = {
        {0, {0x222a203f, 0x9f079545, 0x222a203f, 0x9f079545}},  // a horse grazes and rests
        {6, {0x17f6b954, 0x17f6b954, 0x17f6b954, 0x17f6b954}},  // a peafowl always eats
    };
    for (const Case& c : cases) {
        PetRecord record = farm_record(c.species);
        const sim::EntityHandle animal = add_animal({15, 12, 0.6f}, 0, 0.5f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(step(record, animal), "done");
        EXPECT_EQ(actions(animal), c.actions);
        EXPECT_EQ(record.idle_step, 4u);
        const sim::IdleActionCall& call = entity(animal).idle_actions.front();
        EXPECT_FLOAT_EQ(call.heading, 0.5f) << "the animal's own heading, in radians";
        EXPECT_EQ(call.at.z, 0) << "on the ground";
        EXPECT_EQ(call.duration, 10000u);
        EXPECT_FALSE(call.nap);
        EXPECT_EQ(record.last_action, c.actions.back());
        EXPECT_EQ(record.next_idle, clock.now() + std::chrono::seconds(8));
    }
    EXPECT_EQ(count_lines("pets: resident graze in the yard at [15.0, 12.0, 0.0]"), 2u);
    EXPECT_EQ(count_lines("pets: resident eat in the yard at [15.0, 12.0, 0.0]"), 4u);
}

TEST_F(IdleActions, AFarmAnimalIsLeftAloneNearItsOwnerAndRefusedOffTheLot) {
    start();
    PetRecord record = farm_record(0);
    const sim::EntityHandle animal = add_animal({15, 12, 0.6f});
    stand_at({16.5f, 13.9f, 1});  // 2.42 m away
    EXPECT_EQ(step(record, animal), "nothing");
    stand_at({16.5f, 14.1f, 1});  // 2.59 m
    EXPECT_EQ(step(record, animal), "done");
    entity(animal).position = {31, 12, 0.6f};
    EXPECT_EQ(step(record, animal), "the animal is off the lot");
    entity(animal).position = {15, 12, 3.5f};
    EXPECT_EQ(step(record, animal), "no open ground under the animal");
    EXPECT_EQ(actions(animal).size(), 1u);
}

// ---- The furniture of a dog or cat -----------------------------------------------------------

TEST_F(IdleActions, ACatDrinksAtTheBowlThenNapsOnTheBed) {
    in_home_with_its_additions();
    add_piece(7, marrowick::kDrinkingDesign, kBowlAt, 90);
    add_piece(8, marrowick::kNappingDesign, {13, 43, 0}, 0);
    PetRecord cat = home_record(PetKind::Cat);
    const sim::EntityHandle animal = add_animal({13, 41, 0}, interior);
    EXPECT_EQ(step(cat, animal), "done");
    EXPECT_EQ(cat.idle_step, 1u);
    EXPECT_EQ(step(cat, animal), "done");
    EXPECT_EQ(cat.idle_step, 2u);
    EXPECT_EQ(step(cat, animal), "nothing") << "no step after the nap";
    ASSERT_EQ(entity(animal).idle_actions.size(), 2u);
    // Heading 90 degrees: the drink 0.232 m along (sin h, -cos h) from the bowl, 0.043 m down.
    const sim::IdleActionCall& drink = entity(animal).idle_actions[0];
    EXPECT_EQ(drink.action, kCatDrink);
    EXPECT_NEAR(drink.at.x, 11.232f, 1e-5f);
    EXPECT_NEAR(drink.at.y, 41, 1e-5f);
    EXPECT_NEAR(drink.at.z, -0.043f, 1e-6f);
    EXPECT_NEAR(drink.heading, 1.5707964f, 1e-6f);
    EXPECT_FALSE(drink.nap);
    // Heading 0: on the bed, 0.14 m up, turned by 90 degrees, lying down.
    const sim::IdleActionCall& nap = entity(animal).idle_actions[1];
    EXPECT_EQ(nap.action, kCatNap);
    EXPECT_NEAR(nap.at.x, 13, 1e-5f);
    EXPECT_NEAR(nap.at.y, 43, 1e-5f);
    EXPECT_NEAR(nap.at.z, 0.14f, 1e-6f);
    EXPECT_NEAR(nap.heading, 1.5707964f, 1e-6f);
    EXPECT_TRUE(nap.nap);
    EXPECT_EQ(count_lines("pets: resident drink at saved addition 0000000000000007"), 1u);
    EXPECT_EQ(count_lines("pets: resident nap at saved addition 0000000000000008"), 1u);
}

TEST_F(IdleActions, ADogWithoutABowlMovesOnAndNeverNaps) {
    in_home_with_its_additions();
    add_piece(8, marrowick::kNappingDesign, {13, 43, 0}, 0);
    PetRecord dog = home_record(PetKind::Dog);
    const sim::EntityHandle animal = add_animal({13, 41, 0}, interior);
    EXPECT_EQ(step(dog, animal), "nothing");
    EXPECT_EQ(dog.idle_step, 1u) << "past the drink step at once";
    EXPECT_EQ(step(dog, animal), "nothing");
    EXPECT_EQ(dog.idle_step, 2u) << "dogs do not nap";
    EXPECT_TRUE(actions(animal).empty());

    // With a bowl, the dog's own drink, 0.4 m from it (heading 0: along -y).
    add_piece(7, marrowick::kDrinkingDesign, kBowlAt, 0);
    dog.idle_step = 0;
    EXPECT_EQ(step(dog, animal), "done");
    ASSERT_EQ(actions(animal), std::vector<uint32_t>{kDogDrink});
    EXPECT_NEAR(entity(animal).idle_actions[0].at.y, 40.6f, 1e-5f);
    EXPECT_NEAR(entity(animal).idle_actions[0].at.x, 11, 1e-5f);
}

TEST_F(IdleActions, ABlockedApproachTriesTheNextPieceAndMovesOnAfterThreeTries) {
    in_home_with_its_additions();
    add_piece(8, marrowick::kNappingDesign, {13, 43, 0}, 0);
    add_piece(9, marrowick::kNappingDesign, {13, 38, 0}, 0);
    PetRecord cat = home_record(PetKind::Cat);
    cat.idle_step = 1;
    const sim::EntityHandle animal = add_animal({11.5f, 40.5f, 0}, interior);
    // The owner beside the first bed: the cat naps on the second.
    stand_at({13.5f, 43.5f, 0});
    tick();
    EXPECT_EQ(step(cat, animal), "done");
    EXPECT_EQ(count_lines("pets: resident nap at saved addition 0000000000000009"), 1u);

    // Both beds blocked (the owner beside the first, a post in the way of the second): each
    // step is a try; the fourth moves on.
    cat.idle_step = 1;
    world.models.shapes[0x9057] = {{-0.2f, -0.2f, 0}, {0.2f, 0.2f, 1}};
    sim::Entity post;
    post.type = sim::kObjectType;
    post.model = 0x9057;
    post.position = {12.25f, 38.75f, 0};
    world.entities.add(post);
    for (uint8_t tries = 1; tries <= 3; ++tries) {
        EXPECT_EQ(step(cat, animal), "blocked furniture approach");
        EXPECT_EQ(cat.furniture_tries, tries);
        EXPECT_EQ(cat.idle_step, 1u);
    }
    EXPECT_EQ(step(cat, animal), "blocked furniture approach");
    EXPECT_EQ(cat.idle_step, 2u);
    EXPECT_EQ(cat.furniture_tries, 0u);
}

TEST_F(IdleActions, TheAnimalMustStandNearThePiece) {
    in_home_with_its_additions();
    add_piece(7, marrowick::kDrinkingDesign, kBowlAt, 90);
    PetRecord cat = home_record(PetKind::Cat);
    cat.created.reset();  // not made by this run: no approach is checked
    struct Case {
        sim::Vector3 at;
        const char* answer;
    };
    const Case cases[] = {
        {{14.5f, 44, 0}, "choose a nearby floor piece"},     // 4.3 m from where it would drink
        {{12.5f, 42, 0.7f}, "choose a nearby floor piece"},  // 0.74 m above it
        {{12.5f, 42, 0.5f}, "done"},
    };
    for (const Case& c : cases) {
        cat.idle_step = 0;
        const sim::EntityHandle animal = add_animal(c.at, interior);
        EXPECT_EQ(step(cat, animal), c.answer) << c.at.x << " " << c.at.z;
    }
    // The owner standing beside the animal, or the animal in another interior: nothing yet.
    cat.idle_step = 0;
    const sim::EntityHandle near_owner = add_animal({11, 40.5f, 0}, interior);
    EXPECT_EQ(step(cat, near_owner), "nothing");
    const sim::EntityHandle away = add_animal({13, 41, 0}, bungalow_interior);
    EXPECT_EQ(step(cat, away), "nothing");
    EXPECT_EQ(cat.furniture_tries, 0u) << "no try while nothing is to be done";
}

}  // namespace
