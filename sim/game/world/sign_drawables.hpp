// What the sign props meet of the game behind its routines (game/prop_code.hpp): the records of
// the world's entities in game memory (their model information and drawable holder, laid out
// the first time an entity's address is asked for), the sign model's own drawable with the
// shader and model records behind it, the buffers that the game creates from the words it is
// handed, the texture-request list with its requests' statuses and the texture table, the
// shader parameters set and the registry's objects. Every record the mod hands a routine is
// read byte by byte at the game's own positions (game_build.hpp, section 8); what is malformed
// goes into the world's problems. Values the mod reads lie among noise, and a 32-bit answer
// carries a high half.
//
// A request loads on its own a few frames after it is filed, unless the test holds the loads
// and sets each status itself.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/game_image.hpp"
#include "game/prop_code.hpp"
#include "game/world/entities.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

// One call of a routine, in order.
struct PropCall {
    std::string routine;
    std::vector<uint64_t> arguments;
};

// A buffer the game made, with the words it was handed and the template it was made like.
struct MadeBuffer {
    uint64_t address = 0;
    std::vector<uint32_t> words;
    bool like_vertex_template = false;
};

// A texture's file as the second step handed it: its name, its bytes and what its PNG header
// says.
struct TextureFile {
    std::string name;
    std::vector<uint8_t> png;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bit_depth = 0;
    uint8_t colour_type = 0;
};

// A request the third step filed.
struct TextureRequest {
    std::string name;
    uint32_t index = 0;
    uint64_t entry = 0;  // its 264 bytes
    uint32_t slot = 0;
    std::optional<uint32_t> frames_left;  // until it loads on its own
    uint64_t texture = 0;                 // the texture object once loaded
};

struct ParameterSet {
    uint64_t shaders;
    uint32_t hash;
    uint64_t texture;
};

// The sign model's own drawable and the records behind it, by their addresses.
struct OwnDrawableChain {
    uint64_t drawable, shaders, group, shader, parameters, effect, variables, slots, kinds,
        registry, key, model, geometries, geometry, zero_word, holder, vertex_data, vertex_buffer,
        format, indices, index_buffer;
};

class SignDrawables : public PropRoutines {
public:
    SignDrawables() = default;
    ~SignDrawables() override;
    SignDrawables(const SignDrawables&) = delete;
    SignDrawables& operator=(const SignDrawables&) = delete;

    // Frames from a request to its load; none: requests stay loading until the test sets them.
    std::optional<uint32_t> load_after_frames = 2;

    std::vector<PropCall> calls;
    // Off: the routines' calls are not recorded (the record allocates on every call).
    bool recording = true;
    std::vector<MadeBuffer> buffers;
    std::vector<TextureFile> files;
    std::vector<TextureRequest> requests;
    std::vector<ParameterSet> parameters;
    std::vector<uint64_t> registry_objects;

    void install(GameImage& image, PropCode& code, Entities& entities, Problems& problems);
    // A frame: the requests whose frames are up load.
    void next_frame();
    // The game marks a request: loaded (9, its texture then in the table) or any other status.
    void set_status(size_t request, uint32_t status);
    // The list's owner is known to the game (its global holds it) or not yet (0).
    void set_requests_known(bool known);

    // The entity's drawable holder (its record laid out on first use) and the drawable it holds.
    uint64_t holder_of(const EntityHandle& entity);
    uint64_t drawable_in_use(const EntityHandle& entity);
    void set_drawable_in_use(const EntityHandle& entity, uint64_t drawable);
    const OwnDrawableChain& own() const { return own_; }
    // The texture object of the loaded texture of that name; 0 when none.
    uint64_t texture_of(const std::string& name) const;

    // What is wrong with a drawable record that the program gave a sign entity, read at the
    // game's positions: its two drawables, geometry records and shader copies against the sign
    // model's own records, the buffers the game made and the textures it loaded.
    std::vector<std::string> check_sign_record(uint64_t record) const;

    // PropRoutines.
    uint64_t entity_address(uint64_t handle) override;
    uint64_t create_buffer(uint64_t count, uint64_t element, uint64_t kind, uint64_t initial,
                           uint32_t flags, uint8_t first, uint8_t second, uint8_t third,
                           uint64_t last) override;
    uint64_t texture_name(uint64_t global, uint64_t name, uint64_t scaled_kind) override;
    uint64_t texture_file(uint64_t descriptor, uint64_t name, uint64_t format) override;
    uint64_t texture_request(uint64_t owner, uint64_t index, uint64_t named) override;
    uint64_t find_parameter(uint64_t variables, uint64_t hash, uint64_t third) override;
    uint64_t set_parameter(uint64_t shaders, uint64_t hash, uint64_t texture) override;
    uint64_t registry_object() override;

private:
    struct EntityMemory {
        uint64_t record = 0;
        uint64_t holder = 0;
    };

    uint64_t noise(size_t size, size_t align = 16);
    uint64_t address(uint64_t offset) const { return image_->address(offset); }
    template <class T>
    void put(uint64_t at, const T& value) {
        std::memcpy(reinterpret_cast<void*>(at), &value, sizeof value);
    }
    template <class T>
    T get(uint64_t at) const {
        T value;
        std::memcpy(&value, reinterpret_cast<const void*>(at), sizeof value);
        return value;
    }
    void lay_out_own_drawable();
    void lay_out_requests();
    EntityMemory* memory_of(const Entity& entity);
    void put_lights_words(const Entity& entity, uint64_t record);
    void load(TextureRequest& request);
    std::string read_name(uint64_t name, const char* routine);

    GameImage* image_ = nullptr;
    PropCode* code_ = nullptr;
    Entities* entities_ = nullptr;
    Problems* problems_ = nullptr;
    OwnDrawableChain own_{};
    uint64_t other_drawable_ = 0;
    uint64_t owner_ = 0;
    uint64_t request_array_ = 0;
    uint64_t table_entries_ = 0;
    uint32_t next_slot_ = 37;
    uint64_t noise_seed_ = 0x9E3779B97F4A7C15;
    std::map<std::pair<uint64_t, uint64_t>, EntityMemory> memory_;
    std::map<std::string, uint64_t> names_;  // the first step's answers
};

}  // namespace sim
