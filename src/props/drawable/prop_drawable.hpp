// The sign's drawables in the game's own formats: the game creates the vertex and the index
// buffer of each level of detail from the packed sign mesh (built once and shared by every
// sign), and each sign entity gets a drawable record made from its own drawable, with the
// program's geometry, textures and bounds in both levels; the entity's drawable pointer is
// swapped to the record's near or far drawable and back to its own.
// Threads: the script thread only (the game's routines and its memory during its update).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "props/drawable/drawable_layout.hpp"
#include "props/drawable/prop_functions.hpp"
#include "props/drawable/prop_registry.hpp"
#include "props/geometry/prop_geometry.hpp"

namespace marrowick {

// One prepared level of detail, as its geometry record takes it.
struct PropDrawable {
    std::array<uint32_t, 4> stream_offsets{};
    std::array<uint8_t, drawable_layout::kBufferViewSize> view{};
    uint64_t index_buffer = 0;
    uint64_t counts = 0;
    uint64_t vertex_count = 0;
};
static_assert(sizeof(PropDrawable) == 96);

// The three textures' game objects: the colour, the normal and the specular map.
struct PropTextureObjects {
    uint64_t colour = 0;
    uint64_t normal = 0;
    uint64_t specular = 0;
};

// The game's functions, and the two shared levels of detail once both were built.
struct PropAssets {
    PropGameFunctions functions;
    std::optional<PropDrawable> near_level;
    std::optional<PropDrawable> far_level;
    bool ready = false;
};

// One game buffer of the words, made like the template (a buffer of the entity's own
// drawable); none when the template cannot be read or the game made nothing.
std::optional<uint64_t> create_prop_buffer(uint64_t create_buffer, uint64_t template_buffer,
                                           std::span<const uint32_t> words);

// Writes the stream descriptors into the vertex words and has the game create both buffers.
std::optional<PropDrawable> build_prop_drawable(const PropGameFunctions& functions,
                                                PropGeometry& geometry, uint64_t vertex_template,
                                                uint64_t index_template);

// Builds the levels of detail that are not built yet from the built-in mesh, near first; ready
// once both are.
void build_prop_assets(PropAssets& assets, uint64_t vertex_template, uint64_t index_template);

enum class DrawableMode : uint8_t { Near = 0, Far = 1, Own = 2 };

// The drawable record of one sign entity: 2,000 bytes at one address for as long as it lives,
// and the registry entry it holds.
class PropDrawableRecord {
public:
    PropDrawableRecord() = default;
    PropDrawableRecord(const PropDrawableRecord&) = delete;
    PropDrawableRecord& operator=(const PropDrawableRecord&) = delete;

    uint64_t address() const { return reinterpret_cast<uint64_t>(bytes_.data()); }
    uint64_t drawable(DrawableMode mode) const;
    std::span<const uint8_t, drawable_layout::kRecordSize> bytes() const { return bytes_; }

private:
    friend std::unique_ptr<PropDrawableRecord> register_prop_drawable(
        PropAssets& assets, uint64_t own_drawable, const PropTextureObjects& textures);

    alignas(drawable_layout::kRecordAlignment)
        std::array<uint8_t, drawable_layout::kRecordSize> bytes_{};
    std::shared_ptr<RegistryEntry> entry_;
};

// A record for the entity whose drawable in use is `own_drawable`; builds the shared levels of
// detail at the first registration. None when the entity's drawable, model or shaders are not
// those of the supported build, or a level of detail or the registry entry cannot be made.
std::unique_ptr<PropDrawableRecord> register_prop_drawable(PropAssets& assets,
                                                           uint64_t own_drawable,
                                                           const PropTextureObjects& textures);

// Points the holder at the record's drawable of the mode, by one compare-and-exchange from
// `read`, the pointer just read at holder + 8, which must be one of the record's three. True
// when the holder now shows the wanted drawable.
bool swap_entity_drawable(const PropDrawableRecord& record, uint64_t holder, uint64_t read,
                          DrawableMode mode);

}  // namespace marrowick
