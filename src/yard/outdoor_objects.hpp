// The game's own objects outdoors, as the yard and the lot checks see them: whether an entity
// is a static outdoor object that may be copied or moved, where it stands and what it is, and
// the text of a point in the world.
// Threads: the script thread only (natives); `format_point` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "natives/pose.hpp"

namespace marrowick {

// None when the entity is a static outdoor object; else the first reason it is not: "no
// entity", "gone", "not an object the game moves", "in an interior", "hidden", "not static",
// "population", "a mission's", "attached", "a door", "a script's". A failed native call is the
// failure.
Result<std::optional<std::string>> check_static_outdoor_object(EntityHandle entity);

// Where an object stands, its heading in degrees and its model hash.
struct ObjectPose {
    Pose pose;
    uint32_t model = 0;
    bool operator==(const ObjectPose&) const = default;
};

// Asked in that order: the position, the heading and the model; the first failure is the
// answer.
Result<ObjectPose> read_object_pose(EntityHandle entity);

// "{:.1} {:.1} {:.1}".
std::string format_point(float x, float y, float z);
std::string format_point(const Vector3& at);

}  // namespace marrowick
