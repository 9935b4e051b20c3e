/*
 * Lays a pool of interiors into the game image as records that point to one another: a load
 * instruction names a cell, the cell leads to a header, and the header leads to the slots and
 * their state words. Adding an interior fills the next slot and hangs its link, definition and
 * lists from it; the later setters overwrite single fields in place. The class itself keeps image
 * offsets, while the pointers it writes into the image are absolute addresses. Blocks start out as
 * noise, so a field that is not written holds noise instead of zero.
 */
#include "game/interior_pool.hpp"

#include <cstring>
#include <stdexcept>

#include "game/code_writer.hpp"

namespace sim {
namespace {

namespace pool = interior_pool;

constexpr uint64_t kPage = 4096;
constexpr uint64_t kSlotSize = 0x140;
constexpr uint64_t kLinkSize = 0x40;
constexpr uint64_t kDefinitionSize = 0x100;
constexpr uint64_t kListHeaderSize = 16;
constexpr uint32_t kStateNoise = 0x80000100;  // bits that no reader looks at

// Works for a multiple that is not a power of two as well; 5000 to 4096 gives 8192.
uint64_t round_up(uint64_t value, uint64_t to) {
    return (value + to - 1) / to * to;
}

}  // namespace

InteriorPool::InteriorPool(GameImage& image) : image_(image) {
    // The cell lies inside its block, with 24 bytes of noise before it and 32 after.
    cell_ = noisy_block(64) + 24;
    header_ = noisy_block(kPage, kPage);
    slots_ = noisy_block(kSlots * kSlotSize, kPage);
    states_ = noisy_block(kSlots * 4);
    image_.put<uint64_t>(cell_, image_.address(header_));
    image_.put<uint64_t>(header_ + pool::kFirstSlot, image_.address(slots_));
    image_.put<uint32_t>(header_ + pool::kSlotSize, static_cast<uint32_t>(kSlotSize));
    image_.put<uint32_t>(header_ + pool::kSlotCount, kSlots);
    image_.put<uint64_t>(header_ + pool::kStates, image_.address(states_));
    image_.put<uint32_t>(header_ + pool::kLiveMask, kLiveMask);
    // Free slots: the live bits clear, a stale generation.
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        image_.put<uint32_t>(states_ + slot * 4, kStateNoise | (0x33u << pool::kGenerationShift));
    }
    CodeWriter code(image_, kInteriorPoolSite);
    code.mov_load_rip(Reg::rcx, cell_);
    code.ret();
    // A reader finds the cell through this instruction's displacement, so its form matters: 0x48
    // is the REX.W prefix and 0x0D the operand byte for rcx with a rip-relative address. The
    // opcode between them is the byte that change_opcode replaces.
    if (image_.get<uint8_t>(kInteriorPoolSite) != 0x48 ||
        image_.get<uint8_t>(kInteriorPoolSite + 2) != 0x0D) {
        throw std::logic_error("the interiors pool's load is not mov rcx, [rip + d]");
    }
}

// The generator's state carries over from call to call, so successive blocks continue one sequence
// and a run repeats it if the calls keep their order. A size that is no multiple of 8 gets a
// shorter last piece: 20 bytes are written as 8, 8 and 4.
uint64_t InteriorPool::noisy_block(size_t size, size_t align) {
    const uint64_t block = image_.alloc_data(size, align);
    for (uint64_t at = 0; at < size; at += 8) {
        noise_ = noise_ * 6364136223846793005 + 1442695040888963407;
        std::memcpy(image_.at(block + at), &noise_, std::min<uint64_t>(8, size - at));
    }
    return block;
}

