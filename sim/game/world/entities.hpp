// The peds, vehicles and objects of the world with what the entity and ped natives read and
// change of them, and the player's ped among them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

inline constexpr uint8_t kPedType = 1;
inline constexpr uint8_t kVehicleType = 2;
inline constexpr uint8_t kObjectType = 3;

// A room of an interior: the room native answers its id for an entity whose position lies in
// the box (the first such room), and the entity's own `room` elsewhere.
struct RoomZone {
    Vector3 minimum;
    Vector3 maximum;
    uint32_t room = 0;
};

// An idle action that an animal was given, as the idle native's cells say it.
struct IdleActionCall {
    uint32_t action = 0;
    Vector3 at;
    float heading = 0;  // radians
    uint32_t duration = 0;
    bool nap = false;
};

struct PedOrder {
    Vector3 to;
    float value;
};

// A lamp's lights as the game keeps them: whether they are on (the full bit of the entity's
// flags word) and each light's intensity, behind the id that the entity's record holds. Knobs: a
// count other than the lights' own, no lights record at all, a list that cannot be read.
struct EntityLights {
    bool full = false;
    std::vector<float> intensities;
    uint32_t id = 0;  // given by LampLights::add_lamp
    std::optional<uint32_t> count;
    bool record = true;
    bool list_unreadable = false;
};

// A ped's wander inside a circle, as the wander native was given it.
struct PedWander {
    Vector3 centre;
    float radius = 0;
};

struct Entity {
    EntityHandle handle;  // given by Entities::add
    uint8_t type = kPedType;
    uint64_t model = 0;       // the model native's whole cell
    uint64_t model_hash = 0;  // the model's 64-bit hash, as its model information holds it
    Vector3 position;
    float heading = 0;  // radians
    uint32_t room = 0;
    uint32_t interior = 0;
    bool present = true;
    bool visible = true;
    // The game made it unseen: no setting draws it.
    bool stays_unseen = false;
    // What the game says of an object outdoors: whether it stands static, and whether it is a
    // mission's, attached to something or a door.
    bool static_object = false;
    bool mission = false;
    bool attached = false;
    bool door = false;
    bool solid = true;  // probes meet its model's box
    // Ownership as the game reports it.
    uint64_t script_entity = 0;
    uint32_t population = 0;
    // The owner native's two cells; for a vehicle, the ped it answers to (its driver's handle).
    std::array<uint64_t, 2> owner_script{};
    // For a vehicle, the ped that last sat at its wheel (none: no one).
    EntityHandle last_driver;
    // For a vehicle: anyone sits in it, it can be driven; for a ped: its wanted level.
    bool occupied = false;
    bool driveable = true;
    uint32_t wanted = 0;
    uint32_t script_number = 0xFFFFFFFF;
    std::array<uint8_t, 16> script_name{};
    // A vehicle's mod items as the game's record holds them (see vehicles.hpp).
    std::vector<uint32_t> mod_items;
    bool has_mod_record = true;
    uint32_t mod_element_size = 4;
    std::optional<uint32_t> mod_count;  // a count other than the items' own
    // The four tests of a usable ped: it exists, is not down, not taken up and not away.
    bool ped_exists = true;
    bool ped_down = false;
    bool ped_taken = false;
    bool ped_away = false;
    bool ped_state = false;
    bool ped_flag = false;
    // The three tests of an entity that is free to act (all false: free).
    std::array<bool, 3> triple{};
    bool fixture_model = false;
    // Whether the ped runs the chair task (the same native with the chair task's hash).
    bool chair_task = false;
    // The ped's group cells, which name its persistent character's entity (both 0: none).
    std::array<uint64_t, 2> group{};
    // For a persistent character's entity: its character id, and its story script (the script
    // id and its state value) when the game finds one.
    uint32_t character_id = 0;
    std::optional<std::array<uint32_t, 2>> story_script;
    // The idle tests of a ped that all answer no for an idle one: busy (ped, 0), a task active
    // (ped, 31, 0, 0), moving (ped), and the first entity test with 0 (the one with 1 is
    // `triple[0]`).
    bool busy = false;
    bool task_active = false;
    bool moving = false;
    bool first_test_zero = false;
    uint32_t relationship_group = 0;
    bool blocking_events = false;
    // The player hurt it (the near native's answer for the ped and the player's ped), it
    // fights the player (the fight native's, until a stop), and the stops of its fight.
    bool hurt_by_player = false;
    bool fights_player = false;
    uint32_t fight_stops = 0;
    // What the mod did to it.
    std::vector<std::pair<uint64_t, uint32_t>> settings;  // (native hash, value)
    // Frozen in place by the second setting (any value but 0), released by its 0: a frozen ped
    // neither walks nor falls, but can still be placed.
    bool frozen = false;
    std::optional<PedOrder> order;
    std::vector<IdleActionCall> idle_actions;
    // The last idle action given still plays (the idle-action test answers yes for its hash).
    bool idle_action_running = false;
    // The ped flees (the fleeing native's answer), and its wanders inside a circle as asked.
    bool fleeing = false;
    std::vector<PedWander> wanders;
    uint32_t placements = 0;
    uint32_t tint = 0;  // the last tint given, 0 while none was
    // The editor's outline as last set: on, and its two strengths; and the alpha last given.
    bool outlined = false;
    float outline_strengths[2] = {0, 0};
    uint32_t outline_calls = 0;
    std::optional<uint32_t> alpha;
    // Whether the object has a tint of its own (given by the tint native, or by the test): the
    // object word native then answers it, and otherwise the low half of the model.
    bool tinted = false;
    bool claimed = false;
    bool deleted = false;
    std::optional<EntityLights> lights;
};

