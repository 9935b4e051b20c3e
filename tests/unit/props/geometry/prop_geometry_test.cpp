// The sign mesh in the game's packed form: the rounding and saturation of every quantized value,
// the normals' octahedral words with the negative-zero rule, the layout of the vertex and index
// words on small meshes, the clusters' limits, and the built-in mesh itself: its two levels of
// the stated counts over the whole file, every triangle found again through its cluster, every
// position within a step of its vertex, and its words against their golden digests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "props/geometry/prop_geometry.hpp"
#include "props/geometry/sign_mesh.hpp"

namespace {

using marrowick::build_prop_geometry;
using marrowick::kSignMeshCentre;
using marrowick::MeshCursor;
using marrowick::PropGeometry;
using marrowick::Vector3;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One vertex as the tests write it. The members stand in the order of the eight floats the mesh
// file holds for each vertex, 32 bytes in all; mesh_blob copies them one by one, so padding in
// this struct would not matter.
struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    float u = 0;
    float v = 0;
};

// Writes a mesh as the file holds it: two 16-bit counts (vertices, then indices), 32 bytes for
// each vertex, then 16-bit indices. A quad takes 4 + 4 * 32 + 6 * 2 = 144 bytes. Neither list may
// be longer than 65535, the most a count can state.
std::vector<uint8_t> mesh_blob(const std::vector<MeshVertex>& vertices,
                               const std::vector<uint16_t>& indices) {
    std::vector<uint8_t> blob(4 + 32 * vertices.size() + 2 * indices.size());
    const auto vertex_count = static_cast<uint16_t>(vertices.size());
    const auto index_count = static_cast<uint16_t>(indices.size());
    std::memcpy(blob.data(), &vertex_count, 2);
    std::memcpy(blob.data() + 2, &index_count, 2);
    for (size_t i = 0; i < vertices.size(); ++i) {
        const MeshVertex& v = vertices[i];
        const float floats[8] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                                 v.normal.y,   v.normal.z,   v.u,          v.v};
        std::memcpy(blob.data() + 4 + 32 * i, floats, sizeof floats);
    }
    // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
    // bytes.
    if (!indices.empty()) {
        std::memcpy(blob.data() + 4 + 32 * vertices.size(), indices.data(), 2 * indices.size());
    }
    return blob;
}

// Builds the only mesh of a blob and expects the cursor to stand at the blob's end, so a builder
// that reads too little fails here too. EXPECT is used because ASSERT cannot leave a function that
// returns a value; after an error the caller gets an empty geometry.
PropGeometry build(const std::vector<uint8_t>& blob) {
    MeshCursor cursor(blob);
    auto geometry = build_prop_geometry(cursor, kSignMeshCentre);
    EXPECT_TRUE(geometry) << (geometry ? "" : geometry.error());
    EXPECT_TRUE(cursor.at_end());
    return geometry ? *geometry : PropGeometry{};
}

// Distinct vertices along x.
std::vector<MeshVertex> vertices(size_t count) {
    std::vector<MeshVertex> list(count);
    // The step of 0.01 is far coarser than the packed x, whose step is about 1.2e-7, so the
    // vertices stay distinct once packed. The largest list here, 150 vertices, ends at x = 1.49,
    // below the 1.655 where x saturates.
    for (size_t i = 0; i < count; ++i)
        list[i] = {{0.01f * static_cast<float>(i), 0.5f, 0}, {0, 0, 1}, 0, 0};
    return list;
}

// A cluster's description from the index words: its vertex-list entries, its triangles, its
// first entry and its first triangle.
struct ClusterWords {
    uint32_t entries;
    uint32_t triangles;
    uint32_t first_entry;
    uint32_t first_triangle;
    // Member by member, so a test can compare a whole list of clusters with one EXPECT_EQ.
    bool operator==(const ClusterWords&) const = default;
};

