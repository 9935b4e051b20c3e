// What the home state does to the world of the current home between edits: the world emptied
// when the player leaves a place (the program's changes of pieces of other places taken back),
// the copy of a moved built piece that the game made confirmed or given up, and the pieces of a
// lot outdoors found again from the saved layout's rows.
// Threads: the script thread only (natives), under the home state's lock.
#pragma once

#include <optional>

#include "home/world/home_world.hpp"
#include "layouts/layout_file.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "props/piece_key.hpp"

namespace marrowick {

// Empties the live pieces, their variant groups and the replay's counts. The outdoor anchor, a
// pending creation and the records of changed pieces are kept only for the room points given
// (the first kept place's, the second kept place's); every other record is taken back
// (`revert_piece`) and dropped, or, when that fails, logged as "home: restore failed: {}" and
// kept.
void reset_home_world(HomeWorld& world, const std::optional<Vector3>& first_kept,
                      const std::optional<Vector3>& second_kept);

// Takes the first finished home piece that the game made. For the pending piece, once its
// record is found and the entity is there with the piece's model, the copy is confirmed: the
// live piece and the record take the entity, which is shown and given the piece's tint. Any
// other finished piece is a stray and deleted. With nothing finished, a pending piece that no
// creation is busy with any longer is given up (the piece may not move again until the game is
// restarted) and its record taken back: "The game did not confirm the copy" in the player's
// language, or the revert's failure. A native's failure is the answer.
Status confirm_piece_copies(HomeWorld& world);

// The live pieces of a lot outdoors: for each layout row of a built piece of that room point, a
// live piece already found, else the record of its change, else the game's static outdoor object
// of the model at the row's place (unless a hide of the model lies there). They replace the
// world's live pieces, with that room point as the outdoor anchor.
Status collect_outdoor_pieces(HomeWorld& world, const Vector3& room_point,
                              const HomeLayout& layout);

// The entity that shows the piece: the live piece's own, else the last one found while it still
// stands there, else (with probing allowed) one that a probe through the piece's place meets.
std::optional<EntityHandle> find_piece_entity(const HomeWorld& world, const PieceKey& key,
                                              const std::optional<EntityHandle>& last, bool probe);

// Present, of the key's model, less than 0.15 from its position, an object and visible.
bool is_piece_entity_at(const PieceKey& key, EntityHandle entity);

}  // namespace marrowick
