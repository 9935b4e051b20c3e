// The state files of the save folder that the ticks read again and again (the pets' files, the
// partner's preference): each is read off the script thread and handed out as one shared,
// read-only read, replaced whole. The watcher thread "Marrowick files" looks at every watched
// file's stamp (identity, size, times) twice a second and reads the file again when its stamp
// or its path changed; the program's own writes hand their text over at once. The script
// thread's `current` takes a spinning lock for the copy of a pointer: no system call, no
// allocation.
// Threads: any thread; `look` and `look_at_watched_files` make the file's system calls on the
// calling thread (the watcher's, a writer's, a test's).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "lib/files.hpp"
#include "lib/result.hpp"
#include "lib/spin_lock.hpp"

namespace marrowick {

// One look at a watched file.
struct WatchedRead {
    // The file's path in the save folder; empty when the launcher names no save folder.
    std::string path;
    // Counts the reads of this file that were handed out, from 1: a reader that kept the
    // generation it last used knows whether anything changed without comparing texts.
    uint64_t generation = 0;
    // Whether the file exists; its whole text when it does.
    bool exists = false;
    std::string text;
    // Why the file could not be read (no save folder, a device in its place, a file over the
    // state files' limit, the system's text); empty when it was read or does not exist.
    std::string failure;
};

class WatchedFile {
public:
    // A file of the save folder by its name, watched from the watcher's next look on.
    explicit WatchedFile(std::string file_name);
    WatchedFile(const WatchedFile&) = delete;
    WatchedFile& operator=(const WatchedFile&) = delete;

    const std::string& file_name() const { return file_name_; }

    // The last read handed out; none before the first look.
    std::shared_ptr<const WatchedRead> current() const;

    // Looks at the file now: its path in the save folder and its stamp, and reads it again
    // when either changed since the read handed out (or that read failed).
    void look();

    // After the program wrote this text to the file at the path itself: the read handed out
    // becomes the text's at once, without reading the file again.
    void note_written(const std::string& path, std::string_view text);

private:
    void publish(std::shared_ptr<WatchedRead> read, std::optional<FileState> stamp);

    const std::string file_name_;
    mutable SpinLock current_lock_;
    std::shared_ptr<const WatchedRead> current_;
    // Held by a look from its stamp to its publication and by `note_written`, so that an older
    // read never replaces a newer one.
    std::mutex looking_;
    std::optional<FileState> stamp_;
    uint64_t generation_ = 0;
};

// Every watched file looked at once, in the order they were made.
void look_at_watched_files();

// Starts the watcher thread "Marrowick files", which looks at every watched file twice a
// second for the rest of the process; the failure is the system's text. At most one runs.
Status start_files_watcher();

}  // namespace marrowick