// Reads the cluster descriptions back from the index words: three header words (cluster count,
// triangle count, list length), then four words for each cluster. The words that do not vary
// between clusters are checked on the way, so each test that calls this checks them too.
std::vector<ClusterWords> clusters_of(const PropGeometry& geometry) {
    const std::vector<uint32_t>& w = geometry.index_words;
    std::vector<ClusterWords> list;
    // Bit 31 of the first word is set even in a mesh without clusters, so it is masked off before
    // the count is used: 0x80000001 means one cluster.
    for (uint32_t c = 0; c < (w[0] & 0x7FFFFFFF); ++c) {
        const uint32_t meta = w[3 + 4 * c];
        EXPECT_EQ(meta & 0xBFFFC000, 0u) << "only the two counts and bit 30";
        EXPECT_EQ(meta & 0x40000000, 0x40000000u);
        EXPECT_EQ(w[3 + 4 * c + 2], 0x007FF7FFu);
        EXPECT_EQ(w[3 + 4 * c + 3], 0x000007FFu);
        // Both counts are stored less one, so seven bits cover 1 to 128: a quad's 3 | 1 << 7 reads
        // as 4 entries and 2 triangles. The next word has the first entry in its low half and the
        // first triangle in its high half.
        list.push_back(
            {(meta & 0x7F) + 1, (meta >> 7 & 0x7F) + 1, w[4 + 4 * c] & 0xFFFF, w[4 + 4 * c] >> 16});
    }
    return list;
}

// The mesh's indices found again through the clusters' triangles and vertex list.
std::vector<uint16_t> indices_of(const PropGeometry& geometry) {
    const std::vector<uint32_t>& w = geometry.index_words;
    const uint32_t cluster_count = w[0] & 0x7FFFFFFF;
    const uint32_t triangles = w[1];
    const uint32_t list_length = w[2];
    const std::vector<ClusterWords> clusters = clusters_of(geometry);
    // The triangle words follow the clusters and the vertex list follows the triangles. For a quad
    // with one cluster the triangles start at word 7 and the list at word 9; its 4 entries take 2
    // words, which makes 11.
    const size_t triangle_start = 3 + 4 * size_t{cluster_count};
    const size_t list_start = triangle_start + triangles;
    EXPECT_EQ(w.size(), list_start + (list_length + 1) / 2);
    std::vector<uint16_t> list;
    // Two entries share a word, the even one in the low half and the odd one in the high half.
    for (size_t i = 0; i < list_length; ++i)
        list.push_back(static_cast<uint16_t>(w[list_start + i / 2] >> (16 * (i % 2))));
    if (list_length % 2 == 1) {
        EXPECT_EQ(w.back() >> 16, 0u) << "a zero after the last";
    }
    std::vector<uint16_t> indices;
    for (uint32_t t = 0; t < triangles; ++t) {
        const uint32_t word = w[triangle_start + t];
        // The top 11 bits name the cluster; the low 21 bits hold three 7-bit places, counted from
        // that cluster's first entry and not from the start of the list.
        const uint32_t c = word >> 21;
        EXPECT_LT(c, clusters.size());
        // A failed EXPECT does not stop the function, so it returns here before a wrong cluster
        // number is used as an index.
        if (c >= clusters.size()) return {};
        // The triangle must also lie in the range its cluster claims, so the cluster number in the
        // word and the cluster's own description have to agree.
        EXPECT_GE(t, clusters[c].first_triangle);
        EXPECT_LT(t, clusters[c].first_triangle + clusters[c].triangles);
        for (uint32_t corner = 0; corner < 3; ++corner) {
            const uint32_t place = word >> (7 * corner) & 0x7F;
            EXPECT_LT(place, clusters[c].entries);
            // The place leads to a list entry and the entry to a vertex of the mesh. A place past
            // the list makes at() throw, which fails the test instead of reading beyond the
            // vector.
            indices.push_back(list.at(clusters[c].first_entry + place));
        }
    }
    return indices;
}

