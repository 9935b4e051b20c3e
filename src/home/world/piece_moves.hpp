// What the furniture editor and the saved layout ask of a piece of the current home: move it to
// a placement, take it away, put it back as the game built it, and, when the player enters a
// home, bring every piece of the interior to where its saved edit puts it. A set object is
// moved itself; a piece of the interior's own list or a static set member is hidden by a model
// hide and shown by a copy that a creation task makes; an added piece is an entity made for it.
// The functions work on the `HomeWorld` of the home state, whose lock the caller holds.
// Threads: the script thread only (natives), under the home state's lock;
// `remove_matching_pieces` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "home/world/home_world.hpp"
#include "layouts/layout_file.hpp"
#include "lib/result.hpp"
#include "natives/pose.hpp"

namespace marrowick {

// Done: the world shows the target now, or nothing was needed. Waiting: the piece's entity is
// being made or the creation service is busy; the caller asks again on a later tick.
enum class MoveOutcome : uint8_t { Done, Waiting };

// Moves the piece to the target, or without one takes it away (an added piece is deleted, a
// game piece hidden). A refusal is the player's text in their language ("Furniture changed",
// "Restart before moving this piece", ...); a native's failure is its text. What was done
// before a refusal or a failure stays done, but a creation that does not start takes back the
// record that the same call added. The image base is what the creation task needs.
Result<MoveOutcome> move_piece(HomeWorld& world, uint64_t image_base, const KeyedPiece& piece,
                               const std::optional<Pose>& target);

// Undoes the program's change of one piece in the world: its own entity deleted (or, for a set
// object, put back where it was built and shown), then the model hide taken back. An entity that
// is gone or of another model is left alone. The first failure is the answer.
Status revert_piece(ChangedPiece& changed);

// Replays the saved edits of the interior's pieces (the layout's rows of the world's room
// point, in file order): the edits the world shows already count as confirmed, the others are
// moved in order. It stops at the first failure or at the first move that waits; the counts are
// logged once they change ("home: {:08x} replay confirmed {}/{} edits in this interior").
Status replay_home_edits(HomeWorld& world, uint64_t image_base, uint32_t interior,
                         const HomeLayout& layout);

// Whether an added piece has a live piece of its model and room point: one that matches, or,
// when the design catalogue still has its model, one appended at the pose.
bool ensure_added_piece(HomeWorld& world, const KeyedPiece& piece, const Pose& pose);

// Removes every piece of the list that matches the key.
void remove_matching_pieces(std::vector<LivePiece>& pieces, const PieceKey& key);

}  // namespace marrowick
