/*
 * Builds the game's own sign drawable, its texture request list and its texture table in the
 * image's memory, and plays the game routines that work on them. The records start as noise and
 * only the fields with a meaning are written. Each routine checks its arguments, reports wrong
 * ones to the problems and leaves its result for the next: a name and a file lead to a request,
 * and a request that loads leads to a texture. The record check at the end compares a finished
 * sign record with the own drawable and with what the routines have gathered. Nothing here works
 * before install.
 */
#include "game/world/sign_drawables.hpp"

#include <algorithm>
#include <cstring>

#include "game/game_build.hpp"
#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

namespace own_layout = sign_props::own_drawable;
namespace record_layout = sign_props::sign_record;
namespace request_layout = sign_props::texture_request;

// The game's own requests that stand in the list before the mod's, with their statuses.
constexpr std::array<uint32_t, 3> kOwnRequestStatuses{9, 2, 9};
// The game's own three requests count too, so 13 are left for the mod.
constexpr uint32_t kMostRequests = 16;
constexpr uint32_t kTableStride = 0x48;
constexpr uint32_t kTableEntries = 64;
// A request's status while it loads: neither loaded nor failed.
constexpr uint32_t kLoading = 3;
// The shader's variables: their count, and the 1-based index of each texture parameter.
constexpr uint8_t kVariableCount = 9;
constexpr std::array<uint32_t, 3> kParameterIndexes{1, 4, 9};
// The template words that a buffer made like each template carries, and the bytes they give.
constexpr uint16_t kVertexFirst = 0x0103;
constexpr uint16_t kVertexSecond = 0x1A58;
constexpr uint16_t kIndexFirst = 0x0202;
constexpr uint16_t kIndexSecond = 0x0C90;
// The answers' high halves.
constexpr uint64_t kAnswerNoise = 0x5EED000000000000;

struct Flags {
    uint32_t word;
    uint8_t first;
    uint8_t second;
};

// Gives the three values that a buffer creation must pass to be like a template. The vertex words
// 0x0103 and 0x1A58 give 0x18B, 3 and 52; the index words 0x0202 and 0x0C90 give 0x28A, 2 and 25.
constexpr Flags flags_of(uint16_t first, uint16_t second) {
    return {uint32_t{first} | 0x88u, static_cast<uint8_t>(second >> 3 & 3),
            static_cast<uint8_t>(second >> 7 & 0x3F)};
}

