// Every typed wrapper once, end to end: through call_native into the world's natives inside a
// real tick, the natives checking the cells and places they are handed.
//
// Sections:
//   1. Texts of the answers, and the world the table runs in
//   2. The table: every wrapper once, then what the changing ones did
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "inventory/player_character.hpp"
#include "inventory/property_holding.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/entity_sets.hpp"
#include "natives/item_record.hpp"
#include "natives/item_value.hpp"
#include "natives/model_extents.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/probe.hpp"
#include "natives/safe_move.hpp"
#include "natives/screen_point.hpp"
#include "natives/story_characters.hpp"
#include "support/unit/world_test.hpp"

namespace {

using namespace marrowick;
using ::testing::ElementsAre;
using ::testing::Pair;
using testing_support::show;

// Wider than 32 bits on purpose of the check: the model row expects 0x122223333, and an answer cut
// to 32 bits would read 0x22223333 and fail.
constexpr uint64_t kPlayerModel = 0x1'2222'3333;
constexpr uint32_t kCrateModel = 0x0b1ec7;
// Both inventory ids need more than 32 bits as well. The find_player_character row prints this one
// in full, as 0x111100000001.
constexpr uint64_t kFirstInventory = 0x1111'0000'0001;
constexpr uint64_t kSecondInventory = 0x2222'0000'0002;

// ---- 1. Texts of the answers, and the world the table runs in ----------------------------------

std::string text(const Vector3& v) {
    // fmt prints a whole float without a decimal point, so {1, 2, 3} reads "(1, 2, 3)" in the
    // expected texts.
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}

// Turns a Result into one comparable text. A failure becomes "error: " and its reason, which
// matches no expected text, so the row fails and says why; describe runs on a success alone and
// may use the value freely.
template <class T, class F>
std::string show_with(const Result<T>& result, F&& describe) {
    if (!result) return "error: " + result.error();
    return describe(*result);
}

// Fills the world before the tick starts. Fields that a mix-up could confuse get different values,
// so a wrapper that reads the wrong one gives a visibly wrong answer.
class WrappersTable : public testing_support::WorldTest {
protected:
    WrappersTable() {
        sim::Entity& player = world.entities.player();
        player.model = kPlayerModel;
        player.position = {1, 2, 3};
        player.heading = 1.5f;
        // Room 0x44 and interior 0x55 come back in decimal, as "68" and "85"; two different values
        // show up a swap of the two.
        player.room = 0x44;
        player.interior = 0x55;
        player.ped_state = true;
        player.fixture_model = true;
        player.group = {0, 9};
        // 0xaaaa is the "43690" of the reading row. The setting row then changes it to 0xbbbb,
        // which reads back as 48059.
        player.relationship_group = 0xaaaa;
        // The local reference hides the member of the same name, so the member has to be reached
        // through this->. The same holds for the crate, the car and the friend below.
        this->player = player.handle;

        sim::Entity crate;
        crate.type = sim::kObjectType;
        crate.model = kCrateModel;
        crate.position = {10, 0, 0};
        crate.visible = false;
        crate.script_entity = 0x77;
        // Two 64-bit words whose bytes all differ, so the order of the bytes can be checked: in
        // little-endian memory the first word reads 08 07 06 05 04 03 02 01.
        crate.owner_script = {0x0102030405060708, 0x1112131415161718};
        crate.script_number = 0x1234;
        this->crate = world.entities.add(crate).handle;

        sim::Entity car;
        car.type = sim::kVehicleType;
        car.position = {30, 0, 0};
        this->car = world.entities.add(car).handle;

        sim::Entity friend_ped;
        // Half a unit from the player at (1, 2, 3), while the crate at (10, 0, 0) is almost 10
        // units away. The is_ped_near_point row relies on this gap for its "true false".
        friend_ped.position = {1.5f, 2, 3};
        this->friend_ped = world.entities.add(friend_ped).handle;

        // The box is relative to the entity. With the crate at (10, 0, 0) it spans (9, -1, 0) to
        // (11, 1, 2) in the world, which puts the top face that the ray row hits at z = 2.
        world.models.shapes[kCrateModel] = {{-1, -1, 0}, {1, 1, 2}};
        // The two boxes share a centre but not a size or an id. (92, 92, 0) lies in this one and
        // outside the collision box, so a wrapper that asked the wrong list would not answer 0 for
        // it.
        world.interiors.push_back({{90, 90, -10}, {110, 110, 10}, 0x99});
        world.collision_interiors.push_back({{95, 95, -10}, {105, 105, 10}, 0x100});
        world.entities.player_group = {5, 6};
        // Keyed by the pair that the read_set_entity_array row asks for, 0x99 and 7; the two
        // members give its "2 entries".
        world.entity_sets[{0x99, 7}] = {{this->crate.index, this->crate.tag},
                                        {this->car.index, this->car.tag}};
        world.inventories.played = sim::kFirstProtagonist;
        world.inventories.partner = sim::kSecondProtagonist;
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kFirstInventory},
                                          {sim::kSecondProtagonist, kSecondInventory}};
        // This item is in the second inventory alone. The is_item_in_inventories row passes both,
        // first one first, so a search that stopped after the first would answer false.
        world.inventories.add(kSecondInventory, {sim::make_guid(3), 0x6a6a, 0, {}, 0, 1});
        world.inventories.add(kFirstInventory,
                              {sim::make_guid(4), 0x7e41c1e, 0, sim::make_guid(5), 0x77, 1234});
    }
    EntityHandle player, crate, car, friend_ped;
};

