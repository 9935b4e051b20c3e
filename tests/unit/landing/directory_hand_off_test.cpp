// Quick warp from the directory to the landing, inside real ticks against the game double: the
// directory's controller makes the request through quick warp's own operations when the player
// picks Quick warp on an owned home, leaves the pause menu, and offers it until it starts; the
// landing then holds the player at the entrance and puts them on the home's floor. Only the
// directory's records, its input handler and its panel's start stand in for the real ones;
// quick warp is reached through the directory's own table of the parts it calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "catalogue/catalogue.hpp"
#include "directory/directory_controller.hpp"
#include "directory/directory_seams.hpp"
#include "directory/directory_window.hpp"
#include "landing/landing.hpp"
#include "landing/quick_warp.hpp"
#include "lib/activity_board.hpp"
#include "listings/directory_selection.hpp"
#include "settings/settings.hpp"
#include "support/unit/owned_home_world.hpp"

namespace {

using marrowick::CommandKind;
using marrowick::DirectoryCommand;
using marrowick::DirectoryInput;
using marrowick::DirectoryListing;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::InputKind;
using marrowick::QueuedInput;
using marrowick::WindowShared;
using ::testing::ElementsAre;

std::shared_ptr<WindowShared>* panel_window = nullptr;

// The records show the profile's settings and the owned home "Rise", first in the list.
DirectoryRecords records_with_rise() {
    DirectoryRecords records;
    records.settings = *marrowick::read_settings();
    records.ownership_unavailable = false;
    for (const marrowick::Property& row : marrowick::copy_property_table()) {
        if (row.key != 0x1a2b0001) continue;
        DirectoryListing listing;
        listing.name = row.name;
        listing.price = row.price;
        listing.kind = static_cast<uint32_t>(row.source);
        listing.extra = row.kind;
        listing.key = row.key;
        listing.item = row.item;
        listing.at = {row.x, row.y, row.z};
        listing.owned = true;
        records.listings.push_back(listing);
    }
    return records;
}

// The directory's own table with its records, input handler and panel start replaced: quick
// warp's operations and the waypoint stay those that the directory calls in the game.
marrowick::DirectorySeams hand_off_seams() {
    marrowick::DirectorySeams seams = marrowick::directory_seams();
    seams.refresh_records = [](const marrowick::HomesMap&) {
        return marrowick::DirectoryRecordsHandle(
            std::make_shared<DirectoryRecords>(records_with_rise()));
    };
    seams.apply_input = [](DirectoryView&, const DirectoryRecords&, const DirectoryInput& input) {
        if (input.kind == InputKind::Activate)
            return DirectoryCommand{CommandKind::QuickWarp, 0, 0};
        return DirectoryCommand{};
    };
    seams.start_panel = [](marrowick::PanelStart,
                           std::shared_ptr<WindowShared> window) -> marrowick::Status {
        *panel_window = std::move(window);
        return {};
    };
    return seams;
}

class DirectoryHandOff : public testing_support::OwnedHomeWorld {
protected:
    DirectoryHandOff() {
        panel_window = &window;
        seams = hand_off_seams();
        marrowick::replace_directory_seams(&seams);
    }
    ~DirectoryHandOff() override {
        marrowick::replace_directory_seams(nullptr);
        panel_window = nullptr;
    }
    // One frame of the game: the landing's step, then the directory's, as the tick orders them.
    void frame(int milliseconds) {
        clock.advance(std::chrono::milliseconds(milliseconds));
        run([] {
            marrowick::landing_tick();
            marrowick::directory_tick();
        });
    }
    void queue(const QueuedInput& input) {
        std::lock_guard lock(window->mutex);
        window->caught_up = true;
        window->queue.push_back(input);
    }

    marrowick::DirectorySeams seams{};
    std::shared_ptr<WindowShared> window;
};

TEST_F(DirectoryHandOff, QuickWarpChosenInTheDirectoryLandsThePlayerOnTheHomesFloor) {
    marrowick::DirectoryControllerStart start;
    start.mission_flag = mission_flag();
    start.first_check = marrowick::now();
    marrowick::start_directory_controller(std::move(start));
    frame(0);  // free roam seen
    world.gates.pause_menu = true;
    marrowick::select_directory();
    frame(0);
    frame(100);
    ASSERT_NE(window, nullptr) << "the directory did not open";

    DirectoryInput activate;
    activate.kind = InputKind::Activate;
    queue({activate, false});
    frame(200);
    EXPECT_FALSE(world.gates.pause_menu) << "the directory left the pause menu for the warp";
    // The next frames offer the request until the game is back in play; then it starts.
    for (int frames = 0; frames < 10 && !marrowick::is_landing_under_way(); ++frames)
        frame(16);
    ASSERT_TRUE(marrowick::is_landing_under_way());
    EXPECT_THAT(lines("quick warp: "),
                ElementsAre("quick warp: 1a2b0001 land at 100.0 50.0 on owned entrance 1a2b0001, "
                            "111.8034 m from the player at 0.0 0.0 1.0: held there at 11.0, "
                            "frozen, until it is met"));
    EXPECT_EQ(player().position, kEntrance);
    EXPECT_TRUE(player().frozen);

    // The floor is met on three ticks in a row, the player put on it and watched for 3 s.
    for (int frames = 0; frames < 400 && marrowick::is_landing_under_way(); ++frames)
        frame(16);
    EXPECT_FALSE(marrowick::is_landing_under_way());
    EXPECT_FALSE(player().frozen);
    EXPECT_EQ(player().position, (sim::Vector3{kEntrance.x, kEntrance.y, kFloor + 1}));
    EXPECT_THAT(lines("land: "),
                ElementsAre(::testing::StartsWith("land: put on the ground met at 100.0 50.0 11.0"),
                            "land: landed: the player stands at 100.0 50.0 11.0, interior 0x4d200, "
                            "0.0 m from where put, no fall"));
}

}  // namespace
