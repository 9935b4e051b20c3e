/*
 * Hides world models near a point through natives and keeps a list of what was hidden, so that it
 * can be refused a second time, copied out or undone. A record holds the point it is looked up by,
 * the point given to the native, and pairs of the same two for further members. The hide functions
 * check the list, call the native and then register; unhide_model_at finds the record and undoes
 * its hides one by one. The list is shared behind one mutex that is not recursive, so the
 * functions that take it must not be called with it held.
 */
#include "built/model_hides.hpp"

#include <array>
#include <cmath>
#include <mutex>

#include "lib/known_build.hpp"
#include "natives/native_table.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {
namespace {

constexpr float kHideRadius = 0.1f;
// The wider distance guards hides made with further points, the narrower one single-point hides
// and undoing. A point 0.15 away on one axis is therefore near a hide but not at it.
constexpr float kNearDistance = 0.2f;
constexpr float kAtDistance = 0.1f;

struct ModelHides {
    std::mutex mutex;
    std::vector<ModelHide> list;
};

ModelHides& model_hides() {
    static auto* hides = new ModelHides();
    return *hides;
}

bool is_within_on_each_axis(const Vector3& a, const Vector3& b, float distance) {
    return std::fabs(a.x - b.x) <= distance && std::fabs(a.y - b.y) <= distance &&
           std::fabs(a.z - b.z) <= distance;
}

// Compares with the lookup points, first and further, and not with the points given to the native,
// which may lie at a box's centre some way off.
bool is_hidden_within(uint64_t model, const Vector3& point, float distance) {
    ModelHides& hides = model_hides();
    std::lock_guard lock(hides.mutex);
    for (const ModelHide& hide : hides.list) {
        if (hide.model != model) continue;
        if (is_within_on_each_axis(hide.first_point, point, distance)) return true;
        for (const auto& [further_point, further_hide] : hide.further) {
            if (is_within_on_each_axis(further_point, point, distance)) return true;
        }
    }
    return false;
}

// The hide of a piece or of a further member, or its undoing: (x and y, z, the radius, the
// model, 0).
std::array<uint64_t, 5> hide_cells(uint64_t model, const Vector3& at) {
    // Hiding and undoing build their cells here, so both name the same point, radius and model.
    const auto position = position_cells(at);
    return {position[0], position[1], float_cell(kHideRadius), model, 0};
}

Status ask_hide(uint64_t model, const Vector3& at) {
    return call_native(kHideModelNearNative, hide_cells(model, at), {});
}

Status ask_unhide(uint64_t model, const Vector3& at) {
    return call_native(kUnhideModelNative, hide_cells(model, at), {});
}

// The point plus the box's centre turned by the heading in degrees.
Vector3 box_centre_at(const Vector3& at, float heading, const ModelBox& box) {
    // Turns the centre about the vertical axis; height is unaffected. With the piece at (10, 20,
    // 5), heading 90 and centre (1, 0, 0.5), the cosine is 0 and the sine 1, which gives (10, 21,
    // 5.5).
    const float h = heading * kDegreesToRadians;
    const float c = std::cos(h);
    const float s = std::sin(h);
    return {at.x + box.centre.x * c - box.centre.y * s, at.y + box.centre.x * s + box.centre.y * c,
            at.z + box.centre.z};
}

}  // namespace

bool is_model_hidden_near(uint64_t model, Vector3 point) {
    return is_hidden_within(model, point, kNearDistance);
}

bool is_model_hidden_at(uint64_t model, Vector3 point) {
    return is_hidden_within(model, point, kAtDistance);
}

void register_model_hide(ModelHide hide) {
    ModelHides& hides = model_hides();
    std::lock_guard lock(hides.mutex);
    hides.list.push_back(std::move(hide));
}

// Returns a copy made under the lock, so the caller can walk it while other threads add or remove
// hides.
std::vector<ModelHide> copy_model_hides() {
    ModelHides& hides = model_hides();
    std::lock_guard lock(hides.mutex);
    return hides.list;
}

