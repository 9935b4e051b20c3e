// Each painter thread's cache of decoded pictures: one entry per file path, kept already
// scaled to the size it was asked for, at most 96 entries.
// Threads: a painter; each thread has a cache of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "canvas/soft/picture.hpp"
#include "lib/result.hpp"

namespace marrowick {

// The version of a file that an entry was decoded from.
struct FileStamp {
    std::optional<int64_t> modified_ns;  // none when the file system gives no time
    uint64_t size = 0;
};

// The calling thread's picture of the path at the requested size. A miss drops the path's
// old entry, empties the cache when it still holds more than 95, decodes and keeps the
// picture; a decoding error is returned and not kept. The pointer stays valid until the
// thread's next lookup.
Result<const Picture*> cached_picture(const std::string& path, int32_t width, int32_t height,
                                      const FileStamp& stamp);

// The number of entries in the calling thread's cache.
size_t cached_picture_count();

}  // namespace marrowick
