#include "props/made_pieces.hpp"

#include <string>

#include "lib/vector3.hpp"
#include "making/task/creation_receivers.hpp"
#include "natives/entity_actions.hpp"
#include "props/tracked_headings.hpp"

namespace marrowick {
namespace {

// On the script thread, inside the making tick. A piece that could not be turned or placed is
// kept all the same: it stands where the game put it, and the failure goes into the line.
Status receive_piece(const MadeCreation& made) {
    const Status turned =
        set_heading_tracked(made.entity, made.task.heading_radians * kDegreesPerRadian);
    const Status placed = place_entity_at(made.entity, made.task.at);
    keep_creation_result({made.task, made.entity});
    if (!turned) return fail("not turned: " + turned.error());
    if (!placed) return fail("not turned: " + placed.error());
    return {};
}

}  // namespace

void register_piece_creation_receivers() {
    for (CreationKind kind :
         {CreationKind::Object, CreationKind::TaggedObject, CreationKind::HomePiece}) {
        register_creation_receiver(kind, receive_piece);
    }
}

}  // namespace marrowick
