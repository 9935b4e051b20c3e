/*
 * Decides whether this run may return the player home, and re-checks that decision while the
 * landing goes on. `init_return_session` fills one cell, and `check_return_landing` refuses to go
 * on while that cell is empty. With a session, it compares the saved sample with the character now
 * played and with the owned home now found at the saved point. Failures end the landing, while a
 * plain false only makes it wait.
 */
#include "return_session/return_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "gates/player_gates.hpp"
#include "inventory/characters.hpp"
#include "lib/activity_board.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "owned/owned_keys.hpp"
#include "wyndrel/gamepad.hpp"
#include "wyndrel/script_hook.hpp"

namespace marrowick {
namespace {

constexpr size_t kSessionDigits = 32;
constexpr float kLotMargin = 0.2f;

OnceCell<ReturnSession> session_cell;

// Plain ranges accept any `char` value, including negative ones, for which `std::isxdigit` would
// be undefined.
bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

const ReturnSession* return_session() {
    return session_cell.get();
}

bool is_session_id(std::string_view text) {
    return text.size() == kSessionDigits && std::all_of(text.begin(), text.end(), is_hex_digit);
}

void init_return_session(const std::string& data_folder, uint64_t image_base) {
    // `std::getenv` needs a terminating zero, which a `string_view` does not promise, hence the
    // temporary string.
    const char* variable = std::getenv(std::string(kSessionVariable).c_str());
    // The null test must come first, because a `string_view` cannot be built from a null pointer.
    if (variable == nullptr || !is_session_id(variable)) return;
    auto mission_site = find_mission_flag(image_base);
    if (!mission_site) {
        logf("return: disabled: {}", mission_site.error());
        return;
    }
    // Filled last, so a session that exists always has its mission flag site and readers need not
    // check for it.
    session_cell.set(ReturnSession{data_folder, variable, *mission_site});
}

Status check_logout_sample(const LogoutSample& sample) {
    const Vector3& at = sample.at;
    // A default-made sample fails here. Only the exact origin is refused: (0, 0, 0.5) passes.
    if (sample.character == 0 || sample.home == 0 || !is_finite(at) ||
        (at.x == 0 && at.y == 0 && at.z == 0)) {
        return fail("invalid logout sample");
    }
    return {};
}

Result<PropertyKey> find_owned_listing_at(Vector3 at) {
    auto owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    // The owned homes of the property table, copied under its read lock; their lots are looked
    // at after it is released.
    std::vector<PropertyKey> homes;
    {
        const PropertyRowsReadGuard table = read_property_table();
        for (const Property& row : *table) {
            if (row.source == PropertySource::Home && owned->contains(row.key)) {
                homes.push_back(row.key);
            }
        }
    }
    std::vector<PropertyKey> covering;
    for (PropertyKey key : homes) {
        if (point_in_lot(lot_entries(key), at, kLotMargin)) covering.push_back(key);
    }
    if (covering.empty()) return fail("the saved position is outside every owned listing");
    // No first match is picked, as the caller compares the key with the saved home and table order
    // must not decide that.
    if (covering.size() > 1) return fail("several owned listings cover the saved position");
    // The shared read holds what the file held at most a second ago and the program's own
    // writes at once: the return asks on every step of its wait and its landing, and reads no
    // file for it.
    return covering.front();
}

Result<ReturnCharacter> read_player_character() {
    auto inventory = get_player_inventory();
    if (!inventory) return fail(inventory.error());
    // An unrecognised character is a successful read with `known` false; only a failed inventory
    // read is an error.
    return ReturnCharacter{inventory->inventory,
                           inventory->recognised && inventory->inventory != 0};
}

Status check_same_character_home(uint64_t target_character, PropertyKey target_home,
                                 bool current_known, uint64_t current_character,
                                 PropertyKey home_found) {
    // Equal handles are not enough: an unknown character is refused even when its handle matches
    // the target's.
    if (!current_known || current_character != target_character) {
        return fail("different or unknown character");
    }
    if (home_found != target_home) return fail("home changed");
    return {};
}

Result<bool> check_return_landing(const LogoutSample& target) {
    const ReturnSession* session = return_session();
    if (session == nullptr) return fail("no session");
    if (BlockReason busy = player_busy_reason(session->mission_site)) return fail(*busy);
    if (has_any_input() || is_trip_under_way() || is_fixture_action_under_way() ||
        is_gym_in_use()) {
        return fail("interrupted during return");
    }
    auto character = read_player_character();
    if (!character) return fail(character.error());
    // Looks up the saved point, not where the player is now, so a home that stops being owned
    // during the landing ends it.
    auto home = find_owned_listing_at(target.at);
    if (!home) return fail(home.error());
    if (Status same = check_same_character_home(target.character, target.home, character->known,
                                                character->handle, *home);
        !same) {
        return fail(same.error());
    }
    // The waiting answers come after every check above, so input given while the game is not yet
    // in play still ends the landing.
    auto in_play = is_game_in_play();
    if (!in_play) return fail(in_play.error());
    if (!*in_play) return false;
    auto can_act = can_player_act();
    if (!can_act) return fail(can_act.error());
    if (!*can_act) return false;
    return is_play_going_on();
}

}  // namespace marrowick
