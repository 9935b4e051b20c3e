// One change of a look applied to one entity of an interior, or taken back: its visibility for a
// hidden piece, its place and heading for a moved one.
// Threads: the script thread only (natives).
#pragma once

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "props/piece_change.hpp"

namespace marrowick {

// `restore` brings the entity back as built; otherwise the look is applied. Answers whether
// anything changed: a hidden piece's visibility, a moved object's place (it stays when it lies
// within 0.05 of the wanted one on every axis; only an object is placed) or its heading (turned
// when more than 1 degree off and not already set to that heading by this program). An added
// piece is nothing to do here.
Result<bool> apply_piece_change(EntityHandle entity, Vector3 current, const PieceChange& change,
                                bool restore);

}  // namespace marrowick
