/*
 * Answers a game's light lookups, clock calls and nearest-object searches from simulated state.
 * Lights live on the entities: `give_lights` attaches them, the native handlers change them, and
 * `lights_record` copies their current values into image memory when a record is asked for. That
 * memory is kept per lights id, so an id keeps its addresses from one call to the next.
 * `lights_record` answers 0 until both `install_code` and `install_natives` have run, in either
 * order, since one supplies the image and the other the entities.
 */
#include "game/world/lamp_lights.hpp"

#include <cmath>
#include <cstring>

#include "game/game_build.hpp"
#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

namespace lamp = lamp_records;

constexpr size_t kMostLights = 32;
constexpr size_t kLightSize = 0xF0;
constexpr size_t kInnerSize = 0x40;
constexpr size_t kRecordSize = 0x40;

// Copies bytes into image memory given as a plain number; memcpy puts no alignment or aliasing
// demands on the target address.
template <class T>
void put_at(uint64_t at, const T& value) {
    std::memcpy(reinterpret_cast<void*>(at), &value, sizeof value);
}

}  // namespace

LampLights::~LampLights() {
    // The code object holds a raw pointer to this one, so it must still be alive here to have that
    // pointer cleared.
    if (code_ != nullptr) code_->set_records(nullptr);
}

uint64_t LampLights::noise(size_t size) {
    const uint64_t at = image_->address(image_->alloc_data(size, 16));
    auto* bytes = reinterpret_cast<uint8_t*>(at);
    for (size_t i = 0; i < size; ++i) {
        noise_seed_ ^= noise_seed_ << 13;
        noise_seed_ ^= noise_seed_ >> 7;
        noise_seed_ ^= noise_seed_ << 17;
        // Setting bit 6 leaves no byte zero: a 32-bit read of untouched noise gives at least
        // 0x40404040, which cannot pass for an empty field or a small count.
        bytes[i] = static_cast<uint8_t>(noise_seed_ | 0x40);
    }
    return at;
}

void LampLights::install_code(GameImage& image, LightCode& code) {
    image_ = &image;
    code_ = &code;
    code.set_records(this);
}

void LampLights::give_lights(Entity& entity, bool full, std::vector<float> intensities) {
    EntityLights lights;
    lights.full = full;
    lights.intensities = std::move(intensities);
    // Ids whose low bytes are zero: a read of fewer than 32 bits finds another lamp or none.
    lights.id = next_id_++ << 16;
    entity.lights = std::move(lights);
}

// Lays out all 32 lights on first use, whatever the entity has now, so a later change in the
// number of intensities needs no new memory. The list points to the lights and each light to its
// inner record; everything else stays noise. The returned reference stays valid as other ids are
// added, because map nodes do not move.
LampLights::LightsMemory& LampLights::memory_of(uint32_t id) {
    auto found = memory_.find(id);
    if (found != memory_.end()) return found->second;
    LightsMemory memory;
    memory.record = noise(kRecordSize);
    memory.list = noise(kMostLights * 8);
    for (size_t i = 0; i < kMostLights; ++i) {
        memory.lights.push_back(noise(kLightSize));
        memory.inners.push_back(noise(kInnerSize));
        put_at(memory.lights.back() + lamp::kLightInner, memory.inners.back());
        put_at(memory.list + i * 8, memory.lights.back());
    }
    return memory_.emplace(id, std::move(memory)).first->second;
}

uint64_t LampLights::lights_record(uint64_t id_register) {
    // The game's routine takes the id in ecx: the high half of rcx is not the id's.
    const auto id = static_cast<uint32_t>(id_register);
    if (entities_ == nullptr || image_ == nullptr) return 0;
    for (Entity& entity : entities_->all()) {
        // Deleted entities are passed over, so their id finds nothing even though its memory
        // remains laid out.
        if (entity.deleted || !entity.lights || entity.lights->id != id) continue;
        const EntityLights& lights = *entity.lights;
        if (!lights.record) return 0;
        LightsMemory& memory = memory_of(id);
        const size_t count = std::min(lights.intensities.size(), kMostLights);
        // The stated count can be overridden and then differs from the number of intensities
        // written below; without an override it is that number, capped at 32.
        put_at(memory.record + lamp::kLightCount,
               lights.count.value_or(static_cast<uint32_t>(count)));
        put_at(memory.record + lamp::kLightList,
               lights.list_unreadable ? uint64_t{0} : memory.list);
        // Rewritten at each call, so a change made through the intensity native shows in the next
        // answer. Inner records past `count` keep what they held before.
        for (size_t i = 0; i < count; ++i)
            put_at(memory.inners[i] + lamp::kInnerIntensity, lights.intensities[i]);
        return memory.record;
    }
    return 0;
}

