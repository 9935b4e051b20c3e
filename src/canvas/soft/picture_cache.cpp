/*
 * Keeps decoded pictures for each thread, one per path, and decodes again when the file's stamp or
 * the requested box differs.
 */
#include "canvas/soft/picture_cache.hpp"

#include <unordered_map>

namespace marrowick {
namespace {

struct Entry {
    FileStamp stamp;
    // The box asked for, not the fitted size, which can be smaller.
    int32_t width = 0;
    int32_t height = 0;
    Picture picture;
};

std::unordered_map<std::string, Entry>& thread_cache() {
    thread_local std::unordered_map<std::string, Entry> cache;
    return cache;
}

}  // namespace

Result<const Picture*> cached_picture(const std::string& path, int32_t width, int32_t height,
                                      const FileStamp& stamp) {
    auto& cache = thread_cache();
    if (auto it = cache.find(path); it != cache.end()) {
        const Entry& entry = it->second;
        if (entry.stamp.modified_ns == stamp.modified_ns && entry.stamp.size == stamp.size &&
            entry.width == width && entry.height == height) {
            return &entry.picture;
        }
        cache.erase(it);
    }
    // At 96 entries everything goes, and with it every picture this thread was handed a pointer
    // to.
    if (cache.size() > 95) cache.clear();
    auto picture = decode_picture(path, width, height);
    // A failure is not stored, so the next call tries the file again.
    if (!picture) return fail(picture.error());
    auto [it, inserted] = cache.emplace(path, Entry{stamp, width, height, std::move(*picture)});
    return &it->second.picture;
}

size_t cached_picture_count() {
    return thread_cache().size();
}

}  // namespace marrowick