// ---- 2. The table: every wrapper once, then what the changing ones did -------------------------

TEST_F(WrappersTable, EveryWrapperOnceThroughTheGame) {
    // A handle of any other entity reads "?", so a wrong entity fails the comparison instead of
    // passing for "none".
    auto handle_text = [this](const EntityHandle& h) {
        return h == player ? "the player" : h == crate ? "the crate" : h.is_none() ? "none" : "?";
    };
    // Kinds besides None and Object fold into "other"; the car's answer therefore shows just that
    // it is neither of those two.
    auto kind_text = [](EntityKind kind) {
        return kind == EntityKind::None ? "none" : kind == EntityKind::Object ? "object" : "other";
    };
    // Lives in the test body, outside the tick, because its address is compared after the run.
    // Bytes 64 and 65 hold 0xfe and 0xca, which a little-endian read takes as the word 0xcafe.
    alignas(8) std::array<uint8_t, 80> safe_request{};
    safe_request[64] = 0xfe;
    safe_request[65] = 0xca;
    // The call is kept as a function because the rows are built outside the tick and have to run
    // inside it. The name is used for the failure message.
    struct Row {
        const char* name;
        std::function<std::string()> call;
        std::string expected;
    };
    // The rows share one world and run from top to bottom, so their order matters. Readings of the
    // player's place and of the crate come before the rows that move or delete them; a new reading
    // row belongs above those.
    const std::vector<Row> rows = {
        {"is_entity_present", [&] { return show(is_entity_present(crate)); }, "true"},
        {"is_entity_present, no entity", [&] { return show(is_entity_present({})); }, "false"},
        {"is_entity_visible", [&] { return show(is_entity_visible(crate)); }, "false"},
        {"is_entity_object", [&] { return show(is_entity_object(crate)); }, "true"},
        {"is_entity_object, a ped", [&] { return show(is_entity_object(player)); }, "false"},
        {"get_entity_kind",
         [&] {
             return fmt::format("{} {} {}", show_with(get_entity_kind(crate), kind_text),
                                show_with(get_entity_kind(car), kind_text),
                                show_with(get_entity_kind({}), kind_text));
         },
         "object other none"},
        {"get_entity_model",
         [&] {
             return show_with(get_entity_model(player),
                              [](uint64_t m) { return fmt::format("{:#x}", m); });
         },
         "0x122223333"},
        {"get_entity_position", [&] { return show_with(get_entity_position(player), text); },
         "(1, 2, 3)"},
        {"get_entity_heading_radians", [&] { return show(get_entity_heading_radians(player)); },
         "1.5"},
        {"get_entity_heading_degrees",
         [&] {
             // 1.5 radians are 1.5 * 180 / pi = 85.9437 degrees. Three decimals keep the float's
             // last digits out of the comparison.
             return show_with(get_entity_heading_degrees(player),
                              [](float d) { return fmt::format("{:.3f}", d); });
         },
         "85.944"},
        {"get_entity_room", [&] { return show(get_entity_room(player)); }, "68"},
        {"get_entity_interior", [&] { return show(get_entity_interior(player)); }, "85"},
        {"get_interior_at",
         [&] {
             return show(get_interior_at({100, 100, 0})) + " " + show(get_interior_at({}));
         },
         "153 0"},
        {"get_collision_interior_at",
         [&] {
             return show(get_collision_interior_at({100, 100, 0})) + " " +
                    show(get_collision_interior_at({92, 92, 0}));
         },
         "256 0"},
        {"read_entity_ownership",
         [&] {
             // 0x77 is the crate's script_entity. The population was not set for the crate, and
             // the row expects 0 for it.
             return show_with(read_entity_ownership(crate), [](const EntityOwnership& o) {
                 return fmt::format("script {:#x}, population {}", o.script, o.population);
             });
         },
         "script 0x77, population 0"},
        {"get_entity_owner_script",
         [&] {
             // Two hex digits per byte in memory order, joined without a gap, so the 16 bytes make
             // 32 characters.
             auto describe = [](const std::optional<OwnerScript>& owner) {
                 return owner ? fmt::format("{:02x}", fmt::join(*owner, "")) : "none";
             };
             // The player was given no owner script. That has to come back as a success holding
             // nothing, "none", and not as an error.
             return show_with(get_entity_owner_script(crate), describe) + " " +
                    show_with(get_entity_owner_script(player), describe);
         },
         "08070605040302011817161514131211 none"},
        {"read_entity_script_pair", [&] { return show(read_entity_script_pair(crate)); }, "true"},
        {"check_entity_triple", [&] { return show(check_entity_triple(player)); }, "true"},
        {"get_model_extents",
         [&] {
             return show_with(get_model_extents(kCrateModel),
                              [](const std::optional<ModelExtents>& e) {
                                  return e ? text(e->minimum) + " to " + text(e->maximum) : "none";
                              });
         },
         "(-1, -1, 0) to (1, 1, 2)"},
        {"probe_ray",
         [&] {
             // The ray falls straight down from z = 10 to z = -10 through the middle of the crate
             // and meets its top face first, at (10, 0, 2).
             return show_with(probe_ray({10, 0, 10}, {10, 0, -10}, {}, 0),
                              [&](const std::optional<ProbeHit>& hit) {
                                  // handle_text returns a plain character pointer, and two
                                  // pointers cannot be joined with +; the std::string makes the
                                  // first + a string operation.
                                  return hit ? std::string(handle_text(hit->entity)) + " at " +
                                                   text(hit->point)
                                             : "no hit";
                              });
         },
         "the crate at (10, 0, 2)"},
        {"world_to_screen",
         [&] {
             return show_with(world_to_screen({0, 10, 0}), [](const std::optional<ScreenPoint>& p) {
                 return p ? fmt::format("({}, {})", p->x, p->y) : "off screen";
             });
         },
         "(0.5, 0.5)"},
        {"get_player_ped", [&] { return show_with(get_player_ped(), handle_text); }, "the player"},
        {"get_player_position", [&] { return show_with(get_player_position(), text); },
         "(1, 2, 3)"},
        {"get_player_heading_radians", [&] { return show(get_player_heading_radians()); }, "1.5"},
        {"is_ped_state", [&] { return show(is_ped_state(player)); }, "true"},
        {"is_ped_flag_set", [&] { return show(is_ped_flag_set(player)); }, "false"},
        {"is_ped_near_point",
         [&] {
             return show(is_ped_near_point(
                        {player.index, player.tag, friend_ped.index, friend_ped.tag})) +
                    " " +
                    show(is_ped_near_point({player.index, player.tag, crate.index, crate.tag}));
         },
         "true false"},
        {"get_ped_group",
         [&] { return show(get_ped_group(player)) + " " + show(get_ped_group(crate)); },
         "true false"},
        {"read_player_group_pair",
         [&] {
             return show_with(read_player_group_pair(), [](const std::array<uint64_t, 2>& pair) {
                 return fmt::format("{}, {}", pair[0], pair[1]);
             });
         },
         "5, 6"},
        {"get_ped_relationship_group", [&] { return show(get_ped_relationship_group(player)); },
         "43690"},
        {"set_ped_relationship_group",
         [&] {
             // The setter's text is stored first because C++ does not fix which operand of + is
             // evaluated first. In one expression the reading could run before the setting and
             // still answer 43690.
             const std::string set = show(set_ped_relationship_group(player, 0xbbbb));
             return set + " " + show(get_ped_relationship_group(player));
         },
         "ok 48059"},
        {"set_ped_blocking_events", [&] { return show(set_ped_blocking_events(player, true)); },
         "ok"},
        {"check_fixture_model", [&] { return show(check_fixture_model(player)); }, "true"},
        {"read_story_characters",
         [&] {
             return show_with(read_story_characters(), [](const StoryCharacters& c) {
                 return fmt::format("{:#x} {:#x}", c.played, c.partner);
             });
         },
         fmt::format("{:#x} {:#x}", sim::kFirstProtagonist, sim::kSecondProtagonist)},
        {"find_active_protagonist",
         [&] {
             return show_with(find_active_protagonist(), [](const std::optional<uint32_t>& id) {
                 return id ? fmt::format("{:#x}", *id) : "none";
             });
         },
         fmt::format("{:#x}", sim::kFirstProtagonist)},
        {"find_player_character",
         [&] {
             return show_with(find_player_character(player), [&](const PlayerCharacter& c) {
                 return fmt::format("{} {:#x} {:#x}", handle_text(c.ped), c.model, c.inventory);
             });
         },
         "the player 0x122223333 0x111100000001"},
        {"is_item_in_inventories",
         [&] {
             const std::array<uint64_t, 2> inventories{kFirstInventory, kSecondInventory};
             return show(is_item_in_inventories({1, 0x6a6a, 5}, inventories, {}));
         },
         "true"},
        {"read_item_value",
         [&] {
             return show_with(
                 read_item_value(kFirstInventory, sim::make_guid(4)),
                 [](const std::optional<GameItemRecord>& r) {
                     return r ? fmt::format("{:#x} {:#x} {}", r->kind, r->word, r->value) : "none";
                 });
         },
         "0x7e41c1e 0x77 1234"},
        {"submit_safe_move", [&] { return show(submit_safe_move(safe_request)); }, "1"},
        {"read_set_entity_array",
         [&] {
             return show_with(read_set_entity_array(0x99, 7),
                              [](const std::vector<EntityListEntry>& list) {
                                  // The row checks the number of entries and not which entities
                                  // they are.
                                  return fmt::format("{} entries", list.size());
                              });
         },
         "2 entries"},
        {"apply_entity_setting", [&] { return show(apply_entity_setting(crate, 5)); }, "ok"},
        {"apply_entity_setting_2", [&] { return show(apply_entity_setting_2(crate, 6)); }, "ok"},
        {"place_entity_at",
         [&] {
             return show(place_entity_at(crate, {11, 12, 13}));
         },
         "ok"},
        {"place_player_at",
         [&] {
             return show(place_player_at(player, {7, 8, 9}));
         },
         "ok"},
        {"order_ped_to",
         [&] {
             return show(order_ped_to(friend_ped, {20, 21, 22}, 1.25f));
         },
         "ok"},
        {"claim_entity", [&] { return show(claim_entity(friend_ped)); }, "ok"},
        {"delete_entity", [&] { return show(delete_entity(crate)); }, "ok"},
        {"delete_vehicle", [&] { return show(delete_vehicle(car)); }, "ok"},
    };
    std::vector<std::string> answers;
    // Inside the tick the answers are just collected. The comparisons come afterwards, so a wrong
    // answer does not keep the later rows from being called.
    run([&] {
        for (const Row& row : rows)
            answers.push_back(row.call());
    });
    // Must stop the test when it fails: the loop below indexes answers by row and would read past
    // its end if the tick had broken off early.
    ASSERT_EQ(answers.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(answers[i], rows[i].expected) << rows[i].name;

    // What the changing wrappers did to the world.
    sim::Entity& crate_now = *world.entities.find(crate);
    // The two setting rows write under different hashes with different values, 5 and 6, so a
    // wrapper calling the other's native would be seen here.
    EXPECT_THAT(crate_now.settings, ElementsAre(Pair(sim::native::kEntitySetting.hash, 5u),
                                                Pair(sim::native::kEntitySecondSetting.hash, 6u)));
    EXPECT_EQ(crate_now.position, (Vector3{11, 12, 13}));
    // The crate's record can still be found after its deletion, with the flag set. The claim does
    // not come from the claim_entity row, which is given the friend.
    EXPECT_TRUE(crate_now.claimed && crate_now.deleted);
    EXPECT_TRUE(world.entities.find(car)->deleted);
    EXPECT_EQ(world.entities.find(player)->position, (Vector3{7, 8, 9}));
    EXPECT_EQ(world.entities.find(player)->relationship_group, 0xbbbbu);
    EXPECT_TRUE(world.entities.find(player)->blocking_events);
    const sim::Entity& friend_now = *world.entities.find(friend_ped);
    // The order has to be there before the next two lines look into it, so this check ends the
    // test if it is missing.
    ASSERT_TRUE(friend_now.order.has_value());
    EXPECT_EQ(friend_now.order->to, (Vector3{20, 21, 22}));
    EXPECT_EQ(friend_now.order->value, 1.25f);
    EXPECT_TRUE(friend_now.claimed);
    EXPECT_FALSE(friend_now.deleted) << "claimed, not removed";
    ASSERT_EQ(world.safe_moves.size(), 1u);
    // The double read the word from bytes 64 and 65 of the request, and the address below shows
    // that it was handed this very buffer and not a copy.
    EXPECT_EQ(world.safe_moves[0].word, 0xcafeu);
    EXPECT_EQ(world.safe_moves[0].address, reinterpret_cast<uint64_t>(safe_request.data()));
}

}  // namespace