// The handlers capture `this` and reach the entities and problems through its members, so all
// three must outlive any call to these natives.
void LampLights::install_natives(NativeRegistry& natives, Problems& problems, Entities& entities) {
    entities_ = &entities;
    problems_ = &problems;
    add_native(natives, problems, native::kClockHours,
               [this](NativeContext& call) { call.results[0] = word_answer(clock_hour); });
    add_native(natives, problems, native::kClockMinutes,
               [this](NativeContext& call) { call.results[0] = word_answer(clock_minute); });
    add_native(natives, problems, native::kClockAdvance, [this](NativeContext& call) {
        const std::array<uint64_t, 3> cells{call.arguments[0], call.arguments[1],
                                            call.arguments[2]};
        // Recorded before the range check, so refused advances are in the list too.
        clock_advances.push_back(cells);
        if (cells[0] > 48 || cells[1] > 59 || cells[2] > 59) {
            problems_->addf("clock_advance: {} h {} min {} s", cells[0], cells[1], cells[2]);
            return;
        }
        // Works in minutes so that carries fall out of the division: 23:30 advanced by 1 h 45 min
        // is 1515 minutes, hour 25 % 24 = 1 and minute 15. Seconds are checked and recorded but do
        // not move the clock.
        const uint64_t minutes = clock_hour * 60 + clock_minute + cells[0] * 60 + cells[1];
        clock_hour = static_cast<uint32_t>(minutes / 60 % 24);
        clock_minute = static_cast<uint32_t>(minutes % 60);
    });
    add_native(natives, problems, native::kAlarmTime, [this](NativeContext& call) {
        const float fraction = call.float_argument(0);
        // The lookup is by exact float, so only a fraction equal to a key is answered.
        auto time = alarm_times.find(fraction);
        if (time == alarm_times.end()) return;
        // The hour, the minute and the second: 32-bit each in the places, their high halves
        // left as the mod had them.
        const int32_t parts[3] = {time->second.first, time->second.second, 0};
        for (size_t i = 0; i < 3; ++i) {
            if (!write_mod_memory(call.arguments[1 + i], &parts[i], 4)) {
                problems_->addf("alarm_time: the place {:#x} cannot be written",
                                call.arguments[1 + i]);
            }
        }
    });
    add_native(natives, problems, native::kEntityLights, [this](NativeContext& call) {
        Entity* entity = entities_->find(entity_argument(call, 0));
        const uint64_t value = call.arguments[2];
        // Checked before the entity is looked up, so a malformed value is reported even when there
        // is nothing to switch. A value above 1 then turns the lights off, as 0 does.
        if (value > 1) problems_->addf("entity_lights: the value cell is {:#x}, not 0 or 1", value);
        if (entity == nullptr || entity->deleted || !entity->lights) return;
        entity->lights->full = value == 1;
    });
    add_native(natives, problems, native::kEntityLightsIntensity, [this](NativeContext& call) {
        Entity* entity = entities_->find(entity_argument(call, 0));
        if ((call.arguments[2] >> 32) != 0) {
            problems_->add("entity_lights_intensity: the float's cell has a high half");
        }
        if (entity == nullptr || entity->deleted || !entity->lights) return;
        // One call sets every light of the entity to the same intensity.
        for (float& intensity : entity->lights->intensities)
            intensity = cell_float(call.arguments[2]);
    });
    add_native(natives, problems, native::kClosestObjectOfModel, [this](NativeContext& call) {
        const Vector3 at = position_argument(call, 0, *problems_, "closest_object_of_model");
        const float radius = cell_float(call.arguments[2]);
        if ((call.arguments[2] >> 32) != 0) {
            problems_->add("closest_object_of_model: the radius's cell has a high half");
        }
        for (size_t i = 4; i < 7; ++i) {
            if (call.arguments[i] != 0) {
                problems_->addf("closest_object_of_model: cell {} is {:#x}, not 0", i,
                                call.arguments[i]);
            }
        }
        const auto model = static_cast<uint32_t>(call.arguments[3]);
        const Entity* best = nullptr;
        // Starts at the radius and shrinks with each match, so one variable serves as both the
        // limit and the best so far. The comparison below includes equality: an object exactly at
        // the radius counts, and of two equally near the later one wins.
        float best_distance = radius;
        for (const Entity& entity : entities_->all()) {
            if (entity.deleted || !entity.present || entity.type != kObjectType) continue;
            if (static_cast<uint32_t>(entity.model) != model) continue;
            const float dx = entity.position.x - at.x, dy = entity.position.y - at.y,
                        dz = entity.position.z - at.z;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (distance <= best_distance) {
                best = &entity;
                best_distance = distance;
            }
        }
        // Both halves of the handle are written even when nothing was found, so the caller reads
        // zeros and not what the result cells held before.
        call.results[0] = best == nullptr ? 0 : best->handle.index;
        call.results[1] = best == nullptr ? 0 : best->handle.tag;
    });
}

}  // namespace sim
