// The layouts of the supported build's drawable, model and shader records as the sign props
// read them from a sign entity's own drawable, and of the records the program lays out for the
// game in their place: the buffers it has the game create, the two geometry records and the
// drawable record of one sign. Offsets in bytes.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marrowick::drawable_layout {

// ---- The entity's own drawable and its shader records, as read
// The drawable: its shader record and the word beside it, which must be 0, its model, three
// more words that must be 0, and its bounds (a sphere, then the box's two corners).
inline constexpr size_t kDrawableSize = 256;
inline constexpr size_t kDrawableShaders = 16;
inline constexpr size_t kDrawableShadersWord = 24;
inline constexpr size_t kDrawableModel = 80;
inline constexpr size_t kDrawableZeroWords[] = {24, 88, 96, 104};
inline constexpr size_t kDrawableSphere = 32;
inline constexpr size_t kDrawableBoxMinimum = 48;
inline constexpr size_t kDrawableBoxMaximum = 64;
// The shader record: its groups and their count (the low 16 bits, 2 in the game's own).
inline constexpr size_t kShadersSize = 64;
inline constexpr size_t kShadersGroups = 16;
inline constexpr size_t kShadersGroupCount = 24;
inline constexpr uint16_t kShadersOwnGroupCount = 2;
// A group: its first shader. A shader: its effect, its parameter block (48 bytes) and its
// registry data.
inline constexpr size_t kGroupSize = 16;
inline constexpr size_t kGroupShader = 0;
inline constexpr size_t kShaderSize = 64;
inline constexpr size_t kShaderEffect = 0;
inline constexpr size_t kShaderParameters = 16;
inline constexpr size_t kParametersSize = 48;
inline constexpr size_t kShaderRegistry = 48;
// The effect: its variables (the pointer at its start) and a byte that must be 8; the
// variables: a byte that must be 1, their count, their slots and their kinds (16 bytes each,
// the 16-bit kind at +8).
inline constexpr size_t kEffectVariables = 0;
inline constexpr size_t kEffectCheckByte = 0xCFD;
inline constexpr uint8_t kEffectCheckValue = 8;
inline constexpr size_t kVariablesCheckByte = 0;
inline constexpr uint8_t kVariablesCheckValue = 1;
inline constexpr size_t kVariablesCount = 4;
inline constexpr size_t kVariablesSlots = 8;
inline constexpr size_t kVariablesKinds = 0x50;
inline constexpr size_t kKindStride = 16;
inline constexpr size_t kKindField = 8;
inline constexpr uint8_t kMostSlot = 7;
// The registry data: 16 bytes, then 16 more whose first word points to the 32-byte key.
inline constexpr size_t kRegistrySize = 16;
inline constexpr size_t kRegistryKeyHolder = 16;
inline constexpr size_t kRegistryKeySize = 32;

// The three texture parameters: their 32-bit name hashes, the byte of their slot and the kind
// each must have.
struct TextureParameter {
    uint32_t hash;
    size_t slot_byte;
    uint16_t kind;
};
inline constexpr TextureParameter kColourParameter{0xC8E8C282, 0, 0};
inline constexpr TextureParameter kNormalParameter{0x1E77BF4C, 5, 5};
inline constexpr TextureParameter kSpecularParameter{0xC6F46E79, 4, 4};

// ---- The entity's own model, as read
// The model: its geometries and their count (the low 16 bits, 1).
inline constexpr size_t kModelSize = 16;
inline constexpr size_t kModelGeometries = 0;
inline constexpr size_t kModelGeometryCount = 8;
// A geometry: the holder of its vertex data, its type (16-bit, 2), a pointer to a 16-bit word
// that must be 0 and a word whose top 16 bits must be 2.
inline constexpr size_t kGeometrySize = 64;
inline constexpr size_t kGeometryVertexHolder = 8;
inline constexpr size_t kGeometryType = 16;
inline constexpr uint16_t kGeometryOwnType = 2;
inline constexpr size_t kGeometryZeroWord = 32;
inline constexpr size_t kGeometryLevels = 48;
inline constexpr uint64_t kGeometryOwnLevels = 2;
inline constexpr size_t kHolderSize = 16;
// The vertex data: the vertex buffer and the index record (the index buffer, then the counts).
inline constexpr size_t kVertexDataSize = 80;
inline constexpr size_t kVertexDataBuffer = 8;
inline constexpr size_t kVertexDataIndices = 64;
inline constexpr size_t kIndicesSize = 32;
inline constexpr size_t kIndicesBuffer = 0;
// The vertex buffer: 4 in bits 32 to 43 of its word at +8 (its element size) and its format.
inline constexpr size_t kVertexBufferSize = 80;
inline constexpr size_t kVertexBufferElement = 8;
inline constexpr uint64_t kVertexBufferElementValue = 4;
inline constexpr size_t kVertexBufferFormat = 64;
inline constexpr size_t kFormatSize = 320;
struct FormatByte {
    size_t at;
    uint8_t value;
};
inline constexpr FormatByte kFormatBytes[] = {{260, 0x10}, {264, 0x29}, {284, 0x1C}, {288, 0x10}};

