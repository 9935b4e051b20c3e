// A sign mesh turned into the game's packed geometry: the vertex words (a 128-byte header, then
// the positions quantized around a centre, the packed normals, the colours and the texture
// coordinates, each stream for all vertices in turn) and the index words (the triangles grouped
// into clusters of at most 128 triangles and 128 vertex-list entries, each triangle one word of
// three 7-bit positions in its cluster's part of the vertex list).
// Threads: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

// The centre that the positions are quantized around (x, then the game's y and z: the mesh's
// own y is the game's z).
inline constexpr Vector3 kSignMeshCentre{0.655f, 0.0f, 0.94f};

// The packed geometry of one mesh.
struct PropGeometry {
    std::vector<uint32_t> vertex_words;
    std::vector<uint32_t> index_words;
    // Byte offsets into the vertex words: positions, normals, colours, texture coordinates.
    std::array<uint32_t, 4> stream_offsets{};
    // cluster count | triangle count << 16 | length of the cluster vertex list << 40.
    uint64_t counts = 0;
    uint16_t vertex_count = 0;
};

// Reads meshes one after the other from the bytes.
class MeshCursor {
public:
    explicit MeshCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t position() const { return position_; }
    bool at_end() const { return position_ == bytes_.size(); }

    // The next `length` bytes, the cursor moved past them; none when fewer are left.
    std::optional<std::span<const uint8_t>> take(size_t length);

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// Reads one mesh and packs it; the cursor moves past it. Fails on a mesh that ends early, whose
// index count is not a multiple of 3 or that names a vertex it does not have.
Result<PropGeometry> build_prop_geometry(MeshCursor& cursor, Vector3 centre);

// Rounds to the nearest integer (halves away from zero) and converts to an unsigned 32-bit
// number: negative values and NaN give 0, values above 4294967040 (the largest float below
// 2^32) give 0xFFFFFFFF.
uint32_t saturate_u32(float value);

// A vertex's two position words around the centre.
std::array<uint32_t, 2> pack_prop_position(Vector3 position, Vector3 centre);

// A unit normal in one word: two 10-bit values of its octahedral form and bit 31; a negative
// zero counts as negative.
uint32_t pack_prop_normal(Vector3 normal);

}  // namespace marrowick
