// The game's own objects outdoors, as the yard, the outside edits and the lot checks see them:
// whether an entity is a static outdoor object that may be copied or moved, where it stands with
// its tint, and the text of a point in the world.
// Threads: the script thread only (natives); `format_point` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "yard/yard_pose.hpp"

namespace marrowick {

// None when the entity is a static outdoor object (one that may be copied or moved); else the
// first reason it is not, which means the object must not be touched: "no entity", "gone", "not
// an object the game moves", "in an interior", "hidden", "not static", "population", "a
// mission's", "attached", "a door", "a script's". A failed native call is the failure.
Result<std::optional<std::string>> check_static_outdoor_object(EntityHandle entity);

// Where an object stands, its heading in degrees and its tint (the object's 32-bit word that
// the game gives beside its pose, also read as the low half of its model by the lot checks).
// Asked in that order: the position, the heading and the tint; the first failure is the answer.
Result<YardPose> read_object_pose(EntityHandle entity);

// "{:.1} {:.1} {:.1}".
std::string format_point(float x, float y, float z);
std::string format_point(const Vector3& at);

}  // namespace marrowick
