// Sections: the opening helpers; the errors and their texts; reading, checking and saving the
// file; the store on the script thread; the saver thread.
#include "layouts/layout_store.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "language/translations.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "lib/threads.hpp"

namespace marrowick {
namespace {

// ---- The opening helpers ----

constexpr std::string_view kLayoutFileName = "marrowick-layout.tsv";
// Serves only to classify text that did not parse; the version's digits must follow the final
// space directly.
constexpr std::string_view kHeaderStart = "# marrowick layout ";
// Counted from the poll that takes the failure report, not from the moment the save failed.
constexpr Duration kRetryInterval = std::chrono::seconds(2);

bool entry_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Leaves the message empty; Io errors, which carry one, are built by layout_io_error instead.
LayoutError error_of(LayoutError::Kind kind, std::string path) {
    return LayoutError{kind, std::move(path), {}};
}

// Takes the lock file's exclusive lock without waiting; the open file holds it.
std::expected<int, LayoutError> take_lock_file(const std::string& path) {
    // Three outcomes: an error of the system, an empty value when the lock is held elsewhere, or
    // the lock itself.
    auto lock = try_lock_state_file(path);
    if (!lock) return std::unexpected(layout_io_error(lock_path_for(path), lock.error()));
    if (!*lock) return std::unexpected(error_of(LayoutError::Kind::Locked, lock_path_for(path)));
    // Gives up ownership of the descriptor, so returning does not close it and drop the lock. From
    // here the caller has to close it, or hand it to the saver, whose SaverEnd does.
    return (*lock)->release();
}

// The text is kept exactly as read, not formatted anew from the layouts, because the first save
// compares the file on disk with it character for character.
struct OpenedFile {
    std::vector<HomeLayout> layouts;
    std::string text;
};

// Reads and checks the layout file, or creates it when neither it nor its backup exists.
std::expected<OpenedFile, LayoutError> open_layout_file(const std::string& path) {
    auto read = read_layout_file(path);
    if (!read) return std::unexpected(layout_io_error(path, read.error()));
    if (!*read) {
        // Creating an empty file here would let the next save copy that empty text over the
        // backup, and the last good layouts would be lost.
        if (entry_exists(backup_path_for(path))) {
            return std::unexpected(error_of(LayoutError::Kind::Missing, path));
        }
        // Written at once, so the saver starts with a known text; from then on an absent file
        // counts as changed on disk.
        std::string text = format_layout({});
        if (Status written = write_file_atomically(path, text); !written) {
            return std::unexpected(layout_io_error(path, written.error()));
        }
        return OpenedFile{{}, std::move(text)};
    }
    auto layouts = parse_layout(**read);
    if (!layouts) return std::unexpected(classify_layout_error(path, **read));
    return OpenedFile{std::move(*layouts), std::move(**read)};
}

// Marks the saver gone and releases the lock when the saver's body ends, however it ends.
struct SaverEnd {
    // A reference, so the context must outlive this object; in layout_saver_loop it is the
    // parameter, which is destroyed after the locals.
    LayoutSaverContext& context;
    ~SaverEnd() {
        {
            std::lock_guard lock(context.channels->mutex);
            context.channels->saver_gone = true;
        }
        context.channels->changed.notify_all();
        // Last: whoever takes the lock next finds this saver gone.
        if (context.lock_fd >= 0) ::close(context.lock_fd);
        context.lock_fd = -1;
    }
};

// Looked at first, so that a poll without reports allocates nothing.
bool has_reports(const LayoutChannels& channels) {
    // Pairs with the release store in layout_saver_loop. A report that arrives just after this
    // read is found by the next poll.
    return channels.has_reports.load(std::memory_order_acquire);
}

}  // namespace

// ---- The errors and their texts ----

std::string layout_error_log_text(const LayoutError& error) {
    switch (error.kind) {
        case LayoutError::Kind::NoSaveFolder:
            return "the launcher names no save folder";
        case LayoutError::Kind::Locked:
            return fmt::format(
                "{} is held by another game on these saves, or by this game's last save still "
                "being written",
                error.path);
        case LayoutError::Kind::Io:
            return format_path_error(error.path, error.message);
        case LayoutError::Kind::Damaged:
            return fmt::format(
                "{} is damaged or incomplete; it is kept as it is, the previous save is {}",
                error.path, backup_path_for(error.path));
        case LayoutError::Kind::Newer:
            return fmt::format("{} was written by a newer Marrowick; it is kept as it is",
                               error.path);
        case LayoutError::Kind::Missing:
            return fmt::format(
                "{} is missing and {} is there; neither is touched: restore the backup with the "
                "game closed",
                error.path, backup_path_for(error.path));
    }
    // Reached only by a value outside the enumerators, as every kind returns above.
    return {};
}

std::string_view layout_error_text(const LayoutError& error) {
    switch (error.kind) {
        case LayoutError::Kind::NoSaveFolder:
            return tr("No save folder is known for your layouts");
        case LayoutError::Kind::Locked:
            return tr("Your layout file is in use. Close other games and try again.");
        case LayoutError::Kind::Io:
            return tr("Marrowick cannot use your layout file. See marrowick.log.");
        case LayoutError::Kind::Damaged:
            return tr("Your layout file is damaged. It was kept. See marrowick.log.");
        case LayoutError::Kind::Newer:
            return tr("Your layout file is from a newer Marrowick. Update Marrowick.");
        case LayoutError::Kind::Missing:
            return tr("Your layout file is missing. See marrowick.log.");
    }
    return {};
}

LayoutError layout_io_error(std::string path, std::string system_error) {
    return LayoutError{LayoutError::Kind::Io, std::move(path), std::move(system_error)};
}

std::string format_path_error(std::string_view path, std::string_view system_error) {
    return name_file_in(path, system_error);
}

// Called only for text that parse_layout refused. A first line "# marrowick layout 3" gives Newer;
// "# marrowick layout 2" above a broken row gives Damaged, as does a version that is not a number.
LayoutError classify_layout_error(std::string path, std::string_view text) {
    // Without a line break, find returns npos and the whole text is taken as the first line.
    std::string_view first = text.substr(0, text.find('\n'));
    if (first.ends_with('\r')) first.remove_suffix(1);
    if (first.size() > kHeaderStart.size() && first.starts_with(kHeaderStart)) {
        auto version = parse_decimal<uint32_t>(first.substr(kHeaderStart.size()));
        if (version && *version > 2) return error_of(LayoutError::Kind::Newer, std::move(path));
    }
    return error_of(LayoutError::Kind::Damaged, std::move(path));
}

// ---- Reading, checking and saving the file ----

Result<std::optional<std::string>> read_layout_file(const std::string& path) {
    return read_text_file_if_present(path, FileKind::Layout);
}

// Only reads: it takes no lock and creates no file, unlike open_layout_file.
Status load_layouts(const std::string& path) {
    auto read = read_layout_file(path);
    if (!read) return fail(format_path_error(path, read.error()));
    if (!*read || parse_layout(**read)) return {};
    return fail(layout_error_log_text(classify_layout_error(path, **read)));
}

std::string format_changed_on_disk(std::string_view path) {
    // layout_saver_loop recognises this refusal by comparing the whole error text, so both sides
    // must build it here from the same path.
    return fmt::format("{} changed on disk", path);
}

Status save_layout_snapshot(const std::string& path, std::optional<std::string>& last_written,
                            const std::vector<HomeLayout>& layouts) {
    std::string text = format_layout(layouts);
    // Parsing the new text must give back equal layouts. Values that the format cannot hold are
    // thus refused before the disk is touched.
    auto read_back = parse_layout(text);
    if (!read_back || *read_back != layouts) return fail("invalid snapshot");

    auto on_disk = read_layout_file(path);
    if (!on_disk) return fail(format_path_error(path, on_disk.error()));
    if (*on_disk) {
        // Any difference from the last written text refuses the save before the backup is
        // replaced, so both files stay as they are.
        if (!last_written || **on_disk != *last_written) return fail(format_changed_on_disk(path));
        const std::string backup = backup_path_for(path);
        // The backup comes first: if it fails, the layout file is untouched and a retry finds the
        // same state as before.
        if (Status copied = write_file_atomically(backup, **on_disk); !copied) {
            return fail(format_path_error(backup, copied.error()));
        }
    } else if (last_written) {
        return fail(format_changed_on_disk(path));
    }
    if (Status written = write_file_atomically(path, text); !written) {
        return fail(format_path_error(path, written.error()));
    }
    // Set only after the replacement succeeded. Set earlier, a failed write would make every retry
    // see a file changed on disk.
    last_written = std::move(text);
    return {};
}

// ---- The store, on the script thread ----

LayoutStore& LayoutStore::operator=(LayoutStore&& other) noexcept {
    if (this != &other) {
        // Tells the old saver that its store is gone before the channels are replaced; otherwise
        // it would wait forever and keep the lock file. The check for self-assignment keeps a
        // store from closing itself.
        close();
        channels = std::move(other.channels);
        save_folder = std::move(other.save_folder);
        layouts = std::move(other.layouts);
        retry_time = other.retry_time;
        pending = std::move(other.pending);
        revision = other.revision;
        status = other.status;
        file_changed_elsewhere = other.file_changed_elsewhere;
        kept_charges = std::move(other.kept_charges);
        session_charges = std::move(other.session_charges);
        last_charge_serial = other.last_charge_serial;
        charges_revision = other.charges_revision;
        saved_revision = other.saved_revision;
    }
    return *this;
}

LayoutStore::~LayoutStore() {
    close();
}

// Does not wait for the saver, which may hold the lock file a little longer while it finishes its
// last save.
void LayoutStore::close() {
    if (!channels) return;
    {
        std::lock_guard lock(channels->mutex);
        // Set under the mutex, so the saver cannot miss it between testing its condition and going
        // to sleep.
        channels->store_gone = true;
    }
    channels->changed.notify_all();
    // Drops only the store's share; the saver's own pointer keeps the channels alive until it
    // ends.
    channels.reset();
}

std::expected<LayoutStore, LayoutError> start_layout_store(
    const std::string& save_folder, std::shared_ptr<LayoutChargeWriter> charge_writer) {
    const std::string path = join_path(save_folder, kLayoutFileName);
    // Locked before reading, so that another game that respects the lock cannot replace the file
    // between this read and the saver's first save.
    auto lock_fd = take_lock_file(path);
    if (!lock_fd) return std::unexpected(lock_fd.error());
    auto opened = open_layout_file(path);
    if (!opened) {
        ::close(*lock_fd);
        return std::unexpected(opened.error());
    }

    LayoutStore store;
    store.channels = std::make_shared<LayoutChannels>();
    store.pending = std::make_shared<LayoutPendingSlot>();
    LayoutSaverContext context{store.channels, path,     std::move(opened->text),
                               store.pending,  *lock_fd, std::move(charge_writer)};
    // The copied context holds the descriptor as a plain number, so destroying a copy closes
    // nothing. Once the thread runs, only its SaverEnd closes it.
    Status started = start_named_thread(
        "Marrowick layouts", [context]() mutable { layout_saver_loop(std::move(context)); });
    if (!started) {
        ::close(*lock_fd);
        store.channels.reset();
        return std::unexpected(
            layout_io_error(path, fmt::format("no writer thread: {}", started.error())));
    }
    store.save_folder = save_folder;
    store.layouts = std::move(opened->layouts);
    return store;
}

void store_home_layout(LayoutStore& store, HomeLayout layout) {
    put_home_layout(store.layouts, std::move(layout));
    ++store.revision;
    // Set before queueing, because queue_layout_snapshot turns it to Unsaved when there is no
    // saver to take the snapshot.
    store.status = LayoutSaveStatus::Saving;
    // The new snapshot holds all homes, so a retry still due for an older failure is no longer
    // needed.
    store.retry_time.reset();
    queue_layout_snapshot(store);
}

void set_session_charges(LayoutStore& store, std::vector<ChargedPiece> charges) {
    // Unchanged charges must not move charges_revision, or are_charges_saved would wait for a save
    // that nobody has queued.
    if (charges == store.session_charges) return;
    store.session_charges = std::move(charges);
    // The next store_home_layout raises the revision to this number. At revision 7 this sets 8,
    // and the charges count as saved once a report for 8 or later succeeds.
    store.charges_revision = store.revision + 1;
}

uint32_t keep_session_charges(LayoutStore& store) {
    uint64_t dollars = 0;
    for (ChargedPiece& charge : store.session_charges) {
        dollars += charge.dollars;
        // Appended in order, so kept and session charges joined give the same list as before; no
        // new revision or save is needed.
        store.kept_charges.push_back(charge);
    }
    store.session_charges.clear();
    // Summed in 64 bits and then capped: two charges of 3,000,000,000 return 4,294,967,295 instead
    // of a wrapped sum.
    return static_cast<uint32_t>(std::min<uint64_t>(dollars, std::numeric_limits<uint32_t>::max()));
}

bool are_charges_saved(const LayoutStore& store) {
    // A later save carries the charges too, so 9 covers 8. Both start at 0, so a new store counts
    // as saved.
    return store.saved_revision >= store.charges_revision;
}

void poll_layout_store(LayoutStore& store, Instant now) {
    if (store.channels && has_reports(*store.channels)) {
        std::deque<LayoutSaveReport> reports;
        {
            std::lock_guard lock(store.channels->mutex);
            // Swapped out so that the lock is held briefly and the logging below runs without it.
            reports.swap(store.channels->reports);
            store.channels->has_reports.store(false, std::memory_order_release);
        }
        for (LayoutSaveReport& report : reports) {
            // With the store at revision 6, a report for 5 is dropped even if it failed, and the
            // status stays with the newer save.
            if (report.revision != store.revision) continue;  // a newer snapshot is on its way
            store.file_changed_elsewhere = report.changed_on_disk;
            if (report.result) {
                store.status = LayoutSaveStatus::Saved;
                store.saved_revision = report.revision;
                logf("home: layout revision {} saved", report.revision);
                continue;
            }
            // A retry leaves the status at Unsaved, so a run of failures is logged once; a new
            // edit sets Saving and lets the next failure be logged.
            if (store.status != LayoutSaveStatus::Unsaved) {
                logf("home: save failed: {}", report.result.error());
            }
            store.status = LayoutSaveStatus::Unsaved;
            store.retry_time = now + kRetryInterval;
        }
    }
    if (store.retry_time && now >= *store.retry_time) {
        // Cleared first, so one failure report leads to one retry; only another failure sets a new
        // time.
        store.retry_time.reset();
        queue_layout_snapshot(store);
    }
}

void queue_layout_snapshot(LayoutStore& store) {
    if (!store.channels || !store.pending) {
        store.status = LayoutSaveStatus::Unsaved;
        return;
    }
    // A full copy, so the saver never reads the store's own vectors while the script thread
    // changes them.
    LayoutSnapshot snapshot{store.revision, store.layouts, store.kept_charges};
    snapshot.charges.insert(snapshot.charges.end(), store.session_charges.begin(),
                            store.session_charges.end());
    {
        std::lock_guard lock(store.pending->mutex);
        // Filled before the wake-up is set, so a woken saver finds it. The slot's mutex and the
        // channels' mutex are never held together, which rules out a deadlock between them.
        store.pending->snapshot = std::move(snapshot);
    }
    bool saver_gone;
    {
        std::lock_guard lock(store.channels->mutex);
        saver_gone = store.channels->saver_gone;
        // A wake-up already waiting is as good as a new one.
        if (!saver_gone) store.channels->wake_up = true;
    }
    if (saver_gone) {
        store.status = LayoutSaveStatus::Unsaved;
        return;
    }
    store.channels->changed.notify_all();
}

// ---- The saver thread ----

namespace {

// The snapshot's charges made before its layout file, and settled after it.
Status save_with_charges(LayoutSaverContext& context, const LayoutSnapshot& snapshot) {
    LayoutChargeWriter* charges = context.charge_writer.get();
    if (charges != nullptr) {
        // When this fails the layout file is not tried and after_layout is not called.
        if (Status charged = charges->before_layout(snapshot.charges); !charged) return charged;
    }
    Status result = save_layout_snapshot(context.path, context.last_written, snapshot.layouts);
    // Called after a failed save as well, since the writer has to take its change back then.
    if (charges != nullptr) charges->after_layout(result.has_value());
    return result;
}

}  // namespace

void layout_saver_loop(LayoutSaverContext context) {
    SaverEnd end{context};
    LayoutChannels& channels = *context.channels;
    while (true) {
        {
            std::unique_lock lock(channels.mutex);
            // The condition is also tested before sleeping, so a wake-up or close that came during
            // a save is not lost.
            channels.changed.wait(lock, [&] { return channels.wake_up || channels.store_gone; });
            // A wake-up that waits is taken before the closed channel ends the loop.
            if (!channels.wake_up) return;
            channels.wake_up = false;
        }
        std::optional<LayoutSnapshot> snapshot;
        {
            std::lock_guard lock(context.pending->mutex);
            snapshot.swap(context.pending->snapshot);
        }
        // Happens when the store fills the slot again after a wake-up was taken but before the
        // slot is emptied: the saver takes the newer snapshot, and the second wake-up finds
        // nothing.
        if (!snapshot) continue;  // a later wake-up for a snapshot already taken
        Status result = save_with_charges(context, *snapshot);
        const bool changed = !result && result.error() == format_changed_on_disk(context.path);
        {
            std::lock_guard lock(channels.mutex);
            // Nobody reads reports any more. Going back to the wait, rather than returning, still
            // saves a snapshot whose wake-up is waiting.
            if (channels.store_gone) continue;
            channels.reports.push_back(
                LayoutSaveReport{snapshot->revision, std::move(result), changed});
            channels.has_reports.store(true, std::memory_order_release);
        }
        channels.changed.notify_all();
    }
}

}  // namespace marrowick