Result<HideAnswer> hide_model_at(uint64_t model, Vector3 point) {
    if (is_model_hidden_at(model, point)) return HideAnswer::Refused;
    const auto position = position_cells(point);
    const std::array<uint64_t, 6> cells{position[0], position[1], float_cell(kHideRadius),
                                        model,       0,           0};
    if (Status hidden = call_native(kHideModelNative, cells, {}); !hidden) {
        return fail(hidden.error());
    }
    // Registered after the native succeeded, with the same point for lookup and hiding and no
    // further members, so unhide_model_at can undo it like any other record.
    register_model_hide({{}, model, point, point});
    return HideAnswer::Hidden;
}

Result<HideAnswer> hide_model_with_points(uint64_t model, Vector3 first_point, Vector3 hide_point,
                                          const std::vector<FurtherHide>& further) {
    // All points are checked before the first native call, so a refusal leaves nothing hidden.
    if (is_model_hidden_near(model, first_point)) return HideAnswer::Refused;
    for (const auto& [further_point, further_hide] : further) {
        if (is_model_hidden_near(model, further_point)) return HideAnswer::Refused;
    }
    if (Status hidden = ask_hide(model, hide_point); !hidden) return fail(hidden.error());
    std::vector<FurtherHide> made;
    for (const FurtherHide& pair : further) {
        if (Status hidden = ask_hide(model, pair.second); !hidden) {
            // What was made is registered and then taken back whole.
            register_model_hide({std::move(made), model, first_point, hide_point});
            // Finds the record just registered by its first point. If undoing fails too, that
            // error is returned in place of the first, and the record stays with what is still
            // hidden, so unhide_model_at can be called again.
            auto undone = unhide_model_at(model, first_point);
            if (!undone) return fail(undone.error());
            return fail(hidden.error());
        }
        made.push_back(pair);
    }
    register_model_hide({std::move(made), model, first_point, hide_point});
    return HideAnswer::Hidden;
}

Result<HideAnswer> hide_piece_model(const ModelBoxes& boxes, uint64_t model, const PieceKey& key,
                                    const std::optional<VariantGroup>& group) {
    auto box = boxes.find(model);
    // A model without a known box is hidden at its own position instead of at its box's centre.
    const Vector3 hide_point = box == boxes.end()
                                   ? key.position
                                   : box_centre_at(key.position, key.heading_degrees, box->second);
    std::vector<FurtherHide> further;
    if (group) {
        // Starts at 1, so the group's first member adds no further hide; an empty group adds none
        // either.
        for (size_t index = 1; index < group->members.size(); ++index) {
            const LivePiece& member = group->members[index];
            auto member_box = boxes.find(member.key.model);
            const Vector3 at = member.pose.at;
            further.emplace_back(
                at, member_box == boxes.end()
                        ? at
                        : box_centre_at(at, member.pose.heading_degrees, member_box->second));
        }
    }
    return hide_model_with_points(model, key.position, hide_point, further);
}

Result<UnhideAnswer> unhide_model_at(uint64_t model, Vector3 point) {
    ModelHides& hides = model_hides();
    // Held through the native calls below, so the record cannot move or vanish while it is being
    // undone.
    std::lock_guard lock(hides.mutex);
    auto record = std::find_if(hides.list.begin(), hides.list.end(), [&](const ModelHide& hide) {
        // Matches the first point alone, so a record cannot be undone by naming one of its further
        // points.
        return hide.model == model && is_within_on_each_axis(hide.first_point, point, kAtDistance);
    });
    if (record == hides.list.end()) return UnhideAnswer::NothingFound;
    while (!record->further.empty()) {
        if (Status shown = ask_unhide(model, record->further.back().second); !shown) {
            return fail(shown.error());
        }
        // Dropped only after its undoing succeeded. When a later one fails, the record lists just
        // the hides still in place, and the next call carries on from there.
        record->further.pop_back();
    }
    if (Status shown = ask_unhide(model, record->hide_point); !shown) return fail(shown.error());
    // Erased last, once the main hide is undone; until then the model still counts as hidden at
    // this point.
    hides.list.erase(record);
    return UnhideAnswer::Removed;
}

}  // namespace marrowick