class Entities {
public:
    // Adds an entity with a fresh handle of two distinct non-zero cells.
    Entity& add(Entity entity);
    // The entity of exactly these two cells (also a deleted one), or null.
    Entity* find(const EntityHandle& handle);
    // The same for a handle of the mod's own type (in tests).
    template <class Other>
    requires requires(Other other) { other.index, other.tag, other.is_none(); }
    Entity* find(const Other& handle) { return find(EntityHandle{handle.index, handle.tag}); }
    Entity& player();
    // Makes a ped the player's (added when there is none).
    EntityHandle player_handle();
    // Makes a new ped the player's, as a switch of character does; the one before stays in the
    // world as it was.
    Entity& switch_player();
    // Another ped becomes the player's, as after a switch of character.
    void set_player(const EntityHandle& handle) { player_ = handle; }
    // Adds a vehicle at the point that the player drives, and makes it the player's vehicle.
    Entity& add_player_vehicle(const Vector3& at);
    // Adds a car of that model that the game parked at the point: one of its own vehicles, with
    // nobody at the wheel.
    Entity& add_parked_car(const Vector3& at, uint64_t model);

    std::deque<Entity>& all() { return list_; }
    std::array<uint64_t, 2> player_group{};
    // The vehicle that the game names as the player's (both cells 0: none).
    EntityHandle player_vehicle;
    float near_distance = 2.0f;  // the near-point native's distance
    // The sleeps at a bed that the mod asked for: the ped is laid 1 m above the mattress's
    // surface in the sleep state (`fixture_model`), as the game's scenario lays it down.
    struct SleepAtBed {
        EntityHandle ped;
        Vector3 mattress;
        float heading = 0;
        std::array<uint64_t, 6> values{};  // the scenario's last six cells
    };
    std::vector<SleepAtBed> sleeps_at_bed;
    // The walks to a chair that the mod asked for (the idle-action native with the chair task):
    // the ped, the seat point, the facing (radians) and the cells from the seventh on. The ped
    // is at the seat and runs the chair task from the request on.
    struct ChairWalk {
        EntityHandle ped;
        Vector3 seat;
        float facing = 0;
        std::array<uint64_t, 6> values{};
    };
    std::vector<ChairWalk> chair_walks;
    // The story's answers on its partner: whether the partner may be sent, whether the player
    // is switching, and how near two peds stand to be together.
    bool partner_available = true;
    bool player_switching = false;
    float together_distance = 12.0f;
    // The hash of the script that each script word names (0 for a word not listed).
    std::vector<std::pair<uint64_t, uint32_t>> script_word_hashes;
    std::vector<RoomZone> rooms;
    // The room the native answers for the entity: by the rooms, else its own.
    uint32_t room_of(const Entity& entity) const;
    // How many frames an object's placement and heading take before the object stands at its
    // new pose (0: at once), as the game settles a moved object over a few frames; the
    // position and heading natives report the old pose until then. Peds and vehicles move at
    // once.
    uint32_t object_move_frames = 0;
    // One frame: the placements and headings whose frames are up take effect.
    void next_frame();
    // Whether a placement or a heading of an object waits for its frames.
    bool is_moving(const EntityHandle& handle) const;

    void install(NativeRegistry& natives, Problems& problems);

private:
    struct PendingPose {
        EntityHandle handle;
        std::optional<Vector3> to;
        std::optional<float> heading;
        uint32_t frames_left = 0;
    };
    // A placement or a heading given to an entity: at once, or queued for an object.
    void give_pose(Entity& entity, std::optional<Vector3> to, std::optional<float> heading);

    std::deque<Entity> list_;
    std::vector<PendingPose> pending_poses_;
    std::optional<EntityHandle> player_;
    uint64_t next_ = 1;
};

}  // namespace sim
