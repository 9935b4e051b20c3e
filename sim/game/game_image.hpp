// The game double's image: a sparse private mapping laid out as the supported game image, with
// the headers the build check reads. Later layers put code, native stubs and data into it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "game/game_build.hpp"

namespace sim {

// Where the double keeps its own things inside the image.
inline constexpr uint64_t kPeHeader = 0x100;
inline constexpr uint64_t kDebugDirectory = 0x1000;
inline constexpr uint64_t kCodeViewRecord = 0x1100;
inline constexpr uint64_t kStubRegion = 0x0A000000;  // native stubs and small routines
inline constexpr uint64_t kDataRegion = 0x0A800000;  // the double's game data
inline constexpr uint64_t kNearRegion = 0x0B000000;  // memory near the game for the host
inline constexpr uint64_t kRegionEnd = kImageSize;
// A place in the data region that the supported build's own code names (the texture table's
// record of the sign props), which the double's allocations leave alone.
inline constexpr uint64_t kFixedData = sign_props::kTableRecord;
inline constexpr uint64_t kFixedDataSize = 0x100;

struct ImageOptions {
    uint32_t time_stamp = kTimeStamp;
    uint32_t header_image_size = static_cast<uint32_t>(kImageSize);
    bool codeview = true;
    std::array<uint8_t, 16> guid = kCodeViewGuid;
    uint32_t age = kCodeViewAge;
    bool script_update_pattern = true;  // false: the script update's known bytes differ (Game)
};

class GameImage {
public:
    explicit GameImage(const ImageOptions& options = {});
    ~GameImage();
    GameImage(const GameImage&) = delete;
    GameImage& operator=(const GameImage&) = delete;

    uint8_t* base() const { return base_; }
    uint64_t address() const { return reinterpret_cast<uint64_t>(base_); }
    uint64_t address(uint64_t offset) const { return address() + offset; }
    uint8_t* at(uint64_t offset) const { return base_ + offset; }

    template <class T>
    void put(uint64_t offset, const T& value) {
        std::memcpy(at(offset), &value, sizeof value);
    }
    template <class T>
    T get(uint64_t offset) const {
        T value;
        std::memcpy(&value, at(offset), sizeof value);
        return value;
    }
    void put_bytes(uint64_t offset, std::span<const uint8_t> bytes);
    // A pattern's bytes with its wildcards as zero.
    void put_pattern(uint64_t offset, std::string_view pattern);

    // Room in the double's own regions, as image offsets.
    uint64_t alloc_stub(size_t size, size_t align = 16);
    uint64_t alloc_data(size_t size, size_t align = 16);
    uint8_t* near_region() const { return at(kNearRegion); }
    size_t near_region_size() const { return kRegionEnd - kNearRegion; }

    // Unmaps a page-aligned range, for reads that must fail.
    void make_unreadable(uint64_t offset, size_t size);
    // Whether the bytes lie inside the mapping and in none of its holes. Under the images' lock.
    bool is_mapped_locked(uint64_t address, uint64_t length) const;

private:
    uint8_t* base_ = nullptr;
    uint64_t next_stub_ = kStubRegion;
    uint64_t next_data_ = kDataRegion;
    std::map<uint64_t, size_t> holes_;  // offset to size
};

// Copies bytes that lie wholly in the mapping of a live image and outside its holes, as a read
// of the process's memory would, but without a system call; answers false, having copied
// nothing, for any other bytes. The host double's memory reader asks it first. Any thread: an
// image that is made, holed or ended waits for the copies from it under way.
bool copy_from_game_image(uint64_t address, void* destination, uint64_t length);

// A pattern's bytes with its wildcards as zero, and which of them are wildcards.
std::vector<uint8_t> pattern_bytes(std::string_view pattern);
std::vector<bool> pattern_wildcards(std::string_view pattern);

}  // namespace sim