// The 64-bit FNV-1a hash over the words' bytes. The bytes are taken by shifting, lowest first, so
// the digest does not depend on the machine's byte order; each byte is mixed in before the
// multiplication, as FNV-1a requires.
uint64_t fnv1a(const std::vector<uint32_t>& words) {
    uint64_t hash = 0xcbf29ce484222325;
    for (uint32_t word : words) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (word >> (8 * i)) & 0xFF;
            hash *= 0x100000001b3;
        }
    }
    return hash;
}

// ---- Quantizing

TEST(PropGeometry, SaturatingRoundsHalvesAwayFromZeroAndClampsToTheUnsignedRange) {
    struct Case {
        float value;
        uint32_t expected;
    };
    // 2.5 must give 3, where rounding halves to even would give 2. 0.49999997 is the largest float
    // below a half: adding 0.5 to it in float gives exactly 1, so a rounding done by adding a half
    // and cutting off would fail. 4294967040 is the largest float below 2^32 and passes unchanged,
    // while 2^32 itself clamps.
    const Case cases[] = {
        {0.5f, 1},
        {1.5f, 2},
        {2.5f, 3},
        {0.49999997f, 0},
        {-0.5f, 0},
        {-0.0f, 0},
        {-7e9f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {8388607.5f, 8388608},
        {4294967040.0f, 4294967040u},
        {4294967296.0f, 0xFFFFFFFF},
        {std::numeric_limits<float>::infinity(), 0xFFFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marrowick::saturate_u32(c.value), c.expected) << c.value;
}

TEST(PropGeometry, NormalsPackToTheirOctahedralWordsWithANegativeZeroCountedNegative) {
    struct Case {
        Vector3 normal;
        uint32_t a;
        uint32_t b;
    };
    // With y not below zero, a comes from x and b from -z, each mapped from -1..1 to 0..1023: x =
    // 0.5 gives 0.75 * 1023 = 767.25, so 767, and z = 0.25 gives 383.6, so 384. Below zero the two
    // are folded: for (-0.5, -0.5, 0) a is -(1 - 0), so 0, and b is -(1 - 0.5), so 255.75 and then
    // 256.
    const Case cases[] = {
        {{0, 1, 0}, 512, 512},         // 511.5 rounded away from zero
        {{0, -1, 0}, 1023, 0},         // positive zeros: +1 for x, -0 = -nz for z
        {{-0.0f, -1, 0}, 0, 0},        // a negative x zero counts as negative
        {{0, -1, -0.0f}, 1023, 1023},  // -nz is a positive zero
        {{1, 0, 0}, 1023, 512},
        {{0, 0, -1}, 512, 1023},
        {{0, -0.0f, 1}, 512, 0},  // y = -0 takes the upper branch
        {{0.5f, 0.25f, 0.25f}, 767, 384},
        {{-0.5f, -0.5f, 0}, 0, 256},
    };
    // The word holds a in bits 0 to 9 and b in bits 10 to 19, and bit 31 is always set.
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::pack_prop_normal(c.normal), c.a | c.b << 10 | 0x80000000u)
            << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    }
}