// PNG stores its numbers with the highest byte first, so the bytes 00 00 02 00 give 512. Each byte
// is widened before its shift, since a byte of 0x80 or more moved up by 24 would not fit a signed
// int.
uint32_t big_endian(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

SignDrawables::~SignDrawables() {
    // The code holds a plain pointer to this object, which must be taken back before the object
    // goes. The pointer to the code is null when install never ran.
    if (code_ != nullptr) code_->set_routines(nullptr);
}

// Allocates a record in the image and fills it so that no byte is zero. A field that must be zero
// therefore has to be written, and one that was forgotten shows up as a large value. The bytes
// depend on all the noise drawn before, so a new allocation changes the contents of the later
// ones.
uint64_t SignDrawables::noise(size_t size, size_t align) {
    const uint64_t at = address(image_->alloc_data(size, align));
    auto* bytes = reinterpret_cast<uint8_t*>(at);
    for (size_t i = 0; i < size; ++i) {
        // One xorshift step. The seed must not be 0, since it would then stay 0 and every byte
        // would come out as 0x80.
        noise_seed_ ^= noise_seed_ << 13;
        noise_seed_ ^= noise_seed_ >> 7;
        noise_seed_ ^= noise_seed_ << 17;
        // Never a small byte: a slot byte or a kind read at the wrong place is out of range.
        bytes[i] = static_cast<uint8_t>(0x80 | (noise_seed_ & 0x7F));
    }
    return at;
}

// Keeps pointers to all four arguments, so they must outlive this object's use, and the code must
// outlive the object itself because the destructor calls it. The image is set first, as the
// layouts allocate from it, and the routines are handed over last, when the records that they read
// are there.
void SignDrawables::install(GameImage& image, PropCode& code, Entities& entities,
                            Problems& problems) {
    image_ = &image;
    code_ = &code;
    entities_ = &entities;
    problems_ = &problems;
    lay_out_own_drawable();
    lay_out_requests();
    code.set_routines(this);
}

void SignDrawables::lay_out_own_drawable() {
    // Two branches leave the drawable. One goes by the shaders, the group and the shader to the
    // effect, its variables and their slots and kinds. The other goes by the model, the
    // geometries, the geometry, the holder and the vertex data to the vertex buffer with its
    // format, and from the same vertex data to the indices and the index buffer.
    OwnDrawableChain& c = own_;
    c.drawable = noise(own_layout::kSize);
    c.shaders = noise(own_layout::kShadersSize);
    c.group = noise(16);
    c.shader = noise(own_layout::kShaderSize);
    c.parameters = noise(48);
    c.effect = noise(0xD00);
    c.variables = noise(0x60);
    c.slots = noise(16);
    c.kinds = noise(8 + 16 * kVariableCount);
    c.registry = noise(32);
    c.key = noise(32);
    c.model = noise(16);
    c.geometries = noise(16);
    c.geometry = noise(64);
    c.zero_word = noise(8);
    c.holder = noise(16);
    c.vertex_data = noise(80);
    c.vertex_buffer = noise(80);
    c.format = noise(own_layout::kFormatSize);
    c.indices = noise(32);
    c.index_buffer = noise(64);
    // Stays pure noise: the drawable of entities whose model is not the sign's, so that code which
    // follows it by mistake reads nonsense.
    other_drawable_ = noise(own_layout::kSize);

    for (uint64_t zero : own_layout::kZeroWords)
        put<uint64_t>(c.drawable + zero, 0);
    put(c.drawable + own_layout::kShaders, c.shaders);
    put(c.drawable + own_layout::kModel, c.model);
    put(c.shaders + own_layout::kGroups, c.group);
    put<uint16_t>(c.shaders + own_layout::kGroupCount, 2);
    // Only the first shader pointer of the group is real; the second stays noise.
    put(c.group, c.shader);
    put(c.shader + own_layout::kEffect, c.effect);
    put(c.shader + own_layout::kParameters, c.parameters);
    put(c.shader + own_layout::kRegistry, c.registry);
    put(c.effect, c.variables);
    put<uint8_t>(c.effect + own_layout::kEffectByte, 8);
    put<uint8_t>(c.variables, 1);
    put<uint8_t>(c.variables + own_layout::kVariablesCount, kVariableCount);
    put(c.variables + own_layout::kVariablesSlots, c.slots);
    put(c.variables + own_layout::kVariablesKinds, c.kinds);
    // The slot bytes at the edges of what is allowed: 3, 7 and 0.
    const std::array<uint8_t, 3> slot_values{3, 7, 0};
    // The i-th parameter, slot value and index belong together. The kinds are laid out by index
    // less one, so the third parameter, with index 9, has its kind eight strides in.
    for (size_t i = 0; i < own_layout::kParameters3.size(); ++i) {
        const own_layout::Parameter& parameter = own_layout::kParameters3[i];
        put<uint8_t>(c.slots + parameter.slot_byte, slot_values[i]);
        put<uint16_t>(
            c.kinds + own_layout::kKind + (kParameterIndexes[i] - 1) * own_layout::kKindStride,
            parameter.kind);
    }
    // The record check compares only the first 16 bytes of a registry copy, so this pointer lies
    // just past them. The key's own 32 bytes stay noise and must turn up in a registry object.
    put(c.registry + 16, c.key);
    put(c.model, c.geometries);
    put<uint16_t>(c.model + own_layout::kModelCount, 1);
    put(c.geometries, c.geometry);
    put(c.geometry + own_layout::kGeometryHolder, c.holder);
    put<uint16_t>(c.geometry + own_layout::kGeometryType, 2);
    put(c.geometry + own_layout::kGeometryZero, c.zero_word);
    put<uint16_t>(c.zero_word, 0);
    // Only the top 16 bits become 2. The low 48 keep their noise, so a reader that takes the whole
    // word as the count goes wrong.
    const uint64_t levels = get<uint64_t>(c.geometry + own_layout::kGeometryLevels);
    put<uint64_t>(c.geometry + own_layout::kGeometryLevels,
                  (levels & 0x0000FFFFFFFFFFFF) | uint64_t{2} << 48);
    put(c.holder, c.vertex_data);
    put(c.vertex_data + own_layout::kVertexBuffer, c.vertex_buffer);
    put(c.vertex_data + own_layout::kIndices, c.indices);
    // Bits 32 to 43 become 4 and the bits around them stay: a high half of 0x9ABCDEF0 turns into
    // 0x9ABCD004. A reader has to mask the field out.
    const uint64_t element = get<uint64_t>(c.vertex_buffer + own_layout::kElement);
    put<uint64_t>(c.vertex_buffer + own_layout::kElement,
                  (element & ~(uint64_t{0xFFF} << 32)) | uint64_t{4} << 32);
    // The constants' type sets how much is written. The template words are 16 bits wide, so a
    // wider type would run over the bytes that follow.
    put(c.vertex_buffer + own_layout::kTemplateFirst, kVertexFirst);
    put(c.vertex_buffer + own_layout::kTemplateSecond, kVertexSecond);
    put(c.vertex_buffer + own_layout::kFormat, c.format);
    for (const auto& [at, value] : own_layout::kFormatBytes)
        put<uint8_t>(c.format + at, value);
    put(c.indices, c.index_buffer);
    put(c.index_buffer + own_layout::kTemplateFirst, kIndexFirst);
    put(c.index_buffer + own_layout::kTemplateSecond, kIndexSecond);
}

// Makes the request list with the game's entries already in it and the table through which a
// loaded texture is found. The array has its full size from the start because its address is
// handed out and it cannot grow.
void SignDrawables::lay_out_requests() {
    owner_ = noise(request_layout::kOwnerSize);
    request_array_ = noise(request_layout::kEntrySize * kMostRequests);
    for (size_t i = 0; i < kOwnRequestStatuses.size(); ++i) {
        put<uint32_t>(request_array_ + i * request_layout::kEntrySize + request_layout::kStatus,
                      kOwnRequestStatuses[i]);
    }
    // With the count at 3, the mod's first request gets index 3 and not 0, so code that assumes an
    // empty list fails.
    put<uint32_t>(owner_ + request_layout::kCount, kOwnRequestStatuses.size());
    put(owner_ + request_layout::kArray, request_array_);
    set_requests_known(true);

    const uint64_t table = address(sign_props::kTableRecord);
    table_entries_ = noise(size_t{kTableStride} * kTableEntries);
    // The words at 0x30 and 0x48 are filled with repeated bytes, so that a read there gives
    // neither zero nor the address of the entries.
    put<uint64_t>(table + 0x30, 0x7E7E7E7E7E7E7E7E);
    put(table + request_layout::kTableEntries, table_entries_);
    put<uint32_t>(table + request_layout::kTableStride, kTableStride);
    put<uint32_t>(table + request_layout::kTableCount, kTableEntries);
    put<uint64_t>(table + 0x48, 0x7E7E7E7E7E7E7E7E);
}

// Hiding the list only zeroes the global. The owner and its entries stay, so showing it again
// brings back the same list with every request filed so far.
void SignDrawables::set_requests_known(bool known) {
    image_->put<uint64_t>(sign_props::kRequestsGlobal, known ? owner_ : 0);
}

// Makes an entity's records at the first question and gives the same ones afterwards. The key
// holds the tag beside the index, so a new entity in an old index gets records of its own. The
// model is looked at only when the records are made; a later change of it does not change the
// drawable.
SignDrawables::EntityMemory* SignDrawables::memory_of(const Entity& entity) {
    const auto key = std::make_pair(entity.handle.index, entity.handle.tag);
    auto found = memory_.find(key);
    if (found != memory_.end()) return &found->second;
    EntityMemory memory;
    memory.record = noise(0xC0);
    const uint64_t info = noise(0x80);
    memory.holder = noise(0x20);
    put(memory.record + sign_props::entity_record::kModelInfo, info);
    put(memory.record + sign_props::entity_record::kHolder, memory.holder);
    put(info + sign_props::entity_record::kModelHash, entity.model_hash);
    put(memory.holder + sign_props::entity_record::kDrawable,
        entity.model_hash == sign_props::kModel ? own_.drawable : other_drawable_);
    return &memory_.emplace(key, memory).first->second;
}

// A lamp's flags word keeps the noise of its record but for the full bit; the id lies among
// noise too. An entity without lights keeps its noise.
void SignDrawables::put_lights_words(const Entity& entity, uint64_t record) {
    if (!entity.lights) return;
    namespace lamp = lamp_records;
    // Worked out anew at each call, so the bit follows the lamp's present state while the other
    // flags stay as they were.
    const uint32_t flags = get<uint32_t>(record + lamp::kEntityFlags) & ~lamp::kFullBit;
    put(record + lamp::kEntityFlags, flags | (entity.lights->full ? lamp::kFullBit : 0u));
    put(record + lamp::kEntityId, entity.lights->id);
}

// Answers 0 for an entity that the world does not have. The two methods below pass that on: the
// reader answers 0 and the writer does nothing.
uint64_t SignDrawables::holder_of(const EntityHandle& entity) {
    Entity* found = entities_->find(entity);
    if (found == nullptr) return 0;
    return memory_of(*found)->holder;
}

uint64_t SignDrawables::drawable_in_use(const EntityHandle& entity) {
    const uint64_t holder = holder_of(entity);
    // Taken from the entity's memory and not from a field of this class, so a drawable that the
    // mod wrote there is seen as well.
    return holder == 0 ? 0 : get<uint64_t>(holder + sign_props::entity_record::kDrawable);
}

void SignDrawables::set_drawable_in_use(const EntityHandle& entity, uint64_t drawable) {
    const uint64_t holder = holder_of(entity);
    if (holder != 0) put(holder + sign_props::entity_record::kDrawable, drawable);
}

// Requests that have not loaded still hold texture 0 and are passed over, so an answer of 0 means
// that no request of the name has a texture yet.
uint64_t SignDrawables::texture_of(const std::string& name) const {
    for (const TextureRequest& request : requests) {
        if (request.name == name && request.texture != 0) return request.texture;
    }
    return 0;
}

// ---- The routines

uint64_t SignDrawables::entity_address(uint64_t handle) {
    // Recording governs the log alone; here and in the other routines the work and the checks go
    // on without it.
    if (recording) calls.push_back({"entity_address", {handle}});
    for (Entity& entity : entities_->all()) {
        // Only the index is compared, as the handle comes without its tag. Deleted entities are
        // skipped, so one that left its index to a live entity does not hide it.
        if (entity.handle.index == handle && !entity.deleted) {
            const uint64_t record = memory_of(entity)->record;
            // The lamp's words are refreshed before the address goes out, because the mod reads
            // them straight from memory with no further call.
            put_lights_words(entity, record);
            return record;
        }
    }
    return 0;
}

uint64_t SignDrawables::create_buffer(uint64_t count, uint64_t element, uint64_t kind,
                                      uint64_t initial, uint32_t flags, uint8_t first,
                                      uint8_t second, uint8_t third, uint64_t last) {
    if (recording) {
        calls.push_back(
            {"create_buffer", {count, element, kind, initial, flags, first, second, third, last}});
    }
    // Wrong constants are reported but do not stop the creation, so later steps can still be
    // checked. Data that cannot be read or has the wrong size ends it with 0 and no buffer.
    if (element != 4 || kind != 2 || third != 0 || last != 0) {
        problems_->addf("create_buffer: element {}, kind {}, {} and {} are not 4, 2, 0 and 0",
                        element, kind, third, last);
    }
    // Five words: the address of the data, its size in bytes and three zeros. For a count of 100
    // the size must be 400.
    std::array<uint64_t, 5> record{};
    if (!read_mod_memory(initial, record.data(), sizeof record)) {
        problems_->add("create_buffer: the initial data's record cannot be read");
        return 0;
    }
    if (record[1] != count * 4 || record[2] != 0 || record[3] != 0 || record[4] != 0) {
        problems_->addf("create_buffer: the initial data holds {} bytes for {} words", record[1],
                        count);
        return 0;
    }
    MadeBuffer made;
    made.words.resize(count);
    if (!read_mod_memory(record[0], made.words.data(), count * 4)) {
        problems_->add("create_buffer: the words cannot be read");
        return 0;
    }
    const Flags vertex = flags_of(kVertexFirst, kVertexSecond);
    const Flags index = flags_of(kIndexFirst, kIndexSecond);
    // The mark is what later tells a vertex buffer from an index buffer. Flags that fit neither
    // template are reported, and the buffer is kept unmarked like an index buffer.
    if (flags == vertex.word && first == vertex.first && second == vertex.second) {
        made.like_vertex_template = true;
    } else if (flags != index.word || first != index.first || second != index.second) {
        problems_->addf("create_buffer: {:#x}, {} and {} are no template's", flags, first, second);
    }
    made.address = noise(0x60);
    // A made buffer's view: words that are none of them zero.
    for (uint64_t at = own_layout::kBufferView; at < own_layout::kBufferView + 56; at += 8)
        put<uint64_t>(made.address + at, 0xB0FF000000000000 | (made.address + at));
    const uint64_t answer = made.address;
    // The order of creation matters: the record check takes the buffer just before an index buffer
    // as its vertex buffer.
    buffers.push_back(std::move(made));
    return answer;
}

// Reads a fixed field of 8 bytes that must hold a terminator and zeros up to its end. The 7
// letters of mw_sale just fit. A name of 8 characters, or one with other bytes after the
// terminator, is reported but still answered; an unreadable one comes back empty.
std::string SignDrawables::read_name(uint64_t name, const char* routine) {
    std::array<char, 8> field{};
    if (!read_mod_memory(name, field.data(), field.size())) {
        problems_->addf("{}: the name cannot be read", routine);
        return {};
    }
    const std::string text(field.data(), strnlen(field.data(), field.size()));
    if (text.size() == field.size() ||
        std::any_of(field.begin() + static_cast<std::ptrdiff_t>(text.size()), field.end(),
                    [](char c) { return c != '\0'; })) {
        problems_->addf("{}: the name is not NUL-padded in 8 bytes", routine);
    }
    return text;
}

uint64_t SignDrawables::texture_name(uint64_t global, uint64_t name, uint64_t scaled_kind) {
    if (recording) calls.push_back({"texture_name", {global, name, scaled_kind}});
    if (global != code_->texture_name_global()) {
        problems_->add("texture_name: the global's value did not reach it");
    }
    // The routine is given the kind already multiplied by the stride, not the kind itself.
    if (scaled_kind != uint64_t{request_layout::kNameKind} * request_layout::kNameStride) {
        problems_->addf("texture_name: kind {:#x} / 0x58 is not 2", scaled_kind);
    }
    const std::string text = read_name(name, "texture_name");
    // Stands for the name in a later texture request, which looks it up by this value. The first
    // name gets 0xA11CE00000000100; the low byte is zero, so an answer cut to a byte is lost.
    const uint64_t answer = 0xA11CE00000000000 | (names_.size() + 1) << 8;
    names_[text] = answer;
    return answer;
}

uint64_t SignDrawables::texture_file(uint64_t descriptor, uint64_t name, uint64_t format) {
    if (recording) calls.push_back({"texture_file", {descriptor, name, format}});
    if (format != request_layout::kFileFormat) problems_->addf("texture_file: format {}", format);
    std::array<uint8_t, request_layout::kDescriptorSize> bytes{};
    if (!read_mod_memory(descriptor, bytes.data(), bytes.size())) {
        problems_->add("texture_file: the descriptor cannot be read");
        return 0;
    }
    // The descriptor is a plain byte array, so its words are copied out rather than read through a
    // cast pointer.
    const auto word = [&](size_t at) {
        uint64_t value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    const auto half = [&](size_t at) {
        uint32_t value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    // A wrong constant is reported and the file is read all the same; only memory that cannot be
    // read ends the routine early.
    if (word(0) != 0 || word(8) != 0 || word(40) != 0 || word(48) != 0 ||
        half(request_layout::kDescriptorOne) != 1 ||
        word(request_layout::kDescriptorOneWord) != 1) {
        problems_->add("texture_file: the descriptor's constant words are not 0, 0, 1, 1, 0, 0");
    }
    TextureFile file;
    file.name = read_name(name, "texture_file");
    // The bytes are copied here, so the file can still be examined after the mod has let go of its
    // own buffer.
    file.png.resize(half(request_layout::kDescriptorLength));
    if (!read_mod_memory(word(request_layout::kDescriptorFile), file.png.data(), file.png.size())) {
        problems_->add("texture_file: the file's bytes cannot be read");
        return 0;
    }
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 26 bytes are the signature, the first chunk's length and name, the width at 16, the
    // height at 20, the bit depth at 24 and the colour type at 25. The size is tested first, so a
    // short file is never read past its end.
    if (file.png.size() >= 26 &&
        std::equal(std::begin(kSignature), std::end(kSignature), file.png.begin()) &&
        std::memcmp(file.png.data() + 12, "IHDR", 4) == 0) {
        file.width = big_endian(file.png.data() + 16);
        file.height = big_endian(file.png.data() + 20);
        file.bit_depth = file.png[24];
        file.colour_type = file.png[25];
    } else {
        problems_->addf("texture_file: {} is not a PNG file", file.name);
    }
    // A file that is no PNG has been reported above but is filed too, so a request for its name
    // still finds it.
    files.push_back(std::move(file));
    return 0;
}

// Files a request in the game's list. The index is the address of a number that must hold -1 and
// gets the request's place in the list, and the third argument is the address of a name's answer.
// The noise in the answer's high bits makes a refusal non-zero, so a caller must look at the low
// bits.
uint64_t SignDrawables::texture_request(uint64_t owner, uint64_t index, uint64_t named) {
    if (recording) calls.push_back({"texture_request", {owner, index, named}});
    if (owner != owner_) problems_->add("texture_request: not the list's owner");
    int32_t before = 0;
    uint64_t name_answer = 0;
    if (!read_mod_memory(index, &before, sizeof before) ||
        !read_mod_memory(named, &name_answer, sizeof name_answer)) {
        problems_->add("texture_request: the index or the name's answer cannot be read");
        return kAnswerNoise;
    }
    if (before != -1) problems_->add("texture_request: the index does not hold -1");
    std::string name;
    for (const auto& [text, answer] : names_) {
        if (answer == name_answer) name = text;
    }
    const auto file = std::find_if(files.begin(), files.end(),
                                   [&](const TextureFile& f) { return f.name == name; });
    // The name must have been asked for and a file given under the same text beforehand; an
    // unknown answer leaves the name empty and ends here.
    if (name.empty() || file == files.end()) {
        problems_->add("texture_request: no named texture with a file");
        return kAnswerNoise;
    }
    const auto count = get<uint32_t>(owner_ + request_layout::kCount);
    // A full list refuses without a problem, since it is a state the mod has to cope with and not
    // a mistake in the call.
    if (count >= kMostRequests) return kAnswerNoise;
    TextureRequest request;
    request.name = name;
    // This is the place in the game's list, three above the place in the requests vector as long
    // as nothing else changes the count.
    request.index = count;
    request.entry = request_array_ + uint64_t{count} * request_layout::kEntrySize;
    request.slot = next_slot_++;
    // Without a number of frames the request stays loading until a test sets its status.
    request.frames_left = load_after_frames;
    put<uint32_t>(request.entry + request_layout::kStatus, kLoading);
    // The slot's top 10 bits are the game's own.
    put<uint32_t>(request.entry + request_layout::kSlot, 0xB2C00000u | request.slot);
    put<uint32_t>(owner_ + request_layout::kCount, count + 1);
    const auto filed = static_cast<int32_t>(request.index);
    write_mod_memory(index, &filed, sizeof filed);
    requests.push_back(request);
    return kAnswerNoise | request_layout::kFiled;
}

uint64_t SignDrawables::find_parameter(uint64_t variables, uint64_t hash, uint64_t third) {
    if (recording) calls.push_back({"find_parameter", {variables, hash, third}});
    if (variables != own_.variables || third != 0) {
        problems_->add("find_parameter: not the sign's variables, or a third argument");
    }
    for (size_t i = 0; i < own_layout::kParameters3.size(); ++i) {
        // The low bits carry the 1-based index, so 0 there means not found. The second parameter
        // gives 0x5EED000000000004.
        if (own_layout::kParameters3[i].hash == hash) return kAnswerNoise | kParameterIndexes[i];
    }
    return kAnswerNoise;
}

uint64_t SignDrawables::set_parameter(uint64_t shaders, uint64_t hash, uint64_t texture) {
    if (recording) calls.push_back({"set_parameter", {shaders, hash, texture}});
    // Only noted here; the record check later looks for the three textures in this list. The hash
    // is cut to its low 32 bits.
    parameters.push_back({shaders, static_cast<uint32_t>(hash), texture});
    return 0;
}

// Every call gives a new object of noise. The mod has to copy the key into it, and the record
// check accepts only objects from this list.
uint64_t SignDrawables::registry_object() {
    if (recording) calls.push_back({"registry_object", {}});
    const uint64_t object = noise(64);
    registry_objects.push_back(object);
    return object;
}

// ---- Loading

void SignDrawables::load(TextureRequest& request) {
    const auto file = std::find_if(files.begin(), files.end(),
                                   [&](const TextureFile& f) { return f.name == request.name; });
    const uint64_t object = noise(0x60);
    const uint64_t entry_record = noise(16);
    // The width goes into both 16-bit halves, so 512 gives 0x02000200. A request without a file
    // gets 0.
    put<uint32_t>(object + request_layout::kTextureSize,
                  file == files.end() ? 0 : file->width * 0x10001);
    put(object + request_layout::kTexturePixels, noise(16));
    put(entry_record, object);
    // The texture is reached in two steps, from the table's entry to a small record and from there
    // to the object. Slot 5 has its entry 5 * 0x48 = 0x168 bytes into the table.
    put(table_entries_ + uint64_t{request.slot} * kTableStride + request_layout::kEntryRecord,
        entry_record);
    request.texture = object;
}

void SignDrawables::set_status(size_t index, uint32_t status) {
    // The index counts the mod's requests from 0 and is not the index in the game's list. One out
    // of range throws.
    TextureRequest& request = requests.at(index);
    // Stops the countdown, so that a status set by a test is not replaced by a later frame.
    request.frames_left.reset();
    // The texture is put in place before the status says loaded, and only once, so setting the
    // status again keeps the same object.
    if (status == request_layout::kLoaded && request.texture == 0) load(request);
    put<uint32_t>(request.entry + request_layout::kStatus, status);
}

void SignDrawables::next_frame() {
    for (size_t i = 0; i < requests.size(); ++i) {
        std::optional<uint32_t>& left = requests[i].frames_left;
        if (!left) continue;
        // The frame that finds 0 does the loading: a request with 2 frames left loads at the third
        // call. The status then clears the countdown, so it does not load again.
        if (*left == 0) {
            set_status(i, request_layout::kLoaded);
        } else {
            --*left;
        }
    }
}

// ---- The record's check

std::vector<std::string> SignDrawables::check_sign_record(uint64_t record) const {
    // Gathers every finding instead of stopping at the first; an empty list means that the record
    // is right. Places are offsets into the record, while the pointers found there are full
    // addresses.
    std::vector<std::string> wrong;
    std::vector<uint8_t> bytes(record_layout::kSize);
    if (!read_mod_memory(record, bytes.data(), bytes.size())) return {"the record is unreadable"};
    const auto word = [&](uint64_t at) {
        uint64_t value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    // Compares a copy with its source but for the ranges that the mod had to change, each given as
    // a start and a length. Those are checked by value elsewhere. It stops at the first wrong
    // byte, so a bad copy gives one message and not hundreds.
    const auto same = [&](const char* what, uint64_t at, uint64_t source, uint64_t size,
                          const std::vector<std::pair<uint64_t, uint64_t>>& written) {
        for (uint64_t i = 0; i < size; ++i) {
            const bool skipped = std::any_of(written.begin(), written.end(), [&](const auto& w) {
                return i >= w.first && i < w.first + w.second;
            });
            if (!skipped && bytes[at + i] != get<uint8_t>(source + i)) {
                wrong.push_back(fmt::format("{}: byte {} is not the game's own", what, i));
                return;
            }
        }
    };
    const auto expect = [&](const char* what, uint64_t at, uint64_t value) {
        if (word(at) != value) {
            wrong.push_back(fmt::format("{} at {} is {:#x}, not {:#x}", what, at, word(at), value));
        }
    };

    expect("the own drawable", record_layout::kOwn, own_.drawable);
    const std::array<std::pair<uint64_t, uint64_t>, 2> levels{
        {{record_layout::kNear, record_layout::kNearGeometry},
         {record_layout::kFar, record_layout::kFarGeometry}}};
    std::vector<uint64_t> index_buffers;
    for (const auto& [drawable, geometry] : levels) {
        // The skipped ranges are checked just below: the shaders' pointer with the word after it,
        // the twelve floats of the bounds, and the geometry's pointer.
        same("a drawable", drawable, own_.drawable, own_layout::kSize,
             {{16, 16}, {32, 48}, {80, 8}});
        expect("its shaders", drawable + own_layout::kShaders, record + record_layout::kShaders);
        expect("its word after the shaders", drawable + 24, 0);
        expect("its geometry", drawable + own_layout::kModel, record + geometry);
        float bounds[12];
        std::memcpy(bounds, bytes.data() + drawable + record_layout::kSphere, sizeof bounds);
        if (!std::equal(std::begin(bounds), std::end(bounds), record_layout::kBounds.begin())) {
            wrong.push_back("a drawable's bounds are not the sign's");
        }
        // The geometry record: the game's own records, linked, with the program's buffers.
        const std::array<uint64_t, 8> sources{own_.model,  own_.geometries,  own_.geometry,
                                              own_.holder, own_.vertex_data, own_.vertex_buffer,
                                              own_.format, own_.indices};
        // These starts count from the beginning of the whole geometry record, not from the copy
        // that they lie in.
        const std::vector<std::pair<uint64_t, uint64_t>> written{
            {0, 8},    {16, 8},  {40, 8},  {48, 8},  {86, 2},  {96, 8},  {120, 8}, {176, 8},
            {200, 56}, {256, 8}, {272, 4}, {288, 4}, {368, 4}, {384, 4}, {584, 4}, {592, 16}};
        for (size_t i = 0; i < sources.size(); ++i) {
            const auto [at, size] = record_layout::kGeometryCopies[i];
            std::vector<std::pair<uint64_t, uint64_t>> inside;
            for (const auto& [from, length] : written) {
                // A range belongs to the copy in which it starts and is counted from there: a
                // start of 86 in a copy that began at 64 would become 22. It must not run on into
                // the next copy, where its bytes would still be compared.
                if (from >= at && from < at + size) inside.push_back({from - at, length});
            }
            same("a geometry record's copy", geometry + at, sources[i], size, inside);
        }
        // The links must lead into this same geometry. A pointer left at the game's own record, or
        // at the other level's, fails here.
        for (const auto& [from, to] : record_layout::kGeometryLinks)
            expect("a geometry record's link", geometry + from, record + geometry + to);
        expect("the geometry's type word", geometry + record_layout::kTypeWord, 0x10001);
        // The own geometry was laid out with 2, so a record that merely copied it is caught.
        if (get<uint16_t>(reinterpret_cast<uint64_t>(bytes.data()) + geometry +
                          record_layout::kLevels) != 1) {
            wrong.push_back("the geometry's levels are not 1");
        }
        const uint64_t index_buffer = word(geometry + record_layout::kIndexBuffer);
        index_buffers.push_back(index_buffer);
        const auto made = std::find_if(buffers.begin(), buffers.end(), [&](const MadeBuffer& b) {
            return b.address == index_buffer;
        });
        // The tests for the end and the beginning come first, because the later ones read the
        // found buffer and the one before it. Each level needs its vertex buffer made directly
        // before its index buffer, with nothing in between.
        if (made == buffers.end() || made == buffers.begin() || made->like_vertex_template ||
            !(made - 1)->like_vertex_template) {
            wrong.push_back("the index buffer is not one that the game made after a vertex buffer");
            continue;
        }
        const MadeBuffer& vertices = *(made - 1);
        if (std::memcmp(bytes.data() + geometry + record_layout::kView,
                        reinterpret_cast<const void*>(vertices.address + own_layout::kBufferView),
                        own_layout::kBufferViewSize) != 0) {
            wrong.push_back("the view is not the vertex buffer's");
        }
        // The header words read below need 32 words of vertices and 3 of indices.
        if (vertices.words.size() < 32 || made->words.size() < 3) {
            wrong.push_back("the buffers are too short");
            continue;
        }
        // Positions, normals, colours, texture coordinates; the descriptors hold them in the
        // order positions, colours, normals, texture coordinates.
        const std::array<uint32_t, 4> streams{vertices.words[0] >> 7, vertices.words[2] >> 7,
                                              vertices.words[1] >> 7, vertices.words[3] >> 7};
        // The vertex data's header words hold each stream's offset above their low 7 bits. A word
        // of 0x4000 gives 128, the byte right after the 32 header words.
        for (size_t i = 0; i < streams.size(); ++i) {
            uint32_t offset;
            std::memcpy(&offset, bytes.data() + geometry + record_layout::kStreams[i], 4);
            if (offset != streams[i]) wrong.push_back(fmt::format("stream {} is at {}", i, offset));
        }
        // Six words for each vertex follow the header, so 632 words make 100 vertices.
        const uint64_t vertex_count = (vertices.words.size() - 32) / 6;
        uint32_t count_word;
        std::memcpy(&count_word, bytes.data() + geometry + record_layout::kVertexCount, 4);
        const uint32_t own_word = get<uint32_t>(own_.format + 312);
        // The low 10 bits come from the game's own format and the count sits above them: 100
        // vertices with low bits of 0x2A5 give 0x192A5.
        if (count_word != ((own_word & 0x3FF) | vertex_count << 10)) {
            wrong.push_back("the vertex count's word is not the count above the game's 10 bits");
        }
        const std::vector<uint32_t>& indices = made->words;
        // Packs the first three index words into one, without the top bit of the first. The words
        // 0x80000024, 2 and 3 give 0x30000020024.
        expect("the counts", geometry + record_layout::kCounts,
               (indices[0] & 0x7FFFFFFF) | uint64_t{indices[1]} << 16 | uint64_t{indices[2]} << 40);
    }
    // Each level alone would pass with a shared buffer, so the two are compared here. Both
    // addresses are in the list even when a level's other checks were cut short.
    if (index_buffers.size() == 2 && index_buffers[0] == index_buffers[1]) {
        wrong.push_back("both levels have one index buffer");
    }

    // The shader copies, linked to each other.
    same("the shaders' copy", record_layout::kShaders, own_.shaders, 64, {{16, 16}});
    expect("the shaders' group", record_layout::kShaders + 16, record + record_layout::kGroup);
    expect("the shaders' count", record_layout::kShaders + 24, 0x10001);
    same("the group's copy", record_layout::kGroup, own_.group, 16, {{0, 8}});
    expect("the group's shader", record_layout::kGroup, record + record_layout::kShader);
    same("the shader's copy", record_layout::kShader, own_.shader, 64, {{16, 8}, {48, 8}});
    // The effect is the one pointer of the shader that must still lead to the game's own record;
    // the parameters and the registry must lead into the sign record.
    expect("the shader's effect", record_layout::kShader, own_.effect);
    expect("the shader's parameters", record_layout::kShader + 16,
           record + record_layout::kParameters);
    expect("the shader's registry", record_layout::kShader + 48, record + record_layout::kRegistry);
    same("the parameters' copy", record_layout::kParameters, own_.parameters, 48, {});
    same("the registry's copy", record_layout::kRegistry, own_.registry, 16, {});
    const uint64_t object = word(record_layout::kRegistryWord);
    // The word is looked up among the objects handed out here before it is followed, so a wrong
    // one gives a message instead of a crash. The object's first 32 bytes must equal the key.
    if (std::find(registry_objects.begin(), registry_objects.end(), object) ==
            registry_objects.end() ||
        std::memcmp(reinterpret_cast<const void*>(object), reinterpret_cast<const void*>(own_.key),
                    32) != 0) {
        wrong.push_back("the registry word is no registry object that holds the key");
    }
    expect("the word after the registry's", record_layout::kZero, 0);
    if (word(record_layout::kEntry) == 0) wrong.push_back("no registry entry");

    // The three textures, set on the shaders' copy.
    const std::array<std::pair<uint32_t, std::string>, 3> maps{
        {{own_layout::kParameters3[0].hash, "mw_sale"},
         {own_layout::kParameters3[1].hash, "mw_bump"},
         {own_layout::kParameters3[2].hash, "mw_spec"}}};
    for (const auto& [hash, name] : maps) {
        // A name without a loaded texture answers 0, and a setting of 0 would match it, so a zero
        // texture is ruled out as well. The check can thus pass only once all three textures have
        // loaded.
        const bool set =
            std::any_of(parameters.begin(), parameters.end(), [&](const ParameterSet& p) {
                return p.shaders == record + record_layout::kShaders && p.hash == hash &&
                       p.texture == texture_of(name) && p.texture != 0;
            });
        if (!set) wrong.push_back(fmt::format("{} is not set on the record's shaders", name));
    }
    return wrong;
}

}  // namespace sim
