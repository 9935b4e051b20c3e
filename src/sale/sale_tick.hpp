// The sale tick: once a second it works out the for-sale signs near the player, puts up a
// purchase prompt at each whose sign prop stands, relabels the prompts whose words changed and
// retires those whose home is no longer for sale there; it hands the nearby signs to the sign
// props, and every tick it watches the prompts for a press, which buys the home.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <vector>

#include "sale_sign/sale_sign.hpp"

namespace marrowick {

// Within this distance of the player (metres, from the sign's front point) a sign is near.
inline constexpr float kSaleSignReach = 48.0f;

// Step 14 of the tick, under the sale mutex for the whole step.
void sale_tick();

// The signs near the player, for the sign props to stand in the world; answers the sign props'
// count of changes after this one (`set_wanted_sign_props`).
uint64_t publish_nearby_signs(const std::vector<SaleSign>& signs);

// Whether the sign's prop stands at exactly this sign, shown.
bool is_sign_prop_standing(const SaleSign& sign);

}  // namespace marrowick