TEST(PropGeometry, PositionsAreQuantizedAroundTheCentreAndSaturate) {
    struct Case {
        Vector3 position;
        std::array<uint32_t, 2> words;
    };
    // A is the 24-bit y, B the 24-bit x and C the 16-bit z, which runs backwards. The first word
    // is A << 8 with B's low byte, the second has B's upper 16 bits below C. In the second row x
    // is too small, y too large and z too large, so B = 0, A = 0xFFFFFF and C = 0: each value
    // clamps to its own width and never spills into its neighbour.
    const Case cases[] = {
        // At the centre every value is an exact half, rounded up: A = B = 2^23, C = 2^15.
        {{0.655f, 0.94f, 0.0f}, {0x80000000, 0x80008000}},
        {{-5.0f, 1e20f, 5.0f}, {0xFFFFFF00, 0}},
        {{1e20f, -1e20f, -1e20f}, {0xFF, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::pack_prop_position(c.position, kSignMeshCentre), c.words)
            << c.position.x << " " << c.position.y << " " << c.position.z;
    }
}

// ---- The words of small meshes

TEST(PropGeometry, AQuadsWordsAreTheHeaderTheFourStreamsAndOneClusterOfItsTwoTriangles) {
    std::vector<MeshVertex> quad = vertices(4);
    quad[3].u = 0.25f;
    quad[3].v = 0.75f;
    const PropGeometry geometry = build(mesh_blob(quad, {0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(geometry.vertex_count, 4u);
    // Offsets in bytes. The header takes 128, then four vertices take 8 bytes each for positions,
    // 4 for normals, 4 for colours and 8 for u and v. That is six words for each vertex after the
    // 32 header words.
    EXPECT_THAT(geometry.stream_offsets, ElementsAre(128, 160, 176, 192));
    const std::vector<uint32_t>& w = geometry.vertex_words;
    ASSERT_EQ(w.size(), 32u + 4 * 6);
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(w[i], 0u) << i;
    // Read as floats, the first three words are -2, -1 and -1, and 0x34800001, 0x34000001 and
    // 0x38000080 are the reciprocals of 4194303.75, 8388607.5 and 32767.5: the offsets and scales
    // with which the built-in mesh's test turns packed positions back.
    EXPECT_THAT(std::vector<uint32_t>(w.begin() + 24, w.begin() + 32),
                ElementsAre(0xC0000000, 0xBF800000, 0xBF800000, 1, 0x34800001, 0x34000001,
                            0x38000080, 0x40800000));
    const auto packed = marrowick::pack_prop_position(quad[2].position, kSignMeshCentre);
    EXPECT_EQ(w[32 + 4], packed[0]) << "the third vertex's position";
    EXPECT_EQ(w[32 + 5], packed[1]);
    EXPECT_EQ(w[40 + 1], marrowick::pack_prop_normal({0, 0, 1}));
    EXPECT_EQ(w[44], 0xFFFFFFFFu) << "colours";
    // Texture coordinates are stored as plain floats, not quantized: these are the bits of 0.25.
    // The stream starts at word 48 with two words a vertex, so vertex 3 is at 48 + 6.
    EXPECT_EQ(w[48 + 6], 0x3E800000u) << "the fourth vertex's u";
    EXPECT_EQ(w[48 + 7], 0x3F400000u) << "and v";
    EXPECT_THAT(geometry.index_words,
                ElementsAre(0x80000001, 2, 4, 3 | 1 << 7 | 0x40000000, 0, 0x007FF7FF, 0x000007FF,
                            0 | 1 << 7 | 2 << 14, 0 | 2 << 7 | 3 << 14, 0 | 1 << 16, 2 | 3 << 16));
    // The counts in one value: clusters in the low 16 bits, triangles in the next 24, the vertex
    // list's length from bit 40.
    EXPECT_EQ(geometry.counts, 1u | 2u << 16 | uint64_t{4} << 40);
}

TEST(PropGeometry, ClustersCloseAfter125EntriesOr128TrianglesAndAnOddListEndsWithAZero) {
    struct Case {
        const char* name;
        size_t vertex_count;
        std::vector<uint16_t> indices;
        std::vector<ClusterWords> clusters;
    };
    std::vector<uint16_t> fan;    // each triangle one new vertex
    std::vector<uint16_t> same;   // every triangle the same three vertices
    std::vector<uint16_t> apart;  // three new vertices each
    // After n triangles the fan has n + 2 entries, so it reaches 126 with its 124th. The second
    // cluster lists its vertices anew: triangles 124 to 129 use vertex 0 and 125 to 131, 8
    // entries, although the first cluster lists 0 and 125 already.
    for (uint16_t t = 0; t < 130; ++t) {
        fan.insert(fan.end(), {0, static_cast<uint16_t>(t + 1), static_cast<uint16_t>(t + 2)});
        same.insert(same.end(), {0, 1, 2});
    }
    for (uint16_t v = 0; v < 150; ++v)
        apart.push_back(v);
    // A cluster with 125 entries still takes a triangle, one with 126 does not, even where the
    // next triangle would bring only one new vertex. So at most 125 + 3 = 128 entries come
    // together, the most that a 7-bit place can reach.
    const std::vector<Case> cases = {
        {"a fan: 126 entries after 124 triangles", 132, fan, {{126, 124, 0, 0}, {8, 6, 126, 124}}},
        {"the same triangle", 3, same, {{3, 128, 0, 0}, {3, 2, 3, 128}}},
        {"triangles apart", 150, apart, {{126, 42, 0, 0}, {24, 8, 126, 42}}},
        {"one triangle", 3, {2, 0, 1}, {{3, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        const PropGeometry geometry = build(mesh_blob(vertices(c.vertex_count), c.indices));
        EXPECT_EQ(clusters_of(geometry), c.clusters) << c.name;
        EXPECT_EQ(indices_of(geometry), c.indices) << c.name;
        const uint64_t list_length = geometry.index_words[2];
        EXPECT_EQ(geometry.counts,
                  c.clusters.size() | (c.indices.size() / 3) << 16 | list_length << 40)
            << c.name;
    }
}

TEST(PropGeometry, AMeshWithoutVerticesHasEveryStreamAtTheHeadersEnd) {
    const PropGeometry geometry = build(mesh_blob({}, {}));
    EXPECT_THAT(geometry.stream_offsets, ElementsAre(128, 128, 128, 128));
    EXPECT_EQ(geometry.vertex_words.size(), 32u);
    // No clusters, triangles or entries, yet the top bit of the first word stays set.
    EXPECT_THAT(geometry.index_words, ElementsAre(0x80000000, 0, 0));
    EXPECT_EQ(geometry.counts, 0u);
}

TEST(PropGeometry, AMeshThatEndsEarlyOrNamesAMissingVertexIsRefused) {
    const std::vector<uint8_t> whole = mesh_blob(vertices(3), {0, 1, 2});
    struct Case {
        const char* name;
        std::vector<uint8_t> blob;
        const char* error;
    };
    // Each blob passes the checks before the one it is meant for: two bytes cannot hold the
    // counts; 105 of the 106 bytes hold the counts but not all they promise; the four indices are
    // all there but leave a triangle unfinished; and index 3 is the first beyond vertices 0 to 2.
    const std::vector<Case> cases = {
        {"no counts", {1, 0}, "the sign mesh at byte 0 ends before its counts"},
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1),
         "the sign mesh at byte 0 ends before its 3 vertices and 3 indices"},
        {"four indices", mesh_blob(vertices(3), {0, 1, 2, 0}),
         "the sign mesh at byte 0 has 4 indices, not whole triangles"},
        {"a vertex it lacks", mesh_blob(vertices(3), {0, 1, 3}),
         "the sign mesh at byte 0 names vertex 3 of its 3"},
    };
    for (const Case& c : cases) {
        MeshCursor cursor(c.blob);
        auto geometry = build_prop_geometry(cursor, kSignMeshCentre);
        ASSERT_FALSE(geometry) << c.name;
        EXPECT_EQ(geometry.error(), c.error) << c.name;
    }
}

// ---- The built-in mesh

TEST(PropGeometry, TheBuiltInMeshHasTwoLevelsOverItsWholeFileWithinTheClustersLimits) {
    const std::span<const uint8_t> blob = marrowick::built_in_sign_mesh();
    ASSERT_EQ(blob.size(), 106440u);
    MeshCursor cursor(blob);
    struct Level {
        uint16_t vertices;
        uint32_t triangles;
        size_t end;
    };
    // The ends follow from the counts: 4 + 32 * 2621 + 6 * 2024 = 96020 bytes for the first level,
    // and 4 + 32 * 294 + 6 * 168 = 10420 more for the second, which gives 106440.
    const Level levels[] = {{2621, 2024, 96020}, {294, 168, 106440}};
    for (const Level& level : levels) {
        // Taken before the build, which moves the cursor on; the raw vertices and indices are read
        // from here below.
        const size_t start = cursor.position();
        auto geometry = build_prop_geometry(cursor, kSignMeshCentre);
        ASSERT_TRUE(geometry) << geometry.error();
        EXPECT_EQ(cursor.position(), level.end);
        EXPECT_EQ(geometry->vertex_count, level.vertices);
        EXPECT_EQ(geometry->index_words[1], level.triangles) << "triangle words";
        EXPECT_EQ(geometry->counts >> 16 & 0xFFFFFF, level.triangles);
        for (const ClusterWords& cluster : clusters_of(*geometry)) {
            EXPECT_LE(cluster.triangles, 128u);
            EXPECT_LE(cluster.entries, 128u);
        }

        // Every triangle found again, and every position within a step of its vertex.
        const size_t index_start = start + 4 + 32 * size_t{level.vertices};
        std::vector<uint16_t> indices(3 * level.triangles);
        std::memcpy(indices.data(), blob.data() + index_start, 2 * indices.size());
        EXPECT_EQ(indices_of(*geometry), indices);
        const std::vector<uint32_t>& w = geometry->vertex_words;
        for (size_t i = 0; i < level.vertices; ++i) {
            float f[8];
            std::memcpy(f, blob.data() + start + 4 + 32 * i, sizeof f);
            const uint32_t first = w[32 + 2 * i];
            const uint32_t second = w[33 + 2 * i];
            const double a = first >> 8;
            // B is split over the two words: its low byte is the low byte of the first, its upper
            // 16 bits are the low half of the second.
            const double b = (first & 0xFF) | uint64_t{second & 0xFFFF} << 8;
            const double c = second >> 16;
            // The packing undone, in double. Rounding is off by half a step at most, about 1.2e-7
            // for y, 6e-8 for x and 1.5e-5 for z, so the tolerances leave room for float error but
            // not for a wrong scale. C grows as z falls, hence the subtraction from 1.
            EXPECT_NEAR(a / 4194303.75 - 2 + 0.94, f[1], 1e-6) << i;
            EXPECT_NEAR(b / 8388607.5 - 1 + 0.655, f[0], 1e-6) << i;
            EXPECT_NEAR(1 - c / 32767.5, f[2], 1e-4) << i;
            // The normals start after two position words for each vertex. The expected word comes
            // from the packing function itself, so this checks the place and the source of each
            // normal; the octahedral cases above check the packing.
            EXPECT_EQ(w[32 + 2 * level.vertices + i],
                      marrowick::pack_prop_normal({f[3], f[4], f[5]}));
        }
    }
    EXPECT_TRUE(cursor.at_end());
}

TEST(PropGeometry, TheBuiltInMeshsWordsAreTheGoldenOnes) {
    MeshCursor cursor(marrowick::built_in_sign_mesh());
    std::vector<uint64_t> digests;
    // One cursor serves both levels, so the second build starts where the first ended and the
    // order of the digests is the order in the file.
    for (int level = 0; level < 2; ++level) {
        auto geometry = build_prop_geometry(cursor, kSignMeshCentre);
        ASSERT_TRUE(geometry);
        digests.push_back(fnv1a(geometry->vertex_words));
        digests.push_back(fnv1a(geometry->index_words));
        // Kept as it is, not hashed, so it can be read: 0xada0007e80018 is 24 clusters, 0x7e8 =
        // 2024 triangles and 0xada = 2778 list entries. When a digest differs, this tells whether
        // the sizes changed or only the contents.
        digests.push_back(geometry->counts);
    }
    // FNV-1a of the near level's vertex and index words, its counts; the same for the far one.
    EXPECT_THAT(digests, ElementsAreArray<uint64_t>({0x6e7be6e3a3b1140d, 0xed960215d5333a58,
                                                     0xada0007e80018, 0x16a8bcd8741faadb,
                                                     0x96bae880dc187476, 0x12f0000a80003}));
}

}  // namespace