uint32_t InteriorPool::add(const PoolInterior& interior) {
    const auto slot = static_cast<uint32_t>(laid_.size());
    // Slots are handed out in order and not reused; a full pool throws before anything is laid.
    if (slot >= kSlots) throw std::logic_error("the interiors pool is full");
    const uint32_t generation = 0x11 + slot * 7;
    Laid laid;
    laid.instance = slots_ + slot * kSlotSize;
    laid.link = noisy_block(kLinkSize);
    laid.definition = noisy_block(kDefinitionSize);
    laid.entity_header = noisy_block(kListHeaderSize);
    laid.set_header = noisy_block(kListHeaderSize);

    const uint64_t instance = laid.instance;
    for (size_t i = 0; i < 4; ++i)
        image_.put<float>(instance + pool::kRotation + i * 4, interior.rotation[i]);
    image_.put<float>(instance + pool::kPosition, interior.position.x);
    image_.put<float>(instance + pool::kPosition + 4, interior.position.y);
    image_.put<float>(instance + pool::kPosition + 8, interior.position.z);
    image_.put<uint64_t>(instance + pool::kLink, image_.address(laid.link));
    image_.put<uint64_t>(laid.link + pool::kLinkDefinition, image_.address(laid.definition));
    image_.put<uint32_t>(instance + pool::kDisabledSets, interior.disabled_sets);
    image_.put<uint64_t>(laid.definition + pool::kEntityList, image_.address(laid.entity_header));
    image_.put<uint64_t>(laid.definition + pool::kSetList, image_.address(laid.set_header));

    // The set records, each hash and word among noise.
    const uint64_t sets =
        noisy_block(std::max<size_t>(1, interior.defined.size()) * pool::kSetRecordSize);
    for (size_t i = 0; i < interior.defined.size(); ++i) {
        image_.put<uint32_t>(sets + i * pool::kSetRecordSize, interior.defined[i].hash);
        image_.put<uint16_t>(sets + i * pool::kSetRecordSize + pool::kSetRecordWord,
                             interior.defined[i].word);
    }
    image_.put<uint64_t>(laid.set_header, image_.address(sets));
    image_.put<uint16_t>(laid.set_header + pool::kListCount,
                         static_cast<uint16_t>(interior.defined.size()));

    // The entity records, close together in one region of their own pages.
    uint64_t span = 0;
    std::vector<uint64_t> starts;
    for (size_t i = 0; i < interior.entities.size(); ++i) {
        starts.push_back(span);
        // Strides of 0x100 and 0x80 with three entities give starts of 0, 0x100 and 0x180; an
        // entity without a stride of its own takes kEntityStride.
        span += i < interior.strides.size() ? interior.strides[i] : kEntityStride;
    }
    // The added record size keeps the last record inside even when its stride is shorter than a
    // record. Whole pages, with a spare one behind, let a page here be unmapped without touching
    // other blocks.
    const uint64_t region =
        noisy_block(round_up(span + pool::kEntityRecordSize, kPage) + kPage, kPage);
    // At least one element is allocated, so an empty list still has a valid pointer beside its
    // count of 0.
    const uint64_t array = noisy_block(std::max<size_t>(1, interior.entities.size()) * 8);
    for (size_t i = 0; i < interior.entities.size(); ++i) {
        const PoolEntity& entity = interior.entities[i];
        const uint64_t record = region + starts[i];
        for (size_t r = 0; r < 4; ++r)
            image_.put<float>(record + pool::kEntityRotation + r * 4, entity.rotation[r]);
        image_.put<uint64_t>(record + pool::kEntityModel, entity.model);
        image_.put<float>(record + pool::kEntityPosition, entity.position.x);
        image_.put<float>(record + pool::kEntityPosition + 4, entity.position.y);
        image_.put<float>(record + pool::kEntityPosition + 8, entity.position.z);
        image_.put<uint32_t>(record + pool::kEntityWord, entity.word);
        image_.put<uint32_t>(record + pool::kEntityTag, entity.tag);
        image_.put<uint64_t>(array + i * 8, image_.address(record));
        laid.records.push_back(record);
    }
    image_.put<uint64_t>(laid.entity_header, image_.address(array));
    image_.put<uint16_t>(laid.entity_header + pool::kListCount,
                         static_cast<uint16_t>(interior.entities.size()));

    // This must come before set_active, which looks the slot up in laid_ by the id.
    laid_.push_back(std::move(laid));
    // The slot sits above the low byte, and the generation must stay below 0x80 to keep clear of
    // the fixed bit: slot 1 has generation 0x18 and id 0x198, slot 15 has generation 0x7A.
    const uint32_t id = (slot << 8) | 0x80 | generation;
    set_active(id, interior.active);
    // The live bits go in last, once the instance and its lists are in place.
    image_.put<uint32_t>(states_ + slot * 4,
                         kStateNoise | kLiveMask | (generation << pool::kGenerationShift));
    return id;
}

