// What a damaged or hostile machine may leave where a reader expects a file: a FIFO that never
// gives an end, a folder, a device that never ends, a huge sparse file, an empty file and a file
// zeroed by a crash.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testing_support {

enum class BadFile : uint8_t { Fifo, Folder, Device, Oversized, Empty, NulFilled };

inline constexpr BadFile kBadFiles[] = {BadFile::Fifo,      BadFile::Folder, BadFile::Device,
                                        BadFile::Oversized, BadFile::Empty,  BadFile::NulFilled};

// For test messages.
std::string_view name_of(BadFile kind);

// Replaces whatever is at `path` (making its folders) by a bad file of the kind. The device is
// a symbolic link to /dev/zero; the oversized file is sparse, one byte longer than `limit`; the
// NUL-filled file holds 4096 zero bytes.
void put_bad_file(const std::string& path, BadFile kind, uint64_t limit);

}  // namespace testing_support
