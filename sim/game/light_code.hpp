// The game's code that the lamp code calls beside the entity routine (which the sign props'
// code holds, game/prop_code.hpp): the routine that gives an entity's lights record for the id
// that the entity's record holds, its pattern as a real prologue followed by the double's code,
// which jumps to a C++ routine in the game's calling convention. The routine hands every call
// to the `LightRecords` that the world sets (game/world/lamp_lights.hpp); without them it
// answers 0, no lights.
#pragma once

#include <atomic>
#include <cstdint>

#include "game/game_image.hpp"

namespace sim {

class LightRecords {
public:
    virtual ~LightRecords() = default;
    // The lights record of the entity whose record holds the id (the routine's ecx); 0 for an
    // entity without lights.
    virtual uint64_t lights_record(uint64_t id_register) = 0;
};

class LightCode {
public:
    explicit LightCode(GameImage& image);
    ~LightCode();
    LightCode(const LightCode&) = delete;
    LightCode& operator=(const LightCode&) = delete;

    void set_records(LightRecords* records) { records_.store(records); }

private:
    static uint64_t __attribute__((ms_abi)) lights_record(uint64_t id_register);

    std::atomic<LightRecords*> records_{nullptr};
};

}  // namespace sim
