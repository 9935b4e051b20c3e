/*
 * Passes the native's answer on unchanged, keeping refusal and failed call apart.
 */
#include "natives/game_save.hpp"

#include "lib/known_build.hpp"
#include "natives/native_answers.hpp"

namespace marrowick {

Result<bool> request_game_save() {
    return call_native_bool(kSaveGameNative, {});
}

}  // namespace marrowick
