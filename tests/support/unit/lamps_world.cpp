/*
 * Sets up one owned home and its lamps, and runs the lamps tick on a fake clock. Pieces are
 * gathered first and reach the game's pool in lay_out(), which also moves the player and the
 * entities present into the new interior. Tests then tick and look at the log lines and the native
 * calls.
 */
#include "support/unit/lamps_world.hpp"

#include <cstdlib>

#include "catalogue/catalogue.hpp"
#include "lamps/lamps_tick.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"

namespace testing_support {

LampsWorld::LampsWorld() {
    ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
    save.write("marrowick-owned.tsv",
               fmt::format("# marrowick owned 1: time, key, price, name\n{}\t{:08x}\t{}\tHome\n",
                           kBoughtAt, kHome, kPrice));
    marrowick::install_property_table(
        {{"Home", kPrice, marrowick::PropertySource::Home, 0, kHome, 0, 10, 10, 0}});
    world.install_lamp_lights(*game.image, game.game->props, game.game->lights);
    // Two units from the home's point at (10, 10, 0) in the property table.
    world.entities.player().position = {12, 10, 0};
    marrowick::lamps_game_image().set(base());
}

LampsWorld::~LampsWorld() {
    ::unsetenv(marrowick::pick_data_dir_variable().c_str());
}

size_t LampsWorld::add_piece(uint64_t model, sim::Vector3 at, uint32_t name) {
    sim::PoolEntity piece;
    piece.model = model;
    piece.position = at;
    piece.word = name;
    piece.tag = 0xFFFFFFFF;
    // The piece is held here until lay_out() copies the list, so one added afterwards is not in
    // that interior.
    pieces.push_back(piece);
    return pieces.size() - 1;
}

sim::Entity& LampsWorld::add_object(uint64_t model, sim::Vector3 at, uint32_t room,
                                    std::optional<std::vector<float>> lights, bool full) {
    sim::Entity entity;
    entity.type = sim::kObjectType;
    entity.model = model;
    entity.model_hash = model;
    entity.position = at;
    entity.room = room;
    // Still 0 before lay_out(), which then fills in the number; an object added later gets it
    // here.
    entity.interior = interior;
    sim::Entity& added = world.entities.add(entity);
    // No value means no lights are given at all, while an empty list still makes the call.
    if (lights) world.lamps.give_lights(added, full, std::move(*lights));
    return added;
}

void LampsWorld::set_box(uint64_t model, sim::Vector3 minimum, sim::Vector3 maximum) {
    // Shapes are keyed by the low 32 bits, so models 0x100000005 and 0x5 would share a box.
    world.models.shapes[static_cast<uint32_t>(model)] = {minimum, maximum};
}

uint32_t LampsWorld::lay_out(std::vector<uint32_t> sets) {
    sim::PoolInterior pool;
    for (uint32_t set : sets)
        pool.defined.push_back({set, 0});
    // Moved only after the loop above has read the sets.
    pool.active = std::move(sets);
    pool.entities = pieces;
    interior = game.game->interiors.add(pool);
    world.interiors.push_back({{-50, -50, -10}, {50, 50, 10}, interior});
    world.entities.player().interior = interior;
    for (sim::Entity& entity : world.entities.all())
        entity.interior = interior;
    return interior;
}

void LampsWorld::tick(double seconds) {
    clock.advance(marrowick::seconds_f(seconds));
    run(marrowick::lamps_tick);
}

std::vector<std::string> LampsWorld::lamp_lines() {
    std::vector<std::string> lines;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with("lamps: ")) lines.push_back(line);
    }
    // With 3 lines seen and 5 now in the log, this returns the last 2. The count covers lamp lines
    // alone and relies on the log only growing between calls.
    std::vector<std::string> fresh(lines.begin() + static_cast<long>(lines_seen_), lines.end());
    lines_seen_ = lines.size();
    return fresh;
}

size_t LampsWorld::calls_of(uint64_t hash) const {
    size_t count = 0;
    for (const sim::NativeCallRecord& call : game.game->natives.calls())
        count += call.hash == hash ? 1 : 0;
    return count;
}

}  // namespace testing_support
