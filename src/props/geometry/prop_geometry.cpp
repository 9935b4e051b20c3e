/*
 * Reads one mesh from the caller's cursor and repacks it into two arrays of 32-bit words. The
 * counts and lengths are checked before anything is decoded; then the header and four vertex
 * streams are written in the order that the stream offsets assume. The triangles next go one by
 * one through the cluster builder, whose lists are flattened into the index words at the end.
 * Nothing is shared between calls but the cursor, so a further call after a success reads the next
 * mesh.
 */
#include "props/geometry/prop_geometry.hpp"

#include <bit>
#include <cmath>
#include <cstring>

namespace marrowick {
namespace {

constexpr size_t kHeaderWords = 32;
// Three of position, three of normal and two of texture coordinates: 32 bytes a vertex.
constexpr size_t kVertexFloats = 8;
// A cluster closes once its part of the vertex list holds more than this many entries (so that
// a triangle's three never take it past 128) or once it holds this many triangles.
constexpr size_t kMostClusterEntriesBefore = 125;
// The count is stored less one in 7 bits, so 128 is the most that fits.
constexpr size_t kMostClusterTriangles = 128;

struct Vertex {
    Vector3 position;
    Vector3 normal;
    float u = 0;
    float v = 0;
};

uint32_t float_word(float value) {
    return std::bit_cast<uint32_t>(value);
}

std::array<uint32_t, kHeaderWords> vertex_header() {
    std::array<uint32_t, kHeaderWords> header{};
    // These three are the negatives of the 2, 1 and 1 that pack_prop_position adds, in the order
    // of its a, b and c: a packed value times its step plus this number gives the centred
    // coordinate back. Change them together.
    header[24] = float_word(-2.0f);
    header[25] = float_word(-1.0f);
    header[26] = float_word(-1.0f);
    header[27] = 1;
    // Just above 1/4194303.75, 1/8388607.5 and 1/32767.5: the steps of the three positions.
    header[28] = 0x34800001;
    header[29] = 0x34000001;
    header[30] = 0x38000080;
    header[31] = float_word(4.0f);
    return header;
}

uint16_t read_u16(std::span<const uint8_t> bytes, size_t at) {
    uint16_t value;
    // Copied because the offset need not be aligned. The caller has checked that two bytes are
    // there.
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The sign of a number, a negative zero counting as negative.
float sign_of(float value) {
    return std::signbit(value) ? -1.0f : 1.0f;
}

struct Cluster {
    size_t first_entry = 0;
    size_t first_triangle = 0;
    size_t entries = 0;
    size_t triangles = 0;
};

// The triangles grouped into clusters, each triangle a word of its three vertices' positions in
// its cluster's part of the vertex list and the cluster's index.
struct Clusters {
    std::vector<Cluster> list;
    std::vector<uint16_t> vertex_list;
    std::vector<uint32_t> triangle_words;

    // Finds the vertex in this cluster's part or appends it. Only the last cluster may be given,
    // since the append must land right behind its own entries. A vertex that an earlier cluster
    // holds is listed again.
    uint32_t place_in_cluster(Cluster& cluster, uint16_t vertex) {
        const auto part = std::span(vertex_list).subspan(cluster.first_entry, cluster.entries);
        for (size_t i = 0; i < part.size(); ++i) {
            if (part[i] == vertex) return static_cast<uint32_t>(i);
        }
        vertex_list.push_back(vertex);
        return static_cast<uint32_t>(cluster.entries++);
    }

    void add(const std::array<uint16_t, 3>& triangle) {
        // Tested before the triangle is added: 125 entries and three new ones make 128, whose
        // positions 0 to 127 fit 7 bits.
        if (list.empty() || list.back().entries > kMostClusterEntriesBefore ||
            list.back().triangles == kMostClusterTriangles) {
            list.push_back({vertex_list.size(), triangle_words.size(), 0, 0});
        }
        // Taken after the push above, which may move the list's elements.
        Cluster& cluster = list.back();
        // The cluster index sits above the three 7-bit positions. In cluster 2, positions 5, 6 and
        // 0 give 0x400305. With 16-bit index counts and at least 42 triangles in a closed cluster
        // there are at most 521 clusters, well within the 11 bits left.
        uint32_t word = static_cast<uint32_t>(list.size() - 1) << 21;
        for (size_t corner = 0; corner < 3; ++corner)
            word |= place_in_cluster(cluster, triangle[corner]) << (7 * corner);
        ++cluster.triangles;
        triangle_words.push_back(word);
    }
};

std::vector<uint32_t> index_words(const Clusters& clusters) {
    std::vector<uint32_t> words;
    words.reserve(3 + 4 * clusters.list.size() + clusters.triangle_words.size() +
                  (clusters.vertex_list.size() + 1) / 2);
    words.push_back(0x80000000u | static_cast<uint32_t>(clusters.list.size()));
    words.push_back(static_cast<uint32_t>(clusters.triangle_words.size()));
    words.push_back(static_cast<uint32_t>(clusters.vertex_list.size()));
    for (const Cluster& cluster : clusters.list) {
        // Both counts are stored less one; neither can be zero, as a cluster is opened only to
        // receive a triangle. 4 entries and 2 triangles give 0x40000083.
        words.push_back(static_cast<uint32_t>(cluster.entries - 1) |
                        static_cast<uint32_t>(cluster.triangles - 1) << 7 | 0x40000000u);
        // Both starts fit 16 bits because a mesh has at most 65535 indices, and each adds at most
        // one entry.
        words.push_back(static_cast<uint32_t>(cluster.first_entry) |
                        static_cast<uint32_t>(cluster.first_triangle) << 16);
        words.push_back(0x007FF7FF);
        words.push_back(0x000007FF);
    }
    words.insert(words.end(), clusters.triangle_words.begin(), clusters.triangle_words.end());
    for (size_t i = 0; i < clusters.vertex_list.size(); i += 2) {
        // An odd list leaves the last high half zero: 7, 8, 9 become 0x00080007 and 0x00000009.
        const uint32_t second =
            i + 1 < clusters.vertex_list.size() ? clusters.vertex_list[i + 1] : 0;
        words.push_back(clusters.vertex_list[i] | second << 16);
    }
    return words;
}

}  // namespace

std::optional<std::span<const uint8_t>> MeshCursor::take(size_t length) {
    // Compared with what is left rather than by adding to the position, which could overflow. A
    // refusal leaves the cursor in place.
    if (length > bytes_.size() - position_) return std::nullopt;
    const std::span<const uint8_t> taken = bytes_.subspan(position_, length);
    position_ += length;
    return taken;
}

uint32_t saturate_u32(float value) {
    const float rounded = std::round(value);
    // Written as a negation so that NaN lands here too; converting NaN or an out-of-range float to
    // an integer is undefined.
    if (!(rounded > 0.0f)) return 0;
    if (rounded >= 4294967296.0f) return 0xFFFFFFFF;
    return static_cast<uint32_t>(rounded);
}

// Packs 24, 24 and 16 bits, the middle value split over both words. The coordinate must lie within
// 2 of the centre for a and within 1 for b and c; lower values clamp to 0, but higher ones are not
// masked to their field. A vertex exactly at the centre gives a and b 0x800000 and c 0x8000, so
// the words are 0x80000000 and 0x80008000.
std::array<uint32_t, 2> pack_prop_position(Vector3 position, Vector3 centre) {
    const uint32_t a = saturate_u32((position.y - centre.z + 2.0f) * 4194303.75f);
    const uint32_t b = saturate_u32((position.x - centre.x + 1.0f) * 8388607.5f);
    const uint32_t c = saturate_u32((1.0f - position.z - centre.y) * 32767.5f);
    return {a << 8 | (b & 0xFF), b >> 8 | c << 16};
}

uint32_t pack_prop_normal(Vector3 normal) {
    // Dividing by this sum keeps each term between -1 and 1, so the scaled values end at 1023. A
    // zero normal gives NaN, which saturate_u32 makes 0.
    const float m = std::fabs(normal.x) + std::fabs(normal.y) + std::fabs(normal.z);
    uint32_t a = 0;
    uint32_t b = 0;
    // Straight up, (0, 1, 0), gives 512 twice: 0x80080200.
    if (normal.y >= 0.0f) {
        a = saturate_u32((normal.x / m + 1.0f) * 511.5f);
        b = saturate_u32((-normal.z / m + 1.0f) * 511.5f);
    } else {
        // The lower half is folded outwards, the signs choosing the corner. For (0, -1, 0) the
        // negated z is a negative zero, so a is 1023 and b is 0.
        a = saturate_u32((sign_of(normal.x) * std::fabs(1.0f - std::fabs(normal.z) / m) + 1.0f) *
                         511.5f);
        b = saturate_u32((sign_of(-normal.z) * std::fabs(1.0f - std::fabs(normal.x) / m) + 1.0f) *
                         511.5f);
    }
    return a | b << 10 | 0x80000000u;
}

Result<PropGeometry> build_prop_geometry(MeshCursor& cursor, Vector3 centre) {
    const size_t start = cursor.position();
    const auto counts = cursor.take(4);
    if (!counts) return failf("the sign mesh at byte {} ends before its counts", start);
    const uint16_t vertex_count = read_u16(*counts, 0);
    const uint16_t index_count = read_u16(*counts, 2);
    if (index_count % 3 != 0) {
        return failf("the sign mesh at byte {} has {} indices, not whole triangles", start,
                     index_count);
    }
    const auto vertex_bytes = cursor.take(size_t{vertex_count} * kVertexFloats * sizeof(float));
    const auto index_bytes = cursor.take(size_t{index_count} * sizeof(uint16_t));
    if (!vertex_bytes || !index_bytes) {
        return failf("the sign mesh at byte {} ends before its {} vertices and {} indices", start,
                     vertex_count, index_count);
    }

    std::vector<Vertex> vertices(vertex_count);
    for (size_t i = 0; i < vertices.size(); ++i) {
        std::array<float, kVertexFloats> f;
        std::memcpy(f.data(), vertex_bytes->data() + i * sizeof f, sizeof f);
        vertices[i] = {{f[0], f[1], f[2]}, {f[3], f[4], f[5]}, f[6], f[7]};
    }

    PropGeometry geometry;
    geometry.vertex_count = vertex_count;
    const uint32_t header_bytes = kHeaderWords * sizeof(uint32_t);
    // Positions take 8 bytes a vertex, normals and colours 4 each; 4 vertices give 128, 160, 176
    // and 192. The streams below must be written in this order.
    geometry.stream_offsets = {header_bytes, header_bytes + 8u * vertex_count,
                               header_bytes + 12u * vertex_count,
                               header_bytes + 16u * vertex_count};
    std::vector<uint32_t>& words = geometry.vertex_words;
    words.reserve(kHeaderWords + 6 * size_t{vertex_count});
    const auto header = vertex_header();
    words.assign(header.begin(), header.end());
    for (const Vertex& vertex : vertices) {
        const auto packed = pack_prop_position(vertex.position, centre);
        words.insert(words.end(), packed.begin(), packed.end());
    }
    for (const Vertex& vertex : vertices)
        words.push_back(pack_prop_normal(vertex.normal));
    // The mesh carries no colours, so each vertex gets all bits set.
    words.insert(words.end(), vertex_count, 0xFFFFFFFF);
    for (const Vertex& vertex : vertices) {
        words.push_back(float_word(vertex.u));
        words.push_back(float_word(vertex.v));
    }

    Clusters clusters;
    for (size_t t = 0; t < index_count / 3u; ++t) {
        std::array<uint16_t, 3> triangle;
        for (size_t corner = 0; corner < 3; ++corner) {
            triangle[corner] = read_u16(*index_bytes, (3 * t + corner) * sizeof(uint16_t));
            // Checked before clustering, so the vertex list never names an entry outside the
            // streams.
            if (triangle[corner] >= vertex_count) {
                return failf("the sign mesh at byte {} names vertex {} of its {}", start,
                             triangle[corner], vertex_count);
            }
        }
        clusters.add(triangle);
    }
    geometry.index_words = index_words(clusters);
    // One cluster of 2 triangles and 4 entries gives 0x40000020001.
    geometry.counts = clusters.list.size() | uint64_t{clusters.triangle_words.size()} << 16 |
                      uint64_t{clusters.vertex_list.size()} << 40;
    return geometry;
}

}  // namespace marrowick
