// The game double's small world: the characters' inventories and money, the player's ped and
// the other entities, the player-state switches, the HUD, the ground and the entity boxes that
// probes meet, the camera, model extents and model hides, the decals on the ground, interiors,
// entity sets and the safe's moves, the world parts, the story's progress, the game's own save,
// the creation natives, the shower natives, the fridges with their doors, drink list and drink
// task, what the sign props meet behind the game's code, the lamps' lights with the game clock,
// and the game's doors as scripts work them. Every native
// that reads or changes them is registered with its real hash and cell counts by `install`, and
// reads what the mod hands it where the mod says it lies; what it finds malformed is in
// `problems`.
//
// The test changes the world between ticks and the natives change it during a tick, never both
// at once (the frame hand-over of the game's thread orders the two).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/script_engine.hpp"
#include "game/world/camera.hpp"
#include "game/world/creations.hpp"
#include "game/world/decals.hpp"
#include "game/world/doors.hpp"
#include "game/world/entities.hpp"
#include "game/world/fridges.hpp"
#include "game/world/gates.hpp"
#include "game/world/gym.hpp"
#include "game/world/hud.hpp"
#include "game/world/inventories.hpp"
#include "game/world/lamp_lights.hpp"
#include "game/world/map_icons.hpp"
#include "game/world/model_hides.hpp"
#include "game/world/models.hpp"
#include "game/world/probes.hpp"
#include "game/world/prompts.hpp"
#include "game/world/showers.hpp"
#include "game/world/sign_drawables.hpp"
#include "game/world/televisions.hpp"
#include "game/world/vehicles.hpp"
#include "game/world/waypoint.hpp"
#include "game/world/world_natives.hpp"
#include "game/world/world_parts.hpp"

namespace sim {

struct InteriorZone {
    Vector3 minimum;
    Vector3 maximum;
    uint32_t id;
};

struct SafeMove {
    uint64_t word;
    uint64_t address;
};

class World {
public:
    Problems problems;
    Inventories inventories;
    Entities entities;
    Gates gates;
    Hud hud;
    Models models;
    ModelHides model_hides;
    Probes probes;
    Camera camera;
    Decals decals;
    MapIcons map_icons;
    Prompts prompts;
    Vehicles vehicles;
    WorldParts world_parts;
    Creations creations;
    Showers showers;
    Televisions televisions;
    Fridges fridges;
    Waypoint waypoint;
    SignDrawables drawables;
    LampLights lamps;
    WorldDoors doors;
    Gym gym;
    // The interiors by their coordinates, and those that the game's collision belongs to.
    std::vector<InteriorZone> interiors;
    std::vector<InteriorZone> collision_interiors;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<EntityHandle>> entity_sets;
    std::vector<SafeMove> safe_moves;
    uint32_t safe_move_result = 1;
    // The game's own save: the requests it was asked for, and whether it refuses them.
    uint32_t save_requests = 0;
    bool refuse_saves = false;
    // The player's interior follows the interior zones at every frame, as the game's does when
    // the player walks through a door (else a test sets it).
    bool player_interior_by_zones = false;

    // Registers every native of the world (before the mod's native table is written).
    void install(NativeRegistry& natives);
    // Whether a player who is neither frozen nor walking drops at each frame onto the ground
    // below (the flat ground or a patch), to stand 1 m above it, as a released ped falls.
    bool player_falls = false;

    // Puts the world's entities, the sign model's drawable, the texture requests and the
    // buffers behind the game's code that the sign props call.
    void install_sign_drawables(GameImage& image, PropCode& code);
    // Puts the lamps' lights behind the game's lights routine, and the entities' records behind
    // the entity routine (the sign drawables' records, installed when they are not yet).
    void install_lamp_lights(GameImage& image, PropCode& props, LightCode& lights);
    // Puts the game's gym into the image: the handlers of its map pins and area clear, the gym
    // script's calls of them, and its natives (before the mod's native table is written). The
    // gym script then runs at every frame of the world.
    void install_gym(GameImage& image, NativeRegistry& natives);
    // Puts the game's drink list into the image: its load instruction, its cell and its record.
    void install_drink_list(GameImage& image);
    // The player walks in a straight line towards the point, that many metres each frame, and
    // stops there; a frozen player waits where it is.
    void walk_player_to(const Vector3& to, float metres_per_frame);
    // The same at the wheel of the player's vehicle (`Entities::add_player_vehicle`), which
    // moves with the player.
    void drive_player_to(const Vector3& to, float metres_per_frame);
    bool is_player_walking() const { return walk_.has_value(); }
    // One frame of the world: the spend and add requests whose frames are up are carried out,
    // so are the objects' moves whose frames are up, the walking player takes a step and a falling
    // one lands, and the player's interior follows the zones when it does so.
    void next_frame();
    // Runs `next_frame` inside every script update of the game, before the tick.
    void follow_frames(ScriptEngine& scripts);

private:
    struct Walk {
        Vector3 to;
        float metres_per_frame;
        bool driving = false;
    };
    // The walking player's step, or a falling one's landing.
    void move_player();

    std::optional<Walk> walk_;
    bool drawables_installed_ = false;
    // The counted array that the game keeps for each interior's set, written afresh at each ask:
    // one list per set, as the game's, which lives as long as the set does.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint64_t>> handed_lists_;
};

}  // namespace sim
