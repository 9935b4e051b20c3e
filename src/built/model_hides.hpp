// The model hides that this program asked the game for: every instance of a model within a
// small radius of a point is not drawn. The game ties a hide to no entity, so the registry
// keeps each one (with the further hides of a variant group's other members), to test before
// hiding again, to take back exactly what was added and to recognise the program's own hides
// after a rescan. One global list behind a mutex.
// Threads: the script thread only (natives); the two tests and `register_model_hide` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "props/live_piece.hpp"
#include "props/piece_key.hpp"

namespace marrowick {

// A further hide of a group: the point it stands for and where it was asked for.
using FurtherHide = std::pair<Vector3, Vector3>;

struct ModelHide {
    std::vector<FurtherHide> further;  // taken back before the hide itself
    uint64_t model = 0;
    Vector3 first_point;  // the point the hide stands for (a piece's key position)
    Vector3 hide_point;   // where it was asked for
    bool operator==(const ModelHide&) const = default;
};

enum class HideAnswer { Hidden, Refused };
enum class UnhideAnswer { Removed, NothingFound };

// Whether a hide of the model stands for a point within 0.2 (near) or 0.1 (at) of the point on
// every axis, its first point or one of its further points.
bool is_model_hidden_near(uint64_t model, Vector3 point);
bool is_model_hidden_at(uint64_t model, Vector3 point);

// Refused, without asking the game, when a hide of the model stands at the point already.
Result<HideAnswer> hide_model_at(uint64_t model, Vector3 point);

// Refused when a hide of the model stands near the first point or near a further point. A
// further hide that the game refuses takes back the whole hide; nothing half made stays.
Result<HideAnswer> hide_model_with_points(uint64_t model, Vector3 first_point, Vector3 hide_point,
                                          const std::vector<FurtherHide>& further);

// Hides a piece of the current home: at its box's centre, turned by its heading, when the game
// told the model's box; with a further hide for every other member of the group it leads.
Result<HideAnswer> hide_piece_model(const ModelBoxes& boxes, uint64_t model, const PieceKey& key,
                                    const std::optional<VariantGroup>& group);

// Takes back the earliest hide of the model whose first point lies within 0.1 of the point on
// every axis: its further hides last first, then the hide itself. A failure leaves the record
// with the hides still in place, so a later call goes on from there. The registry's lock is held
// throughout: no caller may hold it.
Result<UnhideAnswer> unhide_model_at(uint64_t model, Vector3 point);

void register_model_hide(ModelHide hide);

// A copy of the registry, in registration order.
std::vector<ModelHide> copy_model_hides();

}  // namespace marrowick
