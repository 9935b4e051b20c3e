// The gym's detours of the game's own code: the handlers of four map-pin natives (a pin of a map
// object near a point, whether a pin is ready, a pin's entity, a pin's release) and of one area
// clear, so that the game's gym script finds and uses the owner's placed gym pieces; and the
// workout that starts when the script takes such a piece's entity. `resolve_gym_natives` checks
// and installs them at start-up; until then (and when it failed) every detour passes straight
// to the game's handler. Whether the detours are in place is the gym equipment's flag
// (natives/gym/gym_equipment.hpp).
// Threads: `resolve_gym_natives` the start thread; the detours and the operations below a game
// script thread inside the game's native calls (the script context, the in-script flag set by
// the detour).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "gym/gym_state.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/native_call.hpp"

namespace marrowick {

// Checks the script identity natives and the five handlers' entries, then installs the five
// detours in order (those installed before a failure stay): "missing script identity natives",
// "unknown map handler {:x}" with the handler's offset, or `detour_entry`'s own text. Without
// the pin-by-entity natives it logs that the saved pieces are answered through the layout
// only. The start thread, once, after natives.tsv is loaded.
Status resolve_gym_natives(uint64_t image_base);

// The detours, called by the game's code in its convention with the native's call context.
extern "C" __attribute__((ms_abi)) void detour_gym_pin_lookup(NativeCall* call);
extern "C" __attribute__((ms_abi)) void detour_gym_pin_ready(NativeCall* call);
extern "C" __attribute__((ms_abi)) void detour_gym_pin_entity(NativeCall* call);
extern "C" __attribute__((ms_abi)) void detour_gym_pin_release(NativeCall* call);
extern "C" __attribute__((ms_abi)) void detour_gym_area_clear(NativeCall* call);

enum class GymPinKind : uint32_t {
    Lookup = 0,
    Ready = 1,
    Entity = 2,
    Release = 3,
};

// The body of the four pin detours, after the game's handler answered: `results` holds the
// game's answer (its result count cells, at most 2) and is changed where the program answers.
void serve_gym_native(GymPinKind kind, std::span<const uint64_t> arguments,
                      std::span<uint64_t> results);

// The placed gym piece of the current home of this model at this position, with the player
// near it in its room; none when any check fails or the home state is busy.
std::optional<GymPiece> find_placed_gym_piece(uint64_t model, Vector3 position);

// Whether the calling script is the gym script, and its thread id (0 when it has none).
std::pair<bool, uint32_t> find_gym_script();

// A pin of the entity made through the game's pin-by-entity native: (made, pin id).
std::pair<bool, uint32_t> pin_gym_piece(EntityHandle entity);

// Whether the area clear at this position would clear the floor round the running workout's
// saved piece, asked by the workout's own script.
bool is_gym_floor_kept(Vector3 position);

}  // namespace marrowick
