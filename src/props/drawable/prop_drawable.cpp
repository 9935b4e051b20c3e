/*
 * Gives a sign entity a private copy of its own drawable that shows the sign mesh, and points the
 * entity at that copy or back. Registration follows the drawable's pointers through shaders and
 * model, checks what it finds against the layout constants and copies the records into one block.
 * It then redirects the block's pointers to those copies. The game buffers are kept in the shared
 * assets, so later registrations reuse them. A drawable that fails a check is turned down before
 * any buffer is created, and the entity itself changes only in the final swap.
 */
#include "props/drawable/prop_drawable.hpp"

#include <cstring>

#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "natives/game_calls.hpp"
#include "props/geometry/sign_mesh.hpp"

namespace marrowick {
namespace {

namespace layout = drawable_layout;

// ---- Reading the game's records

template <size_t N>
using Block = std::array<uint8_t, N>;

// N bytes of the game's memory at an address that a record followed; none for an address
// below the game's lowest or bytes that cannot be read.
template <size_t N>
std::optional<Block<N>> read_block(uint64_t address) {
    if (address < kLowestGameAddress) return std::nullopt;
    Block<N> bytes;
    if (!read_game_memory(address, bytes.data(), N)) return std::nullopt;
    return bytes;
}

// Copies instead of casting, because a record offset need not be aligned for T. The offset is not
// checked, so `at + sizeof(T)` must stay within N.
template <class T, size_t N>
T field(const Block<N>& bytes, size_t at) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Callers name T explicitly because it sets how many bytes are overwritten: `put<uint16_t>` writes
// two, whatever the type of the constant passed. The range must lie inside the span.
template <class T>
void put(std::span<uint8_t> bytes, size_t at, const T& value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <size_t N>
void put_block(std::span<uint8_t> bytes, size_t at, const Block<N>& block) {
    std::memcpy(bytes.data() + at, block.data(), N);
}

// What a sign entity's own model gives: its geometry record as the game lays it out, and the
// vertex and index buffers that the program's buffers are made like.
struct OwnModel {
    Block<layout::kGeometryRecordSize> geometry_record;
    // The two templates are addresses in the game's memory, not copies; create_prop_buffer reads a
    // few settings from them while the registration runs.
    uint64_t vertex_template = 0;
    uint64_t index_template = 0;
};

// Walks from the model to its geometry, then over the holder and vertex data to the vertex buffer,
// format and indices. Each hop goes through read_block, so a bad pointer ends the walk with none.
// The result is complete or absent, never partly filled.
std::optional<OwnModel> read_prop_model(uint64_t model_address) {
    const auto model = read_block<layout::kModelSize>(model_address);
    // Only the first pointer of the geometry list is followed, and the record has room for one
    // geometry, so a model with another count is refused.
    if (!model || field<uint16_t>(*model, layout::kModelGeometryCount) != 1) return std::nullopt;
    const auto geometries =
        read_block<layout::kModelSize>(field<uint64_t>(*model, layout::kModelGeometries));
    if (!geometries) return std::nullopt;
    const auto geometry = read_block<layout::kGeometrySize>(field<uint64_t>(*geometries, 0));
    if (!geometry ||
        field<uint16_t>(*geometry, layout::kGeometryType) != layout::kGeometryOwnType) {
        return std::nullopt;
    }
    const auto zero_word = read_block<2>(field<uint64_t>(*geometry, layout::kGeometryZeroWord));
    if (!zero_word || field<uint16_t>(*zero_word, 0) != 0) return std::nullopt;
    // The level value sits in the top 16 bits of this word: 0x0003000000000000 shifted right by 48
    // gives 3.
    if (field<uint64_t>(*geometry, layout::kGeometryLevels) >> 48 != layout::kGeometryOwnLevels) {
        return std::nullopt;
    }
    const auto holder =
        read_block<layout::kHolderSize>(field<uint64_t>(*geometry, layout::kGeometryVertexHolder));
    if (!holder) return std::nullopt;
    const auto vertex_data = read_block<layout::kVertexDataSize>(field<uint64_t>(*holder, 0));
    if (!vertex_data) return std::nullopt;
    const uint64_t vertex_buffer_address = field<uint64_t>(*vertex_data, layout::kVertexDataBuffer);
    const auto vertex_buffer = read_block<layout::kVertexBufferSize>(vertex_buffer_address);
    if (!vertex_buffer) return std::nullopt;
    const uint64_t element = field<uint64_t>(*vertex_buffer, layout::kVertexBufferElement);
    // Compares bits 32 to 43 alone. A word of 0x0000502400000000 shifts to 0x5024, and the mask
    // leaves 0x024.
    if ((element >> 32 & 0xFFF) != layout::kVertexBufferElementValue) return std::nullopt;
    const auto format = read_block<layout::kFormatSize>(
        field<uint64_t>(*vertex_buffer, layout::kVertexBufferFormat));
    const auto indices =
        read_block<layout::kIndicesSize>(field<uint64_t>(*vertex_data, layout::kVertexDataIndices));
    if (!format || !indices) return std::nullopt;
    // The entity's own format is taken over into the record, so a model with other bytes at these
    // places is refused rather than adapted.
    for (const layout::FormatByte& check : layout::kFormatBytes) {
        if ((*format)[check.at] != check.value) return std::nullopt;
    }
    const uint64_t index_buffer = field<uint64_t>(*indices, layout::kIndicesBuffer);
    // This address is kept without being followed here, so it needs the range check that
    // read_block makes for the other pointers.
    if (index_buffer < kLowestGameAddress) return std::nullopt;

    OwnModel own;
    own.vertex_template = vertex_buffer_address;
    own.index_template = index_buffer;
    std::span<uint8_t> record = own.geometry_record;
    // The copies still hold the entity's own pointers at this stage. init_prop_geometry_record
    // redirects them once the address of the final record is known.
    put_block(record, layout::kRecordModel, *model);
    put_block(record, layout::kRecordGeometries, *geometries);
    put_block(record, layout::kRecordGeometry, *geometry);
    put_block(record, layout::kRecordHolder, *holder);
    put_block(record, layout::kRecordVertexData, *vertex_data);
    put_block(record, layout::kRecordVertexBuffer, *vertex_buffer);
    put_block(record, layout::kRecordFormat, *format);
    put_block(record, layout::kRecordIndices, *indices);
    return own;
}

// The copies of the own drawable's shader records and the registry key they name.
struct OwnShaders {
    Block<layout::kShadersSize> shaders;
    Block<layout::kGroupSize> group;
    Block<layout::kShaderSize> shader;
    Block<layout::kParametersSize> parameters;
    Block<layout::kRegistrySize> registry;
    RegistryKey key;
};

// Decides whether one texture parameter can be set on this effect: it must be found by its hash,
// lie within the variable count, and have a slot and a kind that the layout expects. `slots` and
// `kinds` are addresses of tables in the game's memory.
bool is_texture_parameter_usable(const PropGameFunctions& functions, uint64_t variables,
                                 const Block<8>& count_block, uint64_t slots, uint64_t kinds,
                                 const layout::TextureParameter& parameter, uint64_t texture) {
    const auto index = static_cast<uint32_t>(call_three_values(
        "props: a shader parameter", functions.find_parameter, variables, parameter.hash, 0));
    // The index counts from one and 0 means not found. With a count of 5, index 5 passes and 6
    // fails. Refusing 0 here also keeps the unsigned `index - 1` below from wrapping.
    if (index == 0 || count_block[layout::kVariablesCount] < index) return false;
    const auto slot = read_block<1>(slots + parameter.slot_byte);
    // Index 3 reads the third entry, two strides after the first.
    const auto kind = read_block<2>(kinds + layout::kKindField + (index - 1) * layout::kKindStride);
    if (!slot || (*slot)[0] > layout::kMostSlot) return false;
    if (!kind || field<uint16_t>(*kind, 0) != parameter.kind) return false;
    return texture >= kLowestGameAddress;
}

// Follows the drawable to its shader group, shader, parameters and registry record, and checks the
// effect behind the shader. The copies are handed out only after all three texture parameters have
// passed, so register_prop_drawable can set them without asking again.
std::optional<OwnShaders> read_own_shaders(const PropGameFunctions& functions,
                                           const Block<layout::kDrawableSize>& drawable,
                                           const PropTextureObjects& textures) {
    OwnShaders own;
    const auto shaders =
        read_block<layout::kShadersSize>(field<uint64_t>(drawable, layout::kDrawableShaders));
    // Only one block is read from the start of the group list, so the count has to be the expected
    // one.
    if (!shaders ||
        field<uint16_t>(*shaders, layout::kShadersGroupCount) != layout::kShadersOwnGroupCount) {
        return std::nullopt;
    }
    const auto group =
        read_block<layout::kGroupSize>(field<uint64_t>(*shaders, layout::kShadersGroups));
    if (!group) return std::nullopt;
    const auto shader =
        read_block<layout::kShaderSize>(field<uint64_t>(*group, layout::kGroupShader));
    if (!shader) return std::nullopt;
    const uint64_t effect = field<uint64_t>(*shader, layout::kShaderEffect);
    const auto parameters =
        read_block<layout::kParametersSize>(field<uint64_t>(*shader, layout::kShaderParameters));
    const auto registry =
        read_block<layout::kRegistrySize>(field<uint64_t>(*shader, layout::kShaderRegistry));
    // The effect is inspected but not copied. The shader copy keeps its pointer to it, so the sign
    // goes on using the entity's own effect.
    const auto effect_start = read_block<8>(effect);
    const auto effect_check = read_block<1>(effect + layout::kEffectCheckByte);
    if (!parameters || !registry || !effect_start || !effect_check ||
        (*effect_check)[0] != layout::kEffectCheckValue) {
        return std::nullopt;
    }
    const uint64_t variables = field<uint64_t>(*effect_start, layout::kEffectVariables);
    const auto variables_start = read_block<8>(variables);
    const auto slots_word = read_block<8>(variables + layout::kVariablesSlots);
    const auto kinds_word = read_block<8>(variables + layout::kVariablesKinds);
    if (!variables_start || !slots_word || !kinds_word ||
        (*variables_start)[layout::kVariablesCheckByte] != layout::kVariablesCheckValue) {
        return std::nullopt;
    }
    // The word at the registry record's address plus kRegistryKeyHolder points to the key. It is
    // read through the game's address, not from the copy taken above.
    const auto key_holder = read_block<layout::kRegistrySize>(
        field<uint64_t>(*shader, layout::kShaderRegistry) + layout::kRegistryKeyHolder);
    if (!key_holder) return std::nullopt;
    const auto key = read_block<layout::kRegistryKeySize>(field<uint64_t>(*key_holder, 0));
    if (!key) return std::nullopt;

    const uint64_t slots = field<uint64_t>(*slots_word, 0);
    const uint64_t kinds = field<uint64_t>(*kinds_word, 0);
    // The bases are checked before offsets are added to them, since a sum could pass read_block's
    // lower limit although its base does not.
    if (slots < kLowestGameAddress || kinds < kLowestGameAddress) return std::nullopt;
    const std::pair<const layout::TextureParameter&, uint64_t> wanted[] = {
        {layout::kColourParameter, textures.colour},
        {layout::kNormalParameter, textures.normal},
        {layout::kSpecularParameter, textures.specular},
    };
    // One unusable parameter refuses the whole drawable, so no sign ends up with only some of its
    // maps.
    for (const auto& [parameter, texture] : wanted) {
        if (!is_texture_parameter_usable(functions, variables, *variables_start, slots, kinds,
                                         parameter, texture)) {
            return std::nullopt;
        }
    }
    own.shaders = *shaders;
    own.group = *group;
    own.shader = *shader;
    own.parameters = *parameters;
    own.registry = *registry;
    own.key = *key;
    return own;
}

// The program's buffers, view and counts in a geometry record at `at` inside the drawable
// record, whose own pointers lead to its copies.
void init_prop_geometry_record(std::span<uint8_t> record, uint64_t record_address, size_t at,
                               const PropDrawable& level) {
    // Offsets below are relative to this part of the record, while the stored pointers are
    // absolute and therefore use `base`. With the record at 0x10000000 and `at` 0x200, a part at
    // offset 0x40 is pointed to as 0x10000240.
    std::span<uint8_t> geometry = record.subspan(at, layout::kGeometryRecordSize);
    const uint64_t base = record_address + at;
    put<uint64_t>(geometry, layout::kRecordModel, base + layout::kRecordGeometries);
    put<uint64_t>(geometry, layout::kRecordGeometries, base + layout::kRecordGeometry);
    put<uint64_t>(geometry, layout::kRecordGeometry + layout::kGeometryVertexHolder,
                  base + layout::kRecordHolder);
    put<uint64_t>(geometry, layout::kRecordTypeWord, layout::kRecordTypeValue);
    put<uint16_t>(geometry, layout::kRecordLevels, layout::kRecordLevelsValue);
    put<uint64_t>(geometry, layout::kRecordHolder, base + layout::kRecordVertexData);
    put<uint64_t>(geometry, layout::kRecordVertexData + layout::kVertexDataBuffer,
                  base + layout::kRecordVertexBuffer);
    put<uint64_t>(geometry, layout::kRecordVertexData + layout::kVertexDataIndices,
                  base + layout::kRecordIndices);
    // PropDrawable carries no vertex buffer address; these view bytes, read from the created
    // buffer, are what links the record to it.
    std::memcpy(geometry.data() + layout::kRecordView, level.view.data(), layout::kBufferViewSize);
    put<uint64_t>(geometry, layout::kRecordVertexBuffer + layout::kVertexBufferFormat,
                  base + layout::kRecordFormat);
    for (size_t i = 0; i < level.stream_offsets.size(); ++i)
        put<uint32_t>(geometry, layout::kRecordStreams[i], level.stream_offsets[i]);
    uint32_t count_word;
    std::memcpy(&count_word, geometry.data() + layout::kRecordVertexCount, sizeof count_word);
    // The vertex count starts at bit 10, and the masked low bits stay as the entity had them. For
    // 1,000 vertices the shifted part is 0xFA000. The count must stay below 2^22, or its upper
    // bits are lost.
    count_word = (count_word & layout::kRecordVertexCountLowBits) |
                 static_cast<uint32_t>(level.vertex_count) << 10;
    put<uint32_t>(geometry, layout::kRecordVertexCount, count_word);
    put<uint64_t>(geometry, layout::kRecordIndexBuffer, level.index_buffer);
    put<uint64_t>(geometry, layout::kRecordCounts, level.counts);
}

// One of the record's two drawables: the own drawable's copy pointing at the record's shader
// copies and at its geometry record, with the sign's bounds.
void init_prop_drawable(std::span<uint8_t> record, uint64_t record_address, size_t at,
                        size_t geometry_at) {
    std::span<uint8_t> drawable = record.subspan(at, layout::kDrawableSize);
    // The near and the far drawable share one set of shader copies, so textures set once on the
    // record serve both.
    put<uint64_t>(drawable, layout::kDrawableShaders, record_address + layout::kRecordShaders);
    put<uint64_t>(drawable, layout::kDrawableShadersWord, 0);
    // The copied drawable still has the bounds of the entity's own model; the sphere and the box
    // are replaced together so that both describe the sign.
    std::memcpy(drawable.data() + layout::kDrawableSphere, layout::kSignSphere,
                sizeof layout::kSignSphere);
    std::memcpy(drawable.data() + layout::kDrawableBoxMinimum, layout::kSignBoxMinimum,
                sizeof layout::kSignBoxMinimum);
    std::memcpy(drawable.data() + layout::kDrawableBoxMaximum, layout::kSignBoxMaximum,
                sizeof layout::kSignBoxMaximum);
    put<uint64_t>(drawable, layout::kDrawableModel, record_address + geometry_at);
}

}  // namespace

// Takes the buffer's settings from the template and its contents from `words`. The result is
// judged by reading the new buffer back, not by the returned address alone.
std::optional<uint64_t> create_prop_buffer(uint64_t create_buffer, uint64_t template_buffer,
                                           std::span<const uint32_t> words) {
    const auto first = read_block<2>(template_buffer + layout::kTemplateFirstWord);
    const auto second = read_block<2>(template_buffer + layout::kTemplateSecondWord);
    // The template address is tested by itself because the offsets added above could lift a low
    // one past read_block's limit.
    if (template_buffer < kLowestGameAddress || !first || !second) return std::nullopt;
    const uint16_t d = field<uint16_t>(*first, 0);
    const uint16_t e = field<uint16_t>(*second, 0);
    // The initial data: the words' address and their size in bytes, then three zero words.
    std::array<uint64_t, 5> initial{reinterpret_cast<uint64_t>(words.data()), words.size_bytes(), 0,
                                    0, 0};
    // 100 words are passed as a count of 100 with 4 bytes each, and the initial data states 400
    // bytes. Bits 3 and 7 are set whatever the template holds, so 0x01 becomes 0x89. The two
    // fields of `e` are its bits 3 to 4 and 7 to 12: 0x0498 gives 3 and 9.
    const uint64_t buffer = call_nine_arguments(
        "props: a sign buffer", create_buffer, words.size(), sizeof(uint32_t), 2, initial.data(),
        uint32_t{d} | 0x88u, static_cast<uint8_t>(e >> 3 & 3), static_cast<uint8_t>(e >> 7 & 0x3F),
        0, 0);
    // A word that is unreadable or still zero at one of these offsets means that the game did not
    // finish the buffer, which then counts as not made.
    for (size_t made : layout::kBufferMade) {
        const auto word = read_block<8>(buffer + made);
        if (!word || field<uint64_t>(*word, 0) == 0) return std::nullopt;
    }
    return buffer;
}

// Edits the geometry's vertex words in place, so the caller's geometry is changed even when none
// is returned. The vertex words must already reach at least to index kVertexWord23.
std::optional<PropDrawable> build_prop_drawable(const PropGameFunctions& functions,
                                                PropGeometry& geometry, uint64_t vertex_template,
                                                uint64_t index_template) {
    const std::array<uint32_t, 4>& offsets = geometry.stream_offsets;
    std::vector<uint32_t>& words = geometry.vertex_words;
    // The descriptors have to be in place before the buffer is created from these words. Each
    // holds a stream offset above seven format bits: offset 512 becomes 0x10000 before the format
    // is added. Note the crossed order: word 1 takes stream 2 and word 2 takes stream 1.
    words[0] = offsets[0] << 7 | layout::kPositionFormat;
    words[1] = offsets[2] << 7 | layout::kColourFormat;
    words[2] = offsets[1] << 7 | layout::kNormalFormat;
    words[3] = offsets[3] << 7 | layout::kTextureFormat;
    words[layout::kVertexWord23] = layout::kVertexWord23Value;
    const auto vertex_buffer = create_prop_buffer(functions.create_buffer, vertex_template, words);
    if (!vertex_buffer) return std::nullopt;
    const auto index_buffer =
        create_prop_buffer(functions.create_buffer, index_template, geometry.index_words);
    if (!index_buffer) return std::nullopt;
    // The view exists only after the game has made the buffer, so it is read back here for
    // init_prop_geometry_record.
    const auto view = read_block<layout::kBufferViewSize>(*vertex_buffer + layout::kBufferView);
    if (*vertex_buffer < kLowestGameAddress || !view) return std::nullopt;
    PropDrawable level;
    level.stream_offsets = offsets;
    level.view = *view;
    level.index_buffer = *index_buffer;
    level.counts = geometry.counts;
    level.vertex_count = geometry.vertex_count;
    return level;
}

// Can be called again after a failure: a level that was built stays in the assets and only the
// missing one is created. Until both exist `ready` stays false, and register_prop_drawable returns
// no record.
void build_prop_assets(PropAssets& assets, uint64_t vertex_template, uint64_t index_template) {
    MeshCursor cursor(built_in_sign_mesh());
    for (std::optional<PropDrawable>* level : {&assets.near_level, &assets.far_level}) {
        // Runs even for a level that is already built, because both levels are read through one
        // cursor and the near data has to be passed to reach the far data.
        auto geometry = build_prop_geometry(cursor, kSignMeshCentre);
        if (!geometry) return;
        if (!level->has_value()) {
            *level =
                build_prop_drawable(assets.functions, *geometry, vertex_template, index_template);
            if (!level->has_value()) return;
        }
    }
    assets.ready = true;
}

// The near and far drawables lie inside this record, so their addresses follow from its own. The
// entity's drawable lies in the game's memory, and its address was stored in the record at
// registration.
uint64_t PropDrawableRecord::drawable(DrawableMode mode) const {
    switch (mode) {
        case DrawableMode::Near:
            return address() + layout::kRecordNear;
        case DrawableMode::Far:
            return address() + layout::kRecordFar;
        case DrawableMode::Own:
            break;
    }
    uint64_t own;
    std::memcpy(&own, bytes_.data() + layout::kRecordOwnDrawable, sizeof own);
    return own;
}

std::unique_ptr<PropDrawableRecord> register_prop_drawable(PropAssets& assets,
                                                           uint64_t own_drawable,
                                                           const PropTextureObjects& textures) {
    const auto drawable = read_block<layout::kDrawableSize>(own_drawable);
    if (!drawable) return nullptr;
    // Both copies take these words over, so a drawable that uses one of them is refused.
    for (size_t zero : layout::kDrawableZeroWords) {
        if (field<uint64_t>(*drawable, zero) != 0) return nullptr;
    }
    const auto shaders = read_own_shaders(assets.functions, *drawable, textures);
    if (!shaders) return nullptr;
    const auto model = read_prop_model(field<uint64_t>(*drawable, layout::kDrawableModel));
    if (!model) return nullptr;

    // The block will hold absolute pointers into itself, so it is built directly at its final heap
    // address. A later failure frees it before an entity has been pointed at it.
    auto record = std::make_unique<PropDrawableRecord>();
    std::span<uint8_t> bytes = record->bytes_;
    const uint64_t address = record->address();
    // Both levels start from the same copies; they come to differ in their model pointer and in
    // the prepared geometry.
    put_block(bytes, layout::kRecordNear, *drawable);
    put_block(bytes, layout::kRecordFar, *drawable);
    put_block(bytes, layout::kRecordNearGeometry, model->geometry_record);
    put_block(bytes, layout::kRecordFarGeometry, model->geometry_record);
    put_block(bytes, layout::kRecordShaders, shaders->shaders);
    put_block(bytes, layout::kRecordGroup, shaders->group);
    put_block(bytes, layout::kRecordShader, shaders->shader);
    put_block(bytes, layout::kRecordParameters, shaders->parameters);
    put_block(bytes, layout::kRecordRegistry, shaders->registry);
    put<uint64_t>(bytes, layout::kRecordOwnDrawable, own_drawable);

    // The first successful registration decides the templates for both levels. Later signs share
    // those buffers, and their own templates go unused.
    if (!assets.ready) build_prop_assets(assets, model->vertex_template, model->index_template);
    if (!assets.ready) return nullptr;

    // Redirects the chain from shaders to group to shader, and on to parameters and registry, into
    // this record. It must follow the block copies above, which would overwrite these pointers.
    put<uint64_t>(bytes, layout::kRecordShaders + layout::kShadersGroups,
                  address + layout::kRecordGroup);
    // Writes eight bytes, although the check in read_own_shaders read only a two-byte count here,
    // so the six bytes after the count are replaced too.
    put<uint64_t>(bytes, layout::kRecordShaders + layout::kShadersGroupCount,
                  layout::kRecordGroupCount);
    put<uint64_t>(bytes, layout::kRecordGroup + layout::kGroupShader,
                  address + layout::kRecordShader);
    put<uint64_t>(bytes, layout::kRecordShader + layout::kShaderParameters,
                  address + layout::kRecordParameters);
    put<uint64_t>(bytes, layout::kRecordShader + layout::kShaderRegistry,
                  address + layout::kRecordRegistry);
    const std::pair<uint32_t, uint64_t> maps[] = {
        {layout::kColourParameter.hash, textures.colour},
        {layout::kNormalParameter.hash, textures.normal},
        {layout::kSpecularParameter.hash, textures.specular},
    };
    // Must come after the redirection above: through the copied pointers the game would reach the
    // entity's own parameters instead of the record's.
    for (const auto& [hash, texture] : maps) {
        call_three_values("props: a sign texture", assets.functions.set_parameter,
                          address + layout::kRecordShaders, hash, texture);
    }

    // The record's share in the entry matters beyond access: take_registry_entry gives a new key
    // to an entry that the registry alone still holds. Keeping it in `entry_` prevents that and
    // keeps the address stored below valid.
    record->entry_ = take_registry_entry(assets.functions, shaders->key);
    if (!record->entry_) return nullptr;
    put<uint64_t>(bytes, layout::kRecordRegistryEntry,
                  reinterpret_cast<uint64_t>(record->entry_.get()));
    put<uint64_t>(bytes, layout::kRecordRegistryWord, record->entry_->game_object);
    put<uint64_t>(bytes, layout::kRecordZeroWord, 0);

    const std::pair<size_t, size_t> levels[] = {
        {layout::kRecordNear, layout::kRecordNearGeometry},
        {layout::kRecordFar, layout::kRecordFarGeometry},
    };
    // Both optionals are filled here, because `ready` is set only after the near and the far level
    // exist.
    const PropDrawable* prepared[] = {&*assets.near_level, &*assets.far_level};
    for (size_t i = 0; i < 2; ++i) {
        init_prop_geometry_record(bytes, address, levels[i].second, *prepared[i]);
        init_prop_drawable(bytes, address, levels[i].first, levels[i].second);
    }
    // The entity still shows its own drawable; only swap_entity_drawable makes this record
    // visible.
    return record;
}

bool swap_entity_drawable(const PropDrawableRecord& record, uint64_t holder, uint64_t read,
                          DrawableMode mode) {
    // Another pointer means that the holder no longer shows a drawable this record knows, so it is
    // left alone.
    if (read != record.drawable(DrawableMode::Own) && read != record.drawable(DrawableMode::Near) &&
        read != record.drawable(DrawableMode::Far)) {
        return false;
    }
    const uint64_t wanted = record.drawable(mode);
    // Nothing needs writing, so this succeeds before the holder's address is even checked.
    if (read == wanted) return true;
    // The atomic exchange works on an eight-byte word, which needs an aligned address.
    if (holder % 8 != 0 || holder < kLowestGameAddress) return false;
    // The one write into the game's objects, made only while the word holds what was read.
    auto* word = reinterpret_cast<uint64_t*>(holder + kHolderDrawable);
    uint64_t expected = read;
    // The strong form does not fail without cause: false means that the word changed after it was
    // read. It is then left as it is, and the caller can read it again and retry.
    return __atomic_compare_exchange_n(word, &expected, wanted, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

}  // namespace marrowick
