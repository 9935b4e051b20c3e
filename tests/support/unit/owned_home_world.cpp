/*
 * Writes a small catalogue, lots, settings and ownership as files, then loads them as the program
 * would and places the player in a world that matches. The constructor writes and SetUp() loads,
 * so a derived fixture can still change the files in its own constructor. Tests then run single
 * steps in a tick and read the log by prefix.
 */
#include "support/unit/owned_home_world.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalogue/catalogue.hpp"
#include "lib/folders.hpp"
#include "lots/lots_table.hpp"
#include "settings/settings.hpp"

namespace testing_support {

OwnedHomeWorld::OwnedHomeWorld() {
    ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
    // An ofstream does not create folders, so without this the two files written below would be
    // silently missing.
    std::filesystem::create_directories(game.save_folder);
    world.follow_frames(game.game->scripts);
    world.inventories.inventory_of = {{sim::kFirstProtagonist, kCharacter}};
    tables.write("listings.tsv",
                 "# marrowick listings 1\n"
                 "1a2b0001\t5\t0\t100\t50\t11\t385000\tRise\n"
                 "1a2b0002\t5\t0\t300\t50\t11\t212000\tCottage\n");
    tables.write("safehouses.tsv",
                 "# marrowick safehouses 1\n"
                 "1a2b0003\t4\t242f09fb\t-50\t20\t5\t95000\tLock-Up\n");
    // Rise's corners span 90 to 110 by 40 to 60 round its listing at (100, 50); Cottage's are the
    // same square 200 further along x. The safehouse has no corners.
    tables.write("lots.tsv",
                 "# marrowick lots 1\n"
                 "1a2b0001\tcorner\t90\t40\t10\n"
                 "1a2b0001\tcorner\t110\t40\t10\n"
                 "1a2b0001\tcorner\t110\t60\t10\n"
                 "1a2b0001\tcorner\t90\t60\t10\n"
                 "1a2b0002\tcorner\t290\t40\t10\n"
                 "1a2b0002\tcorner\t310\t40\t10\n"
                 "1a2b0002\tcorner\t310\t60\t10\n"
                 "1a2b0002\tcorner\t290\t60\t10\n");
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // SetUp() loads the settings.
    std::ofstream(game.save_folder + "/marrowick-settings.tsv")
        << "# marrowick settings 2\n100\t100\t6\t0\t72\n# end\n";
    // Rise alone is owned; Cottage and Lock-Up are in the tables but not bought.
    std::ofstream(game.save_folder + "/marrowick-owned.tsv")
        << "# marrowick owned 1: time, key, price, name\n1767225600\t1a2b0001\t385000\tRise\n";

    sim::Entity& me = player();
    me.position = kStart;
    me.model = kModel;
    world.probes.ground_z = 0;
    // A raised floor over exactly Rise's lot; elsewhere the ground stays at 0.
    world.probes.patches.push_back({90, 40, 110, 60, kFloor});
    // Begins 1 below the floor, so a player standing right on it is inside the zone and not on its
    // edge.
    world.interiors.push_back({{90, 40, kFloor - 1}, {110, 60, kFloor + 6}, kInterior});
}

OwnedHomeWorld::~OwnedHomeWorld() {
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
}

void OwnedHomeWorld::SetUp() {
    ASSERT_TRUE(marrowick::load_settings());
    ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
    ASSERT_TRUE(marrowick::load_lots_table(tables.path()));
}

void OwnedHomeWorld::tick(void (*step)()) {
    run([step] { step(); });
}

void OwnedHomeWorld::tick_after(double seconds, void (*step)()) {
    clock.advance(marrowick::seconds_f(seconds));
    tick(step);
}

std::vector<std::string> OwnedHomeWorld::lines(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
}

uint64_t OwnedHomeWorld::mission_flag() const {
    // The flag's address in the game image, not its value.
    return game.image->address(sim::kMissionFlag);
}

void OwnedHomeWorld::switch_quick_warp_off() {
    // Puts all settings back to their defaults, so the other values loaded from the file go too.
    marrowick::replace_settings(marrowick::make_default_settings());
}

void OwnedHomeWorld::unload_floor() {
    // Leaves the ground at 0 under the lot, while the interior's zone stays where it was.
    world.probes.patches.clear();
}

}  // namespace testing_support
