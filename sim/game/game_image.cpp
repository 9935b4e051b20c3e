#include "game/game_image.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

// The live images, and the lock that a copy from one of them holds shared, so that no image
// loses a page while its bytes are copied.
std::shared_mutex& images_lock() {
    static std::shared_mutex lock;
    return lock;
}

std::vector<const GameImage*>& live_images() {
    static std::vector<const GameImage*> images;
    return images;
}

// Loads the game's bytes as the process's memory file would give them: outside the program's
// memory model, so that the sanitizers watch these loads no more than they watch a read through
// the system. Into a buffer of this frame; the caller's destination is written where they watch.
[[gnu::no_sanitize("address", "thread")]] void load_unwatched(const uint8_t* from, uint8_t* to,
                                                              size_t length) {
    const volatile uint8_t* source = from;
    for (size_t i = 0; i < length; ++i)
        to[i] = source[i];
}

}  // namespace

std::vector<uint8_t> pattern_bytes(std::string_view pattern) {
    std::vector<uint8_t> bytes;
    std::istringstream tokens{std::string(pattern)};
    std::string token;
    while (tokens >> token) {
        bytes.push_back(token == "?" ? 0 : static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    }
    return bytes;
}

std::vector<bool> pattern_wildcards(std::string_view pattern) {
    std::vector<bool> wild;
    std::istringstream tokens{std::string(pattern)};
    std::string token;
    while (tokens >> token)
        wild.push_back(token == "?");
    return wild;
}

GameImage::GameImage(const ImageOptions& options) {
    void* mapped = mmap(nullptr, kImageSize, PROT_READ | PROT_WRITE | PROT_EXEC,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("the game image could not be mapped");
    base_ = static_cast<uint8_t*>(mapped);
    {
        std::unique_lock lock(images_lock());
        live_images().push_back(this);
    }

    put<uint16_t>(0, 0x5A4D);  // "MZ"
    put<uint32_t>(0x3C, static_cast<uint32_t>(kPeHeader));
    put<uint32_t>(kPeHeader, 0x00004550);  // "PE\0\0"
    put<uint16_t>(kPeHeader + 4, 0x8664);
    put<uint32_t>(kPeHeader + 8, options.time_stamp);
    put<uint16_t>(kPeHeader + 24, 0x020B);
    put<uint32_t>(kPeHeader + 80, options.header_image_size);
    if (options.codeview) {
        put<uint32_t>(kPeHeader + 184, static_cast<uint32_t>(kDebugDirectory));
        put<uint32_t>(kPeHeader + 188, 28);
        put<uint32_t>(kDebugDirectory + 12, 2);  // CodeView
        put<uint32_t>(kDebugDirectory + 16, 24);
        put<uint32_t>(kDebugDirectory + 20, static_cast<uint32_t>(kCodeViewRecord));
        put<uint32_t>(kCodeViewRecord, 0x53445352);  // "RSDS"
        put_bytes(kCodeViewRecord + 4, options.guid);
        put<uint32_t>(kCodeViewRecord + 20, options.age);
    }
}

GameImage::~GameImage() {
    std::unique_lock lock(images_lock());
    std::erase(live_images(), this);
    // Only the image's own pages: the kernel may have put something else into a hole since.
    uint64_t from = 0;
    for (const auto& [offset, size] : holes_) {
        if (offset > from) munmap(at(from), offset - from);
        from = offset + size;
    }
    if (from < kImageSize) munmap(at(from), kImageSize - from);
}

void GameImage::put_bytes(uint64_t offset, std::span<const uint8_t> bytes) {
    std::memcpy(at(offset), bytes.data(), bytes.size());
}

void GameImage::put_pattern(uint64_t offset, std::string_view pattern) {
    put_bytes(offset, pattern_bytes(pattern));
}

uint64_t GameImage::alloc_stub(size_t size, size_t align) {
    uint64_t offset = (next_stub_ + align - 1) & ~uint64_t(align - 1);
    if (offset + size > kDataRegion) throw std::runtime_error("the stub region is full");
    next_stub_ = offset + size;
    return offset;
}

uint64_t GameImage::alloc_data(size_t size, size_t align) {
    uint64_t offset = (next_data_ + align - 1) & ~uint64_t(align - 1);
    if (offset < kFixedData + kFixedDataSize && offset + size > kFixedData) {
        offset = (kFixedData + kFixedDataSize + align - 1) & ~uint64_t(align - 1);
    }
    if (offset + size > kNearRegion) throw std::runtime_error("the data region is full");
    next_data_ = offset + size;
    return offset;
}

void GameImage::make_unreadable(uint64_t offset, size_t size) {
    // A hole in the mapping: no way of reading it succeeds, not even the process's memory file.
    std::unique_lock lock(images_lock());
    munmap(at(offset), size);
    holes_.emplace(offset, size);
}

bool GameImage::is_mapped_locked(uint64_t address, uint64_t length) const {
    if (address < this->address() || address - this->address() > kImageSize ||
        length > kImageSize - (address - this->address())) {
        return false;
    }
    const uint64_t from = address - this->address();
    return std::none_of(holes_.begin(), holes_.end(), [&](const auto& hole) {
        return hole.first < from + length && from < hole.first + hole.second;
    });
}

bool copy_from_game_image(uint64_t address, void* destination, uint64_t length) {
    std::shared_lock lock(images_lock());
    const std::vector<const GameImage*>& images = live_images();
    if (std::none_of(images.begin(), images.end(), [&](const GameImage* image) {
            return image->is_mapped_locked(address, length);
        })) {
        return false;
    }
    auto* to = static_cast<uint8_t*>(destination);
    uint8_t chunk[256];
    for (uint64_t done = 0; done < length;) {
        const size_t part = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, length - done));
        load_unwatched(reinterpret_cast<const uint8_t*>(address + done), chunk, part);
        std::memcpy(to + done, chunk, part);
        done += part;
    }
    return true;
}

}  // namespace sim