// ---- A buffer: what creating one reads of its template and gives back
inline constexpr size_t kTemplateFirstWord = 14;   // 16-bit
inline constexpr size_t kTemplateSecondWord = 16;  // 16-bit
inline constexpr size_t kBufferView = 8;
inline constexpr size_t kBufferViewSize = 56;
inline constexpr size_t kBufferMade[] = {40, 56};

// ---- The geometry record (624 bytes): copies of the model, its geometry list, the geometry,
// its holder, the vertex data, the vertex buffer, its format and the index record, linked to
// each other
inline constexpr size_t kGeometryRecordSize = 624;
inline constexpr size_t kRecordModel = 0;
inline constexpr size_t kRecordGeometries = 16;
inline constexpr size_t kRecordGeometry = 32;
inline constexpr size_t kRecordHolder = 96;
inline constexpr size_t kRecordVertexData = 112;
inline constexpr size_t kRecordVertexBuffer = 192;
inline constexpr size_t kRecordFormat = 272;
inline constexpr size_t kRecordIndices = 592;
// What the program writes into it: the 0x10001 over the geometry's type, the 1 over its top
// 16 bits of levels, the buffer view (48 bytes, then 8), the four stream offsets, the vertex
// count above the low 10 bits of its word, the index buffer and the counts.
inline constexpr size_t kRecordTypeWord = 48;
inline constexpr uint64_t kRecordTypeValue = 0x10001;
inline constexpr size_t kRecordLevels = 86;
inline constexpr uint16_t kRecordLevelsValue = 1;
inline constexpr size_t kRecordView = 200;
inline constexpr size_t kRecordViewTail = 248;
inline constexpr size_t kRecordStreams[] = {272, 288, 368, 384};
inline constexpr size_t kRecordVertexCount = 584;
inline constexpr uint32_t kRecordVertexCountLowBits = 0x3FF;
inline constexpr size_t kRecordIndexBuffer = 592;
inline constexpr size_t kRecordCounts = 600;

// ---- The drawable record (2,000 bytes, 16-byte aligned) of one sign entity
inline constexpr size_t kRecordSize = 2000;
inline constexpr size_t kRecordAlignment = 16;
inline constexpr size_t kRecordNear = 0;
inline constexpr size_t kRecordFar = 256;
inline constexpr size_t kRecordNearGeometry = 512;
inline constexpr size_t kRecordFarGeometry = 1136;
// The copies of the shader record, its group, the shader, its parameters and its registry
// data, then the registry's word, a zero word, the registry entry and the own drawable.
inline constexpr size_t kRecordShaders = 1760;
inline constexpr size_t kRecordGroup = 1824;
inline constexpr size_t kRecordShader = 1840;
inline constexpr size_t kRecordParameters = 1904;
inline constexpr size_t kRecordRegistry = 1952;
inline constexpr size_t kRecordRegistryWord = 1968;
inline constexpr size_t kRecordZeroWord = 1976;
inline constexpr size_t kRecordRegistryEntry = 1984;
inline constexpr size_t kRecordOwnDrawable = 1992;
inline constexpr uint64_t kRecordGroupCount = 0x10001;
// The sign's bounds: the sphere (centre and radius) and the box's two corners.
inline constexpr float kSignSphere[] = {0.0f, 0.0f, 0.0f, 1.4f};
inline constexpr float kSignBoxMinimum[] = {-0.78f, -0.08f, -1.1f, 0.0f};
inline constexpr float kSignBoxMaximum[] = {0.62f, 0.08f, 0.82f, 0.0f};

// Words written into the vertex words by the drawable's build: the four stream descriptors
// (positions, colours, normals, texture coordinates, each its offset << 7 and a format) and
// word 23.
inline constexpr uint32_t kPositionFormat = 0x42;
inline constexpr uint32_t kColourFormat = 0x26;
inline constexpr uint32_t kNormalFormat = 0x21;
inline constexpr uint32_t kTextureFormat = 0x42;
inline constexpr size_t kVertexWord23 = 23;
inline constexpr uint32_t kVertexWord23Value = 0x200;

}  // namespace marrowick::drawable_layout
