// What a damaged or hostile machine may leave where a reader expects a file: a FIFO that never
// gives an end, a folder, a device that never ends, a huge sparse file, an empty file and a file
// zeroed by a crash.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

enum class BadFile : uint8_t { Fifo, Folder, Device, Oversized, Empty, NulFilled };

inline constexpr BadFile kBadFiles[] = {BadFile::Fifo,      BadFile::Folder, BadFile::Device,
                                        BadFile::Oversized, BadFile::Empty,  BadFile::NulFilled};

// For test messages.
std::string_view name_of(BadFile kind);

// Replaces whatever is at `path` (making its folders) by a bad file of the kind. The device is
// a character device node made right there, with the numbers of the zero device, when the tests
// run as root, and a FIFO otherwise (nothing of the system's own is ever named); the oversized
// file is sparse, one byte longer than `limit`; the NUL-filled file holds 4096 zero bytes.
void put_bad_file(const std::string& path, BadFile kind, uint64_t limit);

// What a reader is expected to answer for one kind of bad file.
struct BadFileAnswer {
    BadFile kind;
    std::string answer;
};

// Puts each bad file of `answers` at `path` in turn and asks `read` for its answer: the
// differences ("a FIFO: answered ..., not ..."), none when every answer is the expected one.
std::vector<std::string> check_bad_files(const std::string& path, uint64_t limit,
                                         const std::function<std::string()>& read,
                                         std::span<const BadFileAnswer> answers);

}  // namespace testing_support
