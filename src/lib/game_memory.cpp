/*
 * Every read ends in one function, which picks the host's reader or the process's memory file, so
 * the typed readers, the image reader and the instruction decoder all fail in the same way. With
 * the file, an unmapped address makes the read fail where a plain load would crash the process.
 */
#include "lib/game_memory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/host.hpp"

namespace marrowick {
namespace {

// Loops because one call may return fewer bytes than asked. A failure midway leaves the bytes
// already read in the destination, so callers must discard it on false.
bool read_process_memory(uint64_t address, void* destination, uint64_t length) {
    int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    bool ok = true;
    while (done < length) {
        ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(address + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes counts as failure as well, since retrying without progress would never end.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool read_game_memory(uint64_t address, void* destination, uint64_t length) {
    const HostTable* host = current_host();
    // The host's answer is final: when its reader returns false, the memory file is not tried.
    if (host != nullptr && host->read_memory != nullptr) {
        return host->read_memory(address, destination, length);
    }
    if (length == 0) return true;
    // Addresses above the positive file offsets cannot be reached through the memory file.
    if (address > static_cast<uint64_t>(INT64_MAX) ||
        length > static_cast<uint64_t>(INT64_MAX) - address) {
        return false;
    }
    return read_process_memory(address, destination, length);
}

std::optional<uint16_t> read_game_u16(uint64_t address) {
    uint16_t value = 0;
    if (!read_game_memory(address, &value, sizeof value)) return std::nullopt;
    return value;
}

std::optional<uint32_t> read_game_u32(uint64_t address) {
    uint32_t value = 0;
    if (!read_game_memory(address, &value, sizeof value)) return std::nullopt;
    return value;
}

std::optional<uint64_t> read_game_u64(uint64_t address) {
    uint64_t value = 0;
    if (!read_game_memory(address, &value, sizeof value)) return std::nullopt;
    return value;
}

bool ImageReader::read_image_range(uint64_t offset, std::span<uint8_t> buffer) const {
    if (base_ == 0 || offset > UINT64_MAX - base_) return false;
    return read_game_memory(base_ + offset, buffer.data(), buffer.size());
}

Result<uint64_t> resolve_rel32(uint64_t address, std::span<const uint8_t> opcode) {
    uint8_t bytes[8] = {};
    if (!read_game_memory(address, bytes, sizeof bytes)) {
        return failf("the game's code at {:#x} cannot be read", address);
    }
    // The size test comes first because four opcode bytes and the four displacement bytes just
    // fill the 8-byte buffer.
    if (opcode.size() > 4 || std::memcmp(bytes, opcode.data(), opcode.size()) != 0) {
        return failf("the code at {:#x} is not the instruction this build has", address);
    }
    int32_t displacement;
    std::memcpy(&displacement, bytes + opcode.size(), sizeof displacement);
    // The displacement counts from the end of the instruction and is sign-extended, so it may
    // point backwards: a 3-byte opcode at 0x1000 with displacement -0x10 gives 0x1007 - 0x10 =
    // 0xFF7.
    return address + opcode.size() + 4 + static_cast<uint64_t>(static_cast<int64_t>(displacement));
}

}  // namespace marrowick
