// What the lamps meet of the game: the lights of the world's lamps behind the game's routine
// that gives an entity's lights record (game/light_code.hpp; the entity's own record, with its
// flags word and lights id, comes from the entity routine that the sign drawables answer), the
// natives that switch an entity's lights and set their intensity, the game clock's hour, and
// the object of a model at a point. The records lie among noise, laid out the first time an id
// is asked for and brought up to date at every call; the natives' answers carry noise where the
// mod must not look, and what the mod hands them malformed goes into the world's problems.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "game/game_image.hpp"
#include "game/light_code.hpp"
#include "game/world/entities.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

class LampLights : public LightRecords {
public:
    LampLights() = default;
    ~LampLights() override;
    LampLights(const LampLights&) = delete;
    LampLights& operator=(const LampLights&) = delete;

    // The game clock's hour, 0 to 23 (the native answers the cell as it stands).
    uint32_t clock_hour = 12;
    // Its minute, the advances asked of it (hours, minutes, seconds, each applied), and the
    // alarm's time of day that the alarm native gives for each day fraction (none: the native
    // leaves the places as they were).
    uint32_t clock_minute = 0;
    std::vector<std::array<uint64_t, 3>> clock_advances;
    std::map<float, std::pair<int32_t, int32_t>> alarm_times{
        {0.25f, {6, 0}}, {0.5f, {12, 0}}, {0.75f, {18, 0}}, {0.0f, {0, 0}}};

    void install_natives(NativeRegistry& natives, Problems& problems, Entities& entities);
    void install_code(GameImage& image, LightCode& code);

    // Gives an entity lights: on or off, and one intensity per light, behind a fresh id.
    void give_lights(Entity& entity, bool full, std::vector<float> intensities);

    uint64_t lights_record(uint64_t id_register) override;

private:
    struct LightsMemory {
        uint64_t record = 0;
        uint64_t list = 0;
        std::vector<uint64_t> lights;  // each with its inner record
        std::vector<uint64_t> inners;
    };
    uint64_t noise(size_t size);
    LightsMemory& memory_of(uint32_t id);

    GameImage* image_ = nullptr;
    LightCode* code_ = nullptr;
    Entities* entities_ = nullptr;
    Problems* problems_ = nullptr;
    std::map<uint32_t, LightsMemory> memory_;
    uint32_t next_id_ = 1;
    uint64_t noise_seed_ = 0xA0761D6478BD642F;
};

}  // namespace sim
