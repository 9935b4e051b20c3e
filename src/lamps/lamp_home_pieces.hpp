// The lamp pieces of an owned home's saved layout: the pieces that the owner placed as lamps,
// standing at their saved poses and shown by their live pieces, which the survey counts among
// the home's lamps.
// Threads: the script thread only (natives, under the home state's lock).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "home/world/home_world.hpp"
#include "lamps/lamps_state.hpp"
#include "layouts/layout_file.hpp"
#include "listings/listing_checks.hpp"

namespace marrowick {

// The row's lamp as the world shows it: a row with a saved pose whose design is labelled as a
// lamp, which the world shows at that pose, and whose live piece has its entity.
std::optional<LampEntry> match_session_lamp(const LayoutRow& row, const HomeWorld& world);

// The rows' lamps, in row order.
std::vector<LampEntry> collect_session_lamps(std::span<const LayoutRow> rows,
                                             const HomeWorld& world);

// The lamps of the current home's saved layout while the home state holds that place's visit,
// with no copy pending, the editor closed and its layout saved in the save folder in use; none
// otherwise.
std::vector<LampEntry> list_home_lamp_pieces(uint32_t key, uint32_t interior,
                                             const ListingOwnership& identity);

}  // namespace marrowick
