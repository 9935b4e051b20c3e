// The visiting partner through the real library, in the shipped world: the owner of 14 Larkspur
// Rise placed a guest chair in the home's layout and chose the Rise for the partner's visits.
// The player (the first protagonist) and the partner (the second, a ped of the story script that
// the tick's game script runs) stand still in the room; the library sends the partner to the
// chair's seat once, and the walking request reaches the game with the seat point.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/world/home_fixtures.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "lib/clock.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/rise_through_the_library.hpp"

namespace {

using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint32_t kRise = 0x1a2b0001;
constexpr uint64_t kGuestChair = 0x4c6de926ef25f81e;
constexpr uint32_t kStoryScriptName = 0x5b5eeffe;

class PartnerEndToEnd : public testing_support::RiseThroughTheLibrary {
protected:
    void SetUp() override {
        RiseThroughTheLibrary::SetUp();
        for (const sim::ShippedInterior& each : laid) {
            if (each.key == kRise) home = each;
        }
        world.models.add_furniture();
        game.game->creation.set_object_script();
        world.player_interior_by_zones = true;
        // On the room's floor below the room point, clear of the Rise's own pieces.
        world.probes.ground_z = home.room_point.z - sim::kFloorBelowRoomPoint;
        chair_at = {home.room_point.x - 1.0f, home.room_point.y - 2.0f, world.probes.ground_z};
        // Heading 90: the chair faces east, its front point 0.7 m east of the seat.
        game.root.write("profile/marrowick-layout.tsv",
                        fmt::format("# marrowick layout 2\nhome\t1a2b0001\t1767225600\t0\t0\t0\n"
                                    "add\t77\t{}\t{}\t{}\t{:016x}\t{}\t{}\t{}\t90\nend\n",
                                    home.room_point.x, home.room_point.y, home.room_point.z,
                                    kGuestChair, chair_at.x, chair_at.y, chair_at.z));
        game.root.write("profile/marrowick-partner.tsv",
                        "# marrowick partner 1\n1a2b0001\t1767225600\t385000\n");
        world.inventories.played = sim::kFirstProtagonist;
        world.inventories.partner = sim::kSecondProtagonist;
        sim::Entity& player = world.entities.player();
        player.position = {chair_at.x + 2.0f, chair_at.y + 1.5f, chair_at.z + 1.0f};
        player.group = character(sim::kFirstProtagonist);
        sim::Entity ped;
        ped.position = {chair_at.x + 2.0f, chair_at.y, chair_at.z + 1.0f};
        ped.interior = home.interior;
        ped.population = 8;
        ped.group = character(sim::kSecondProtagonist);
        story = {ped.group[0], ped.group[1]};
        partner = world.entities.add(ped).handle;
        world.entities.player_group = {partner.index, partner.tag};
        enter();
    }
    std::array<uint64_t, 2> character(uint32_t id) {
        sim::Entity entity;
        entity.type = 9;
        entity.present = false;
        entity.character_id = id;
        const sim::EntityHandle handle = world.entities.add(entity).handle;
        return {handle.index, handle.tag};
    }
    std::optional<std::string> line_starting(const std::string& start) const {
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(start)) return line;
        }
        return std::nullopt;
    }
    std::string lines() const {
        std::string text;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("partner") || line.starts_with("home") ||
                line.starts_with("script")) {
                text += line + "\n";
            }
        }
        return text;
    }

    sim::ShippedInterior home{};
    sim::Vector3 chair_at;
    sim::EntityHandle partner;
    sim::EntityHandle story;
};

TEST_F(PartnerEndToEnd, ThePartnerWalksToTheGuestChairOfTheChosenHome) {
    ASSERT_TRUE(frames_until([&] {
        return line_starting("script tick: running as game script").has_value();
    })) << lines();
    // The partner is the story script's ped, of the game script that the tick runs as.
    const std::string running = *line_starting("script tick: running as game script ");
    const auto script = static_cast<uint32_t>(
        std::stoul(running.substr(std::string("script tick: running as game script ").size())));
    world.entities.find(partner)->script_entity = script;
    world.entities.find(story)->story_script = std::array<uint32_t, 2>{script, 15};
    world.entities.script_word_hashes.push_back({script, kStoryScriptName});

    ASSERT_TRUE(frames_until([&] {
        return line_starting("home: 1a2b0001 replay confirmed 1/1").has_value();
    })) << lines();
    ASSERT_TRUE(frames_until([&] { return !world.entities.chair_walks.empty(); })) << lines();
    const auto& walk = world.entities.chair_walks.front();
    EXPECT_EQ(walk.ped, partner);
    EXPECT_EQ(walk.seat, (sim::Vector3{chair_at.x, chair_at.y, chair_at.z + 0.47f}));
    const std::optional<std::string> requested =
        line_starting("partner: one walking request at 1a2b0001, saved chair ");
    ASSERT_TRUE(requested) << lines();
    EXPECT_THAT(*requested, ::testing::HasSubstr(", target ["));

    // The partner sits: no second request while the pair stays in the home.
    for (int frame = 0; frame < 80; ++frame) {
        clock->advance(0.25);
        game.game->thread.run_frames(1);
    }
    EXPECT_EQ(world.entities.chair_walks.size(), 1u);
}

}  // namespace
