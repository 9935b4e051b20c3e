/*
 * Turns saved layout rows into lamp entries by checking each row against the world. The home state
 * hands over its rows and world inside a callback. Each row is tested on its own data first and
 * then against the world, and one that fails a test is dropped without an error.
 */
#include "lamps/lamp_home_pieces.hpp"

#include "home/home_state.hpp"
#include "lamps/lamp_pieces.hpp"

namespace marrowick {

std::optional<LampEntry> match_session_lamp(const LayoutRow& row, const HomeWorld& world) {
    if (!row.target || !is_lamp_label(row.key.model)) return std::nullopt;
    auto shown = is_piece_edit_confirmed(world, row.key, row.target);
    // A native that fails leaves the piece out of this pass; the next pass asks again.
    if (!shown || !*shown) return std::nullopt;
    auto live = find_live_piece(world, row.key);
    if (!live || !live->entity) return std::nullopt;
    return LampEntry{row.key.model, static_cast<int32_t>(row.key.tag), *live->entity};
}

std::vector<LampEntry> collect_session_lamps(std::span<const LayoutRow> rows,
                                             const HomeWorld& world) {
    std::vector<LampEntry> lamps;
    for (const LayoutRow& row : rows) {
        if (auto lamp = match_session_lamp(row, world)) lamps.push_back(*lamp);
    }
    return lamps;
}

std::vector<LampEntry> list_home_lamp_pieces(uint32_t key, uint32_t interior,
                                             const ListingOwnership& identity) {
    // Stays empty when with_current_home does not run the callback, so no visit reads the same as
    // no lamps.
    std::vector<LampEntry> lamps;
    (void)with_current_home(key, interior, identity, [&](const HomeVisit&, const HomeState& state) {
        lamps = collect_session_lamps(state.layout.rows, state.world);
    });
    return lamps;
}

}  // namespace marrowick
