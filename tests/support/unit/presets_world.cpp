/*
 * Points the mod's data folder variable at a temporary folder, records one owned home there and in
 * the property table, and puts an interior with three sets into the double's pool. Tests then
 * supply presets, either as rows in the shared table or as a file in that folder. Each pass moves
 * the clock before it runs the presets tick, and the outcome is read back from the host's log.
 */
#include "support/unit/presets_world.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "catalogue/catalogue.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "presets/presets_tick.hpp"

namespace testing_support {

PresetsWorld::PresetsWorld(std::vector<uint32_t> active_sets) : active(std::move(active_sets)) {
    ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
    save.write("marrowick-owned.tsv",
               "# marrowick owned 1: time, key, price, name\n1767225600\t1a2b0001\t5\tHome\n");
    marrowick::install_property_table(
        {{"Home", 5, marrowick::PropertySource::Home, 0, kHome, 0, 10, 10, 0}});
    world.entities.player().position = {12, 10, 0};
    sim::PoolInterior pool;
    pool.defined = {{kFirstSet, 0}, {kSecondSet, 0}, {kThirdSet, 0}};
    // The pool gets a copy; the member stays as the working list that the switch handler edits
    // later.
    pool.active = active;
    pool.disabled_sets = 2;
    interior = game.game->interiors.add(pool);
    marrowick::presets_game_image().set(base());
    marrowick::preset_objects_game_image().set(base());
}

PresetsWorld::~PresetsWorld() {
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
}

void PresetsWorld::set_presets(std::vector<marrowick::Preset> rows) {
    marrowick::PresetsTable& table = marrowick::presets_table();
    std::unique_lock lock(table.lock);
    table.rows = std::move(rows);
}

std::string PresetsWorld::choose(const std::string& text) {
    return save.write("marrowick-presets.tsv", text);
}

void PresetsWorld::let_the_game_switch_sets() {
    world.world_parts.on_set_switch = [this](const sim::SetSwitch& taken) {
        // Erasing first keeps a set listed at most once: with A and B active, switching A on again
        // gives B, A, and switching A off leaves B.
        std::erase(active, taken.set);
        if (taken.on) active.push_back(taken.set);
        game.game->interiors.set_active(taken.interior, active);
    };
}

void PresetsWorld::pass(double seconds) {
    clock.advance(marrowick::seconds_f(seconds));
    in_tick(marrowick::presets_tick);
}

std::vector<std::string> PresetsWorld::presets_lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with("presets: ")) lines.push_back(line);
    }
    return lines;
}

}  // namespace testing_support
