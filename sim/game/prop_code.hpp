// The game's code that the sign props call, at its ten places of the supported build: each entry
// point is its pattern as a real prologue, followed by the double's code that undoes it and
// jumps to a C++ routine in the game's calling convention; the two loads of the texture-request
// list and the texture table are the build's instructions with their operands. The routines
// hand every call to the `PropRoutines` that the world sets (game/world/sign_drawables.hpp);
// without them each answers 0.
#pragma once

#include <atomic>
#include <cstdint>

#include "game/game_image.hpp"

namespace sim {

// What the game's routines do, called with their arguments as the mod passed them.
class PropRoutines {
public:
    virtual ~PropRoutines() = default;
    // The entity's address for its handle's first cell; 0 for no entity.
    virtual uint64_t entity_address(uint64_t handle) = 0;
    // A new buffer from the initial-data record at `initial`.
    virtual uint64_t create_buffer(uint64_t count, uint64_t element, uint64_t kind,
                                   uint64_t initial, uint32_t flags, uint8_t first, uint8_t second,
                                   uint8_t third, uint64_t last) = 0;
    // The first step of a texture request: the value of the global its code loads, the name,
    // and the kind times the code's stride.
    virtual uint64_t texture_name(uint64_t global, uint64_t name, uint64_t scaled_kind) = 0;
    virtual uint64_t texture_file(uint64_t descriptor, uint64_t name, uint64_t format) = 0;
    // The index's 32 bits at `index` hold -1 already: the prologue wrote it.
    virtual uint64_t texture_request(uint64_t owner, uint64_t index, uint64_t named) = 0;
    virtual uint64_t find_parameter(uint64_t variables, uint64_t hash, uint64_t third) = 0;
    virtual uint64_t set_parameter(uint64_t shaders, uint64_t hash, uint64_t texture) = 0;
    virtual uint64_t registry_object() = 0;
};

class PropCode {
public:
    explicit PropCode(GameImage& image);
    ~PropCode();
    PropCode(const PropCode&) = delete;
    PropCode& operator=(const PropCode&) = delete;

    void set_routines(PropRoutines* routines) { routines_.store(routines); }
    // The value that the texture routine's first step loads from its global.
    uint64_t texture_name_global() const;

    static PropCode* current();

private:
    static uint64_t __attribute__((ms_abi)) entity_address(uint64_t handle);
    static uint64_t __attribute__((ms_abi))
    create_buffer(uint64_t count, uint64_t element, uint64_t kind, uint64_t initial, uint32_t flags,
                  uint8_t first, uint8_t second, uint8_t third, uint64_t last);
    static uint64_t __attribute__((ms_abi))
    texture_name(uint64_t global, uint64_t name, uint64_t scaled_kind);
    static uint64_t __attribute__((ms_abi))
    texture_file(uint64_t descriptor, uint64_t name, uint64_t format);
    static uint64_t __attribute__((ms_abi))
    texture_request(uint64_t owner, uint64_t index, uint64_t named);
    static uint64_t __attribute__((ms_abi))
    find_parameter(uint64_t variables, uint64_t hash, uint64_t third);
    static uint64_t __attribute__((ms_abi))
    set_parameter(uint64_t shaders, uint64_t hash, uint64_t texture);
    static uint64_t __attribute__((ms_abi)) registry_object();

    static PropRoutines* routines();

    GameImage& image_;
    std::atomic<PropRoutines*> routines_{nullptr};
};

}  // namespace sim
