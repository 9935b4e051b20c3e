// The world side of the current home: the pieces of furniture that stand in the interior the
// player is in (scanned from the interior's own entity list and the members of its active
// entity sets, classified by the furnishings table), the records of the pieces that this
// program changed, the groups of stacked variants and the boxes of the models met. `HomeWorld`
// lives in the home state and is only touched under its lock; the functions here take it by
// reference and keep nothing of their own. The scan works in storage that the world keeps from
// one scan to the next, and installs its result only where it differs from the last one, so that
// a rescan of an unchanged room allocates nothing.
// Threads: the script thread only (natives), under the home state's lock; `is_same_placement`,
// `fits_stand_in_size`, `find_live_piece`, `find_changed_piece` and `count_piece_variants` any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "interiors/interior_pool.hpp"
#include "interiors/set_entities.hpp"
#include "layouts/layout_file.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "natives/pose.hpp"
#include "props/live_piece.hpp"
#include "props/piece_key.hpp"

namespace marrowick {

// A piece by its key and code, as the home state passes it.
struct KeyedPiece {
    PieceKey key;
    uint32_t code = 0;
    bool operator==(const KeyedPiece&) const = default;
};

// A yard object that the pick of the piece under the pointer refused: not looked at again until
// the moment has passed.
struct YardRefusal {
    EntityHandle entity;
    Instant until;
};

inline constexpr size_t kMostYardRefusals = 32;
inline constexpr size_t kMostYardObjectsLogged = 64;

// A model met at a position by the scan.
struct ModelPosition {
    uint64_t model = 0;
    Vector3 at;
};

// What the scan works in: the interior's reads and the scan's lists, emptied at each scan with
// their storage kept. The variant groups are kept whole: the first `group_count` are this scan's,
// and the others keep their members' storage for a later scan.
struct PieceScanStorage {
    InteriorSets sets;
    InteriorEntities entities;
    std::vector<uint64_t> addresses;
    std::vector<SetEntityState> members;
    SetEntityStorage member_reads;
    std::vector<uint64_t> models;          // the layout's models, sorted, when it filters
    std::vector<ModelPosition> positions;  // sorted by model once the scan has met them all
    std::vector<LivePiece> pieces;
    std::vector<LivePiece> candidates;
    std::vector<LivePiece> kept;
    std::vector<LivePiece> group;
    std::vector<VariantGroup> groups;
    size_t group_count = 0;
};

struct HomeWorld {
    // The piece whose copy or added entity a creation task is making; at most one.
    std::optional<KeyedPiece> pending_creation;
    // Whether the replay of this interior was logged, with that line's counts.
    bool replay_logged = false;
    uint32_t replay_confirmed = 0;
    uint32_t replay_total = 0;
    std::vector<LivePiece> live_pieces;  // in scan order
    std::vector<VariantGroup> variant_groups;
    std::vector<ChangedPiece> changed_pieces;
    // Pieces whose copy the game did not make: not moved again until the game is restarted.
    std::vector<KeyedPiece> blocked_pieces;
    // The yard objects refused lately (at most 32), and those whose refusal was logged (at most
    // 64), so that a pointer resting on one neither asks nor logs again and again.
    std::vector<YardRefusal> yard_refusals;
    std::vector<EntityHandle> yard_logged;
    // Pieces whose key carries this room point stand outside any interior.
    std::optional<Vector3> outdoor_anchor;
    ModelBoxes model_boxes;
    Vector3 anchor;  // the room point of the interior the live pieces belong to
    PieceScanStorage scan_storage;
};

// Rescans the interior and installs its live pieces. With the layout's rows, only the models
// that its built-piece rows name for this room point are scanned. Outside a live interior it
// fails with "Waiting for furniture" in the player's language; a failed read or native is
// passed on. Either way nothing is installed (the variant groups are cleared once the sets
// could be read).
Status scan_home_pieces(HomeWorld& world, uint64_t image_base, uint32_t interior, Vector3 anchor,
                        std::optional<std::span<const LayoutRow>> layout);

// Installs a list as the live pieces: with the added pieces of the change records, each model's
// box asked for, a "Box" without a small box no longer small, and the static entities that no
// copy can stand in for dropped.
void replace_live_pieces(HomeWorld& world, Vector3 anchor, std::vector<LivePiece> pieces);

// The first live piece or change record that matches the key.
std::optional<LivePiece> find_live_piece(const HomeWorld& world, const PieceKey& key);
std::optional<ChangedPiece> find_changed_piece(const HomeWorld& world, const PieceKey& key);

// The size of the first variant group whose leader matches the key; 1 without one.
size_t count_piece_variants(const HomeWorld& world, const PieceKey& key);

// Whether the world already shows a saved edit of the piece: a move to the pose, or (none) its
// removal.
Result<bool> is_piece_edit_confirmed(const HomeWorld& world, const PieceKey& key,
                                     const std::optional<Pose>& edit);

// Positions less than 0.035 apart and headings less than 1 degree apart, across 0 too.
bool is_same_placement(const Pose& a, const Pose& b);

// The entity that shows the piece: its own, else one that a probe down through its key's
// position meets, of the key's model and within 0.2 of it. A failed probe or native is none.
std::optional<EntityHandle> probe_piece_entity(const LivePiece& piece);

// Asks the game once for the model's box; a box larger than 6 m on an axis, or beyond 8 m of the
// origin, or empty is not kept.
void cache_model_box(HomeWorld& world, uint64_t model);

// The entity's position and heading in degrees.
Result<Pose> read_entity_pose(EntityHandle entity);

// False for no entity, one that is gone, of another model, a door, attached or a mission's.
Result<bool> is_usable_piece_entity(EntityHandle entity, uint64_t model);

// Whether a copy may show a static entity of this size and kind.
bool fits_stand_in_size(const ModelBox& box, std::string_view kind, bool small);

}  // namespace marrowick
