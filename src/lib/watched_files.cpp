#include "lib/watched_files.hpp"

#include <atomic>
#include <utility>
#include <vector>

#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "lib/threads.hpp"

namespace marrowick {
namespace {

constexpr Duration kLookInterval = std::chrono::milliseconds(500);

// The watched files in the order they were made. They live for the process, as does this list:
// the watcher may be looking at them while the process exits.
struct WatchedList {
    std::mutex mutex;
    std::vector<WatchedFile*> files;
    std::atomic<bool> watcher_started{false};
};

WatchedList& watched_list() {
    static auto* list = new WatchedList();
    return *list;
}

bool reads_alike(const WatchedRead& a, const WatchedRead& b) {
    return a.path == b.path && a.exists == b.exists && a.text == b.text && a.failure == b.failure;
}

// The file at the path read whole; its stamp taken before the read, so that a write that lands
// during the read is seen at the next look.
std::optional<FileState> read_into(WatchedRead& read) {
    auto state = read_file_state(read.path);
    if (!state) {
        read.failure = name_file_in(read.path, state.error());
        return std::nullopt;
    }
    if (!*state) return std::nullopt;
    auto text = read_file_if_present(read.path, FileKind::StateFile);
    if (!text) {
        read.failure = name_file_in(read.path, text.error());
    } else if (*text) {
        read.exists = true;
        read.text = std::move(**text);
    }
    return *state;
}

void watch_files() {
    while (true) {
        pause_for(kLookInterval);
        try {
            look_at_watched_files();
        } catch (...) {
            // Without memory for a read the look is tried again at the next pause's end.
        }
    }
}

}  // namespace

WatchedFile::WatchedFile(std::string file_name) : file_name_(std::move(file_name)) {
    WatchedList& list = watched_list();
    std::lock_guard lock(list.mutex);
    list.files.push_back(this);
}

std::shared_ptr<const WatchedRead> WatchedFile::current() const {
    std::lock_guard lock(current_lock_);
    return current_;
}

void WatchedFile::publish(std::shared_ptr<WatchedRead> read, std::optional<FileState> stamp) {
    stamp_ = stamp;
    std::shared_ptr<const WatchedRead> replaced = current();
    if (replaced && reads_alike(*replaced, *read)) return;
    read->generation = ++generation_;
    std::shared_ptr<const WatchedRead> published = std::move(read);
    {
        std::lock_guard lock(current_lock_);
        current_.swap(published);
    }
    // The replaced read is released here, after the lock.
}

void WatchedFile::look() {
    std::lock_guard lock(looking_);
    auto read = std::make_shared<WatchedRead>();
    auto path = make_save_path(file_name_);
    if (!path) {
        read->failure = path.error();
        publish(std::move(read), std::nullopt);
        return;
    }
    read->path = std::move(*path);
    const std::shared_ptr<const WatchedRead> before = current();
    if (before && before->path == read->path && before->failure.empty()) {
        auto state = read_file_state(read->path);
        if (state && *state == stamp_) return;
    }
    std::optional<FileState> stamp = read_into(*read);
    publish(std::move(read), stamp);
}

void WatchedFile::note_written(const std::string& path, std::string_view text) {
    std::lock_guard lock(looking_);
    auto read = std::make_shared<WatchedRead>();
    read->path = path;
    read->exists = true;
    read->text = std::string(text);
    auto state = read_file_state(path);
    publish(std::move(read), state ? *state : std::nullopt);
}

void look_at_watched_files() {
    std::vector<WatchedFile*> files;
    {
        WatchedList& list = watched_list();
        std::lock_guard lock(list.mutex);
        files = list.files;
    }
    for (WatchedFile* file : files)
        file->look();
}

Status start_files_watcher() {
    WatchedList& list = watched_list();
    if (list.watcher_started.exchange(true)) return {};
    Status started = start_named_thread("Marrowick files", watch_files);
    if (!started) list.watcher_started.store(false);
    return started;
}

}  // namespace marrowick
