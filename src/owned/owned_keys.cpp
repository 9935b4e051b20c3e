#include "owned/owned_keys.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/spin_lock.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "lib/threads.hpp"

namespace marrowick {
namespace {

constexpr Duration kKeptFor = std::chrono::seconds(1);
constexpr Duration kLookInterval = std::chrono::milliseconds(500);

// One read of the owned file, shared by every reader until another replaces it.
struct KeptRead {
    std::string folder;  // the save folder as it was found
    std::string path;
    std::shared_ptr<const OwnedFileKeys> keys;  // none when the read failed
    std::string failure;
    // The file's stamp just before the read; none when there was no file.
    std::optional<FileState> stamp;
    // The moment of the last look that found the file as it was read.
    mutable std::atomic<Duration::rep> confirmed_at{0};
};

// The current read, handed out under a lock held only for the copy of its pointer. (The standard
// library's atomic shared pointer of this build releases its inner lock without ordering after
// a load, so a store could race with the load before it.) The lock spins: the script thread
// asks for the read at its due ticks while the watcher publishes a look, and a mutex met held
// there was a sleep and a wake in the kernel on the game's frame.
class CurrentRead {
public:
    std::shared_ptr<const KeptRead> load(std::memory_order) const {
        std::lock_guard lock(mutex_);
        return read_;
    }
    // The replaced read is released after the lock.
    void store(std::shared_ptr<const KeptRead> read, std::memory_order) {
        {
            std::lock_guard lock(mutex_);
            read_.swap(read);
        }
    }

private:
    mutable SpinLock mutex_;
    std::shared_ptr<const KeptRead> read_;
};

struct KeptReads {
    CurrentRead current;
    // Held by a look from its stamp to its publication, so that an older read never replaces a
    // newer one. The script thread takes it only when it must look itself.
    std::mutex looking;
    std::atomic<uint64_t> looks{0};
    std::atomic<bool> watcher_started{false};
};

KeptReads& kept_reads() {
    static auto* kept = new KeptReads();
    return *kept;
}

Duration::rep time_of(Instant moment) {
    return moment.time_since_epoch().count();
}

// A read that failed is never kept: the next asker reads again, until the file reads.
bool is_confirmed_at(const KeptRead& read, Instant moment) {
    return read.keys &&
           moment - Instant(Duration(read.confirmed_at.load(std::memory_order_acquire))) < kKeptFor;
}

std::shared_ptr<OwnedFileKeys> keys_of(std::vector<PropertyKey> keys, uint32_t credit) {
    auto made = std::make_shared<OwnedFileKeys>();
    made->sorted = keys;
    std::sort(made->sorted.begin(), made->sorted.end());
    made->keys = std::move(keys);
    made->credit = credit;
    return made;
}

// The read of a text that passed the full validation, whose keys `parse_owned` gave: its credit
// and the receipt of each row. Such a text has one valid row per key, so its records are the
// receipts that `find_owned_receipt` finds; their failure cannot happen, and would be the read's.
Result<std::shared_ptr<const OwnedFileKeys>> keys_of_text(std::string_view text,
                                                          std::vector<PropertyKey> keys) {
    auto records = parse_owned_records(text);
    if (!records) return fail(records.error());
    std::sort(records->begin(), records->end(),
              [](const OwnedRecord& a, const OwnedRecord& b) { return a.key < b.key; });
    auto made = keys_of(std::move(keys), parse_home_credit(text).value_or(0));
    std::vector<OwnedReceipt>& receipts = made->receipts.emplace();
    receipts.reserve(records->size());
    for (const OwnedRecord& record : *records)
        receipts.push_back({record.time, record.price});
    return std::shared_ptr<const OwnedFileKeys>(std::move(made));
}

// The file at the path read into a new kept read; a failure is kept as its text.
std::shared_ptr<KeptRead> read_into_kept(const std::string& folder, const std::string& path,
                                         Instant moment) {
    auto made = std::make_shared<KeptRead>();
    made->folder = folder;
    made->path = path;
    made->confirmed_at.store(time_of(moment));
    auto stamp = read_file_state(path);
    if (!stamp) {
        made->failure = name_file_in(path, stamp.error());
        return made;
    }
    made->stamp = *stamp;
    auto text = read_text_file_if_present(path, FileKind::StateFile);
    if (!text) {
        made->failure = name_file_in(path, text.error());
        return made;
    }
    if (!*text) {
        made->keys = keys_of({}, 0);
        return made;
    }
    auto keys = parse_owned(**text);
    if (!keys) {
        made->failure = fmt::format("{}: {}", path, keys.error());
        return made;
    }
    // A text that parsed has a valid credit line or none.
    auto read = keys_of_text(**text, std::move(*keys));
    if (!read) {
        made->failure = fmt::format("{}: {}", path, read.error());
        return made;
    }
    made->keys = std::move(*read);
    return made;
}

// One look at the file of the folder under the looking lock: the kept read confirmed when the
// file's stamp is the one it was read with, else the file read and published.
std::shared_ptr<const KeptRead> look_locked(KeptReads& kept, const std::string& folder,
                                            Instant moment) {
    std::shared_ptr<const KeptRead> current = kept.current.load(std::memory_order_acquire);
    const bool same_folder = current && current->folder == folder;
    const std::string path = same_folder ? current->path : join_path(folder, kOwnedFileName);
    if (same_folder && current->keys) {
        auto stamp = read_file_state(path);
        if (stamp && *stamp == current->stamp) {
            current->confirmed_at.store(time_of(moment), std::memory_order_release);
            kept.looks.fetch_add(1, std::memory_order_release);
            return current;
        }
    }
    std::shared_ptr<const KeptRead> fresh = read_into_kept(folder, path, moment);
    kept.current.store(fresh, std::memory_order_release);
    kept.looks.fetch_add(1, std::memory_order_release);
    return fresh;
}

// The slow way of `owned_keys`: the kept read is of another folder, or no look confirmed it
// for a second.
std::shared_ptr<const KeptRead> look_now(KeptReads& kept, std::string_view folder) {
    std::lock_guard lock(kept.looking);
    const Instant moment = now();
    std::shared_ptr<const KeptRead> current = kept.current.load(std::memory_order_acquire);
    // Another asker or the watcher may have looked meanwhile.
    if (current && current->folder == folder && is_confirmed_at(*current, moment)) return current;
    return look_locked(kept, std::string(folder), moment);
}

// The kept read of the folder, looked at first when it is of another folder or no look
// confirmed it for a second.
std::shared_ptr<const KeptRead> current_read(std::string_view folder) {
    KeptReads& kept = kept_reads();
    std::shared_ptr<const KeptRead> read = kept.current.load(std::memory_order_acquire);
    if (!read || read->folder != folder || !is_confirmed_at(*read, now())) {
        read = look_now(kept, folder);
    }
    return read;
}

void watch_owned_file() {
    while (true) {
        pause_for(kLookInterval);
        try {
            look_at_owned_file();
        } catch (...) {
            // Without memory for a read the look is tried again at the next pause's end.
        }
    }
}

// Orders floats as their total order does: -NaN, -inf, ..., -0, +0, ..., +inf, +NaN.
int32_t total_order_key(float value) {
    auto bits = std::bit_cast<int32_t>(value);
    return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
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

}  // namespace

OwnedKeys OwnedKeys::of(std::vector<PropertyKey> keys, uint32_t credit) {
    return OwnedKeys(keys_of(std::move(keys), credit), false);
}

bool OwnedKeys::contains(PropertyKey key) const {
    if (!read_ || (without_special_key_ && key == kSpecialPropertyKey)) return false;
    return std::binary_search(read_->sorted.begin(), read_->sorted.end(), key);
}

bool OwnedKeys::empty() const {
    if (!read_) return true;
    if (!without_special_key_) return read_->keys.empty();
    return std::all_of(read_->keys.begin(), read_->keys.end(),
                       [](PropertyKey key) { return key == kSpecialPropertyKey; });
}

std::vector<PropertyKey> OwnedKeys::list() const {
    std::vector<PropertyKey> keys;
    append_to(keys);
    return keys;
}

void OwnedKeys::append_to(std::vector<PropertyKey>& keys) const {
    if (!read_) return;
    for (PropertyKey key : read_->keys) {
        if (!without_special_key_ || key != kSpecialPropertyKey) keys.push_back(key);
    }
}

OwnedKeys OwnedKeys::without_special_key() const {
    return OwnedKeys(read_, true);
}

uint32_t OwnedKeys::home_credit() const {
    return read_ ? read_->credit : 0;
}

Result<std::vector<PropertyKey>> read_owned_keys(const std::string& path) {
    auto text = read_owned_file(path);
    if (!text) return fail(name_file_in(path, text.error()));
    if (!*text) return std::vector<PropertyKey>{};
    auto keys = parse_owned(**text);
    if (!keys) return failf("{}: {}", path, keys.error());
    return keys;
}

Result<OwnedKeys> owned_keys() {
    const std::optional<std::string_view> folder = find_save_folder_view();
    if (!folder) return fail(owned_path().error());
    std::shared_ptr<const KeptRead> read = current_read(*folder);
    if (!read->keys) return fail(read->failure);
    return OwnedKeys(read->keys, false);
}

Result<OwnedKeys> visible_owned_keys() {
    auto keys = owned_keys();
    if (!keys) return fail(keys.error());
    if (special_property_available()) return keys;
    return keys->without_special_key();
}

void forget_owned_keys() {
    KeptReads& kept = kept_reads();
    std::lock_guard lock(kept.looking);
    kept.current.store(nullptr, std::memory_order_release);
}

void note_owned_file_written(const std::string& path, std::string_view text) {
    KeptReads& kept = kept_reads();
    std::lock_guard lock(kept.looking);
    std::shared_ptr<const KeptRead> current = kept.current.load(std::memory_order_acquire);
    std::shared_ptr<const OwnedFileKeys> read;
    if (auto keys = parse_owned(text)) {
        if (auto made = keys_of_text(text, std::move(*keys))) read = std::move(*made);
    }
    auto stamp = read_file_state(path);
    if (!current || current->path != path || !read || !stamp) {
        kept.current.store(nullptr, std::memory_order_release);
        return;
    }
    auto made = std::make_shared<KeptRead>();
    made->folder = current->folder;
    made->path = path;
    made->stamp = *stamp;
    made->keys = std::move(read);
    made->confirmed_at.store(time_of(now()));
    kept.current.store(std::move(made), std::memory_order_release);
}

void look_at_owned_file() {
    KeptReads& kept = kept_reads();
    if (!kept.current.load(std::memory_order_acquire)) return;
    std::lock_guard lock(kept.looking);
    std::shared_ptr<const KeptRead> current = kept.current.load(std::memory_order_acquire);
    if (!current) return;
    (void)look_locked(kept, current->folder, now());
}

Status start_owned_keys_watcher() {
    KeptReads& kept = kept_reads();
    if (kept.watcher_started.exchange(true)) return {};
    Status started = start_named_thread("Marrowick owned keys", watch_owned_file);
    if (!started) kept.watcher_started.store(false);
    return started;
}

uint64_t owned_file_looks() {
    return kept_reads().looks.load(std::memory_order_acquire);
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
    if (const std::optional<std::string_view> folder = find_save_folder_view()) {
        std::shared_ptr<const KeptRead> read = current_read(*folder);
        if (read->keys) {
            const OwnedFileKeys& keys = *read->keys;
            if (!keys.receipts) return fail(system_error_text(ENOENT));
            auto at = std::lower_bound(keys.sorted.begin(), keys.sorted.end(), key);
            if (at == keys.sorted.end() || *at != key) return fail("no current purchase");
            return (*keys.receipts)[static_cast<size_t>(at - keys.sorted.begin())];
        }
    }
    // Without a save folder, or with a file that does not read or that the full validation
    // refuses, the file is read afresh: its receipts are found as the lenient readers find them,
    // and a failure keeps its own text.
    return read_owned_receipt_afresh(key);
}

Result<OwnedReceipt> read_owned_receipt_afresh(PropertyKey key) {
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

Status copy_owned_properties_near(Vector3 point, float radius, std::vector<Property>& found,
                                  size_t& count) {
    count = 0;
    auto keys = visible_owned_keys();
    if (!keys) return fail(keys.error());
    PropertyRowsReadGuard table = read_property_table();
    // The distance and the row's place in the table, which orders rows at the same distance.
    thread_local std::vector<std::pair<float, size_t>> near;
    near.clear();
    for (size_t index = 0; index < table->size(); ++index) {
        const Property& row = (*table)[index];
        // The offer filter's owned-only mode: a home whose key is owned.
        if (row.source == PropertySource::Home && keys->contains(row.key)) {
            near.emplace_back(distance3(point, {row.x, row.y, row.z}), index);
        }
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) {
        const int32_t first = total_order_key(a.first);
        const int32_t second = total_order_key(b.first);
        return first != second ? first < second : a.second < b.second;
    });
    for (const auto& [distance, index] : near) {
        if (!(distance <= radius)) break;
        if (count < found.size()) {
            found[count] = (*table)[index];
        } else {
            found.push_back((*table)[index]);
        }
        ++count;
    }
    return {};
}

Result<std::vector<Property>> find_owned_properties_near(Vector3 point, float radius) {
    std::vector<Property> found;
    size_t count = 0;
    if (Status copied = copy_owned_properties_near(point, radius, found, count); !copied) {
        return fail(copied.error());
    }
    found.resize(count);
    return found;
}

}  // namespace marrowick
