// What an adopted animal does now and then once it stands in the world: a farm animal plays one
// of its species' idle actions on the ground where it stands in the yard; a dog or cat walks to
// a piece of furniture that the owner added to its home and drinks there (a dog at the drinking
// design, a cat at the drinking design) or naps (a cat on the napping design). Each action is
// one call of the game's idle native.
//
// A piece's heading h (degrees) turns into radians; the approach point and the action's place
// lie at (x + d sin h, y - d cos h) from the piece, d the design's or the action's distance.
// Threads: the script thread only (natives), with the pets table's lock held by the caller.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "pets/pets_table.hpp"

namespace marrowick {

// The drinking and napping designs.
inline constexpr uint64_t kDrinkingDesign = 0xc7416b1de292f417;
inline constexpr uint64_t kNappingDesign = 0x791cd8be171477ca;

enum class IdleOutcome : uint8_t { Nothing, Done };

// One idle step of the animal, once its next-idle time has come (set here to now + 8 s):
// nothing to do, done, or the refusal ("the animal is off the lot", "no open ground under the
// animal", the furniture's texts). The record's idle step, furniture tries and last action
// change as the step goes.
Result<IdleOutcome> resident_idle_step(PetRecord& record, EntityHandle animal, const Vector3& at);

// The dog's or cat's action of the step's word ("drink", "nap") at the live piece of one saved
// addition of the design: "blocked furniture approach", "unmeasured animal, action or
// furniture", "choose a nearby floor piece", the saved interior's texts, or a native's failure.
Status use_pet_furniture(PetRecord& record, EntityHandle animal, const Vector3& at,
                         std::string_view word, uint64_t design, uint64_t instance);

}  // namespace marrowick