// Uses only the slot part of the id, so a stale generation still finds its slot; a slot not yet
// added throws std::out_of_range.
const InteriorPool::Laid& InteriorPool::laid(uint32_t id) const {
    return laid_.at(id >> 8);
}

// Each call lays a new array and repoints the instance to it. The old array stays allocated, so
// repeated calls use up the image's data region.
void InteriorPool::set_active(uint32_t id, const std::vector<uint32_t>& active) {
    const uint64_t instance = laid(id).instance;
    const uint64_t records =
        noisy_block(std::max<size_t>(1, active.size()) * pool::kActiveRecordSize);
    for (size_t i = 0; i < active.size(); ++i) {
        image_.put<uint32_t>(records + i * pool::kActiveRecordSize, active[i]);
    }
    image_.put<uint32_t>(instance + pool::kActiveCount, static_cast<uint32_t>(active.size()));
    image_.put<uint64_t>(instance + pool::kActiveRecords, image_.address(records));
}

void InteriorPool::change_opcode() {
    image_.put<uint8_t>(kInteriorPoolSite + 1, 0x8D);  // lea instead of mov
}

// Changes only what the header claims; the slots laid out and the limit in add stay at kSlots.
void InteriorPool::set_slot_count(uint32_t count) {
    image_.put<uint32_t>(header_ + pool::kSlotCount, count);
}

// Replaces the whole word, noise, live bits and generation included, and does not check that the
// slot was added.
void InteriorPool::set_state_word(uint32_t id, uint32_t word) {
    image_.put<uint32_t>(states_ + (id >> 8) * 4, word);
}

uint32_t InteriorPool::state_word(uint32_t id) const {
    return image_.get<uint32_t>(states_ + (id >> 8) * 4);
}

// Only the pointer in the image goes; laid_ keeps the offsets, so the other setters still reach
// the definition and its lists.
void InteriorPool::clear_link(uint32_t id) {
    image_.put<uint64_t>(laid(id).instance + pool::kLink, 0);
}

void InteriorPool::clear_definition(uint32_t id) {
    image_.put<uint64_t>(laid(id).link + pool::kLinkDefinition, 0);
}

// The arrays keep their size: with two sets defined, a count of 5 claims three records beyond
// those laid.
void InteriorPool::set_counts(uint32_t id, uint16_t defined, uint32_t active) {
    image_.put<uint16_t>(laid(id).set_header + pool::kListCount, defined);
    image_.put<uint32_t>(laid(id).instance + pool::kActiveCount, active);
}

void InteriorPool::set_entity_count(uint32_t id, uint16_t count) {
    image_.put<uint16_t>(laid(id).entity_header + pool::kListCount, count);
}

// Takes an absolute address, which must be page-aligned. The pages do not come back, so a later
// write to a field in them would crash.
void InteriorPool::make_unreadable(uint64_t address, size_t size) {
    image_.make_unreadable(address - image_.address(), size);
}

uint64_t InteriorPool::instance_address(uint32_t id) const {
    return image_.address(laid(id).instance);
}

uint64_t InteriorPool::entity_record_address(uint32_t id, size_t index) const {
    return image_.address(laid(id).records.at(index));
}

uint64_t InteriorPool::pointer_cell_address() const {
    return image_.address(cell_);
}

uint64_t InteriorPool::header_address() const {
    return image_.address(header_);
}

}  // namespace sim
