// What a look of an interior does to the interior's own pieces: its changes from the pieces
// table, the changes of another look that must be taken back, and their application: model
// hides for the pieces of no entity set, visibility, place and heading for the entities of the
// interior's sets. The objects that a look adds are kept by placed_objects.hpp.
// Threads: the script thread only (natives); the three queries of the pieces table any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "property_rows/property.hpp"
#include "props/piece_change.hpp"

namespace marrowick {

// The changes of every row of the place and look (compared byte for byte), in table order.
std::vector<PieceChange> find_look_changes(PropertyKey key, std::string_view look);

// The changes of every row of the place, whatever its look, in table order.
std::vector<PieceChange> find_place_changes(PropertyKey key);

// The place's changes that equal no change of the look, without repeats, in the place's order.
std::vector<PieceChange> changes_taken_back(std::span<const PieceChange> look,
                                            std::span<const PieceChange> place);

struct PieceCounts {
    uint32_t made = 0;
    uint32_t taken_back = 0;
    bool operator==(const PieceCounts&) const = default;
};

// Applies the look's hides and moves to the interior and takes back the others; counts what
// changed in the world (a hide already there, or a piece already in place, counts nothing). The
// first failure ends it. Added objects are not handled here.
Result<PieceCounts> apply_preset_pieces(uint32_t interior, std::span<const PieceChange> look,
                                        std::span<const PieceChange> taken_back);

}  // namespace marrowick
