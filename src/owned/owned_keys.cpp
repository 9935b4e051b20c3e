#include "owned/owned_keys.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "props/offer_filter.hpp"

namespace marrowick {
namespace {

constexpr Duration kKeysKeptFor = std::chrono::seconds(1);

// The last read of `owned_keys`: at most one save folder's file.
struct OwnedKeysCache {
    std::mutex mutex;
    std::optional<std::string> path;
    std::vector<PropertyKey> keys;
    Instant read_at;
};

OwnedKeysCache& owned_keys_cache() {
    static auto* cache = new OwnedKeysCache();
    return *cache;
}

// The file's text, or none; the failure is the system's text or the read's refusal.
Result<std::optional<std::string>> read_owned_file(const std::string& path) {
    return read_text_file_if_present(path, FileKind::StateFile);
}

// The file's text, which must exist; the failure is the system's text or the read's refusal.
Result<std::string> read_existing(const std::string& path) {
    auto text = read_owned_file(path);
    if (!text) return fail(text.error());
    if (!*text) return fail(system_error_text(ENOENT));
    return std::move(**text);
}

Result<std::string> owned_path() {
    return make_save_path(kOwnedFileName);
}

// Orders floats as their total order does: -NaN, -inf, ..., -0, +0, ..., +inf, +NaN.
int32_t total_order_key(float value) {
    auto bits = std::bit_cast<int32_t>(value);
    return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
}

}  // namespace

Result<std::vector<PropertyKey>> read_owned_keys(const std::string& path) {
    auto text = read_owned_file(path);
    if (!text) return fail(name_file_in(path, text.error()));
    if (!*text) return std::vector<PropertyKey>{};
    auto keys = parse_owned(**text);
    if (!keys) return failf("{}: {}", path, keys.error());
    return keys;
}

Result<std::vector<PropertyKey>> owned_keys() {
    OwnedKeysCache& cache = owned_keys_cache();
    std::lock_guard lock(cache.mutex);
    auto path = owned_path();
    if (!path) return fail(path.error());
    const Instant moment = now();
    if (cache.path == *path && moment - cache.read_at < kKeysKeptFor) return cache.keys;
    auto keys = read_owned_keys(*path);
    if (!keys) return fail(keys.error());
    cache.path = std::move(*path);
    cache.keys = *keys;
    cache.read_at = moment;
    return keys;
}

Result<std::vector<PropertyKey>> visible_owned_keys() {
    auto keys = owned_keys();
    if (!keys) return fail(keys.error());
    return drop_unavailable_special_key(std::move(*keys));
}

void forget_owned_keys() {
    OwnedKeysCache& cache = owned_keys_cache();
    std::lock_guard lock(cache.mutex);
    cache.path.reset();
    cache.keys.clear();
}

Result<bool> is_key_owned(PropertyKey key) {
    auto path = owned_path();
    if (!path) return fail(path.error());
    auto keys = read_owned_keys(*path);
    if (!keys) return fail(keys.error());
    return std::find(keys->begin(), keys->end(), key) != keys->end();
}

Result<OwnedReceipt> read_owned_receipt(PropertyKey key) {
    if (key == kSpecialPropertyKey && !special_property_available()) {
        return fail("Key Lento unavailable");
    }
    auto path = owned_path();
    if (!path) return fail(path.error());
    auto text = read_existing(*path);
    if (!text) return fail(text.error());
    return find_owned_receipt(*text, key);
}

Result<std::vector<OwnedRecord>> read_owned_records() {
    auto path = owned_path();
    if (!path) return fail(path.error());
    auto text = read_existing(*path);
    if (!text) return fail(text.error());
    return parse_owned_records(*text);
}

Result<std::vector<OwnedRecord>> read_owned_records_strict() {
    auto path = owned_path();
    if (!path) return fail(path.error());
    auto text = read_owned_file(*path);
    if (!text) return fail(text.error());
    if (!*text) return std::vector<OwnedRecord>{};
    auto keys = parse_owned(**text);
    if (!keys) return fail(keys.error());
    // A text that passed the full validation has one valid row per key, the receipt of each
    // key its own row's.
    return parse_owned_records(**text);
}

Result<uint32_t> read_home_credit() {
    auto path = owned_path();
    if (!path) return fail(path.error());
    auto text = read_owned_file(*path);
    if (!text) return fail(text.error());
    if (!*text) return uint32_t{0};
    return parse_home_credit(**text);
}

Result<std::vector<Property>> find_owned_properties_near(Vector3 point, float radius) {
    auto keys = visible_owned_keys();
    if (!keys) return fail(keys.error());
    const OfferFilter owned{true, std::move(*keys)};

    PropertyRowsReadGuard table = read_property_table();
    // The distance and the row's place in the table, which orders rows at the same distance.
    std::vector<std::pair<float, size_t>> near;
    for (size_t index = 0; index < table->size(); ++index) {
        const Property& row = (*table)[index];
        if (passes_offer_filter(owned, row)) {
            near.emplace_back(distance3(point, {row.x, row.y, row.z}), index);
        }
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) {
        const int32_t first = total_order_key(a.first);
        const int32_t second = total_order_key(b.first);
        return first != second ? first < second : a.second < b.second;
    });
    std::vector<Property> found;
    for (const auto& [distance, index] : near) {
        if (!(distance <= radius)) break;
        found.push_back((*table)[index]);
    }
    return found;
}

}  // namespace marrowick
