// The props tick: it puts one game object of the sign's model at each wanted for-sale sign,
// gives it the program's drawable (the sign mesh with its three built-in textures) in place of
// the model's own, switches it between the near and the far level of detail as the player comes
// and goes (far beyond 15 m, near again within 12 m), and takes it away, putting the game's own
// drawable back first, once its sign is no longer wanted. It first loads the three textures
// into the game, one request at a time; no sign is made before all three are loaded. A failure
// of the game's code, of a native or of a texture disables the props for the run, and the signs
// that stand are taken away on the following ticks.
// Threads: the script thread only (natives and the game's routines); the sign objects'
// receiver runs on the script thread inside the making tick.
#pragma once

#include <cstddef>
#include <optional>

#include "lib/result.hpp"
#include "props/drawable/prop_drawable.hpp"
#include "props/sign_props.hpp"

namespace marrowick {

// Step 19 of tick_all, under the props' mutex for the whole step.
void props_tick();

// The props' assets, built on first use inside the script tick: the game's functions (their
// failure is kept and answered from then on) and the shared levels of detail; outside the
// script tick "prop outside script tick".
Result<PropAssets*> get_prop_assets(SignProps& props);

// One step of the three texture requests: none while they are pending, the texture objects once
// all three are loaded, or the failure.
Result<std::optional<PropTextureObjects>> upload_prop_textures(SignProps& props,
                                                               const PropAssets& assets);

// Takes the placed sign away: its own drawable back first when asked and the record's is in
// use, then the entity made the script's own and deleted; the record is kept 180 ticks more.
// On a failure the sign stays placed.
Status retire_sign_prop(SignProps& props, size_t index, const PropGameFunctions& functions,
                        bool restore);

// The receiver of the sign objects (the tagged objects of entity creation): each is turned to
// its task's heading, put at its task's position and kept until its key's taker takes it.
void register_sign_creation_receiver();

}  // namespace marrowick
