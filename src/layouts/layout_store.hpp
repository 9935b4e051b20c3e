// The layout store: marrowick-layout.tsv of the current save folder while the game runs. It
// holds the file under an exclusive lock file, keeps the homes' layouts in memory, and saves
// every change on its own thread, "Marrowick layouts", so that the script thread never waits
// for the disk. A save never overwrites a file that something else changed, copies the text
// on disk to marrowick-layout.bak first, and replaces the file atomically. Each save carries the
// furniture charges of the pieces that its layout holds, and a charge writer that the store is
// given brings the bill's file to them before the layout file is replaced.
// Threads: the store's operations the script thread; `load_layouts` the start thread;
// `layout_saver_loop` and the charge writer's functions the saver thread "Marrowick layouts";
// the texts and the file's reads any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/layout_file.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"

namespace marrowick {

enum class LayoutSaveStatus : uint8_t { Saved = 0, Saving = 1, Unsaved = 2 };

struct LayoutError {
    enum class Kind : uint8_t { NoSaveFolder, Locked, Io, Damaged, Newer, Missing };
    Kind kind = Kind::NoSaveFolder;
    // The lock file (Locked), the layout file (Damaged, Newer, Missing) or the path that
    // failed (Io).
    std::string path;
    std::string message;  // Io only

    // Same kind and paths, and for Io the same message.
    bool operator==(const LayoutError&) const = default;
};

// What the log and the start-up check show.
std::string layout_error_log_text(const LayoutError& error);
// What the player sees, in the current language.
std::string_view layout_error_text(const LayoutError& error);
LayoutError layout_io_error(std::string path, std::string system_error);
// "{path}: {system error}".
std::string format_path_error(std::string_view path, std::string_view system_error);

// A Newer error when the first line is the layout header with a version above 2, else Damaged.
LayoutError classify_layout_error(std::string path, std::string_view text);

// The file's text, none when there is no such file, or the system's error text.
Result<std::optional<std::string>> read_layout_file(const std::string& path);

// Start-up's check of the layout file: a missing file or one that parses passes.
Status load_layouts(const std::string& path);

// "{path} changed on disk": the refusal of a save whose file is not the text last written.
std::string format_changed_on_disk(std::string_view path);

// Writes the layouts when the file still holds `last_written` (or, when nothing was written
// yet, does not exist), after copying that text to the .bak file. On success `last_written`
// becomes the new text.
Status save_layout_snapshot(const std::string& path, std::optional<std::string>& last_written,
                            const std::vector<HomeLayout>& layouts);

// A piece whose price the furniture bill holds with the layout: the serial that tells this
// charge from every other of the store, the home, the piece's instance id and its price.
struct ChargedPiece {
    uint64_t serial = 0;
    uint32_t key = 0;
    uint64_t instance_id = 0;
    uint32_t dollars = 0;
    bool operator==(const ChargedPiece&) const = default;
};

// What keeps the furniture bill's file in step with the layout file: before the saver replaces
// the layout file by a snapshot, the writer brings the bill to the snapshot's charges; after, it
// is told whether the layout file was replaced, and takes its change back when not. A kill in
// between is settled when the folder is opened next.
class LayoutChargeWriter {
public:
    virtual ~LayoutChargeWriter() = default;
    // Its failure fails the save, and the layout file is left as it was.
    virtual Status before_layout(std::span<const ChargedPiece> charges) = 0;
    virtual void after_layout(bool replaced) = 0;
};

struct LayoutSnapshot {
    uint64_t revision = 0;
    std::vector<HomeLayout> layouts;
    // The charges that stand with these layouts.
    std::vector<ChargedPiece> charges;
};

struct LayoutSaveReport {
    uint64_t revision = 0;
    Status result;
    // The file on disk is not the text this program last wrote there: never overwritten.
    bool changed_on_disk = false;
};

// The newest snapshot not yet taken by the saver; an older one is replaced.
struct LayoutPendingSlot {
    std::mutex mutex;
    std::optional<LayoutSnapshot> snapshot;
};

// The two channels between a store and its saver thread: wake-ups (capacity 1: a wake-up
// waits at most once) towards the saver, reports (unbounded) back. Either side closes its ends
// when it goes.
struct LayoutChannels {
    std::mutex mutex;
    std::condition_variable changed;
    bool wake_up = false;
    bool store_gone = false;
    bool saver_gone = false;
    std::deque<LayoutSaveReport> reports;
    // Whether reports wait: written under the mutex with every change of `reports`, so that the
    // store's poll finds none without the lock exactly as under it.
    std::atomic<bool> has_reports{false};
};

class LayoutStore {
public:
    LayoutStore() = default;
    LayoutStore(LayoutStore&&) noexcept = default;
    LayoutStore& operator=(LayoutStore&& other) noexcept;
    // Closes the wake-up channel: the saver saves what it was woken for and ends, releasing the
    // lock file.
    ~LayoutStore();

    std::shared_ptr<LayoutChannels> channels;
    std::string save_folder;
    std::vector<HomeLayout> layouts;
    std::optional<Instant> retry_time;
    std::shared_ptr<LayoutPendingSlot> pending;
    uint64_t revision = 0;
    LayoutSaveStatus status = LayoutSaveStatus::Saved;
    // The last failed save found the file changed outside the game.
    bool file_changed_elsewhere = false;
    // The furniture charges that every save carries: those of the editing sessions that closed,
    // which stand, and those of the open session, which follow its layout.
    std::vector<ChargedPiece> kept_charges;
    std::vector<ChargedPiece> session_charges;
    uint64_t last_charge_serial = 0;
    // The first revision whose save carries the charges as they are, and the newest revision
    // saved.
    uint64_t charges_revision = 0;
    uint64_t saved_revision = 0;

private:
    void close();
};

// Opens the store for the save folder and starts its saver thread, which hands each save's
// charges to the charge writer when there is one.
std::expected<LayoutStore, LayoutError> start_layout_store(
    const std::string& save_folder, std::shared_ptr<LayoutChargeWriter> charge_writer = nullptr);

// Records one home's changed layout (an empty one forgets the home) and queues a save.
void store_home_layout(LayoutStore& store, HomeLayout layout);

// Replaces the open session's charges; they go with the layout that the caller stores next.
void set_session_charges(LayoutStore& store, std::vector<ChargedPiece> charges);

// At the close of the session: its charges stand from now on, whatever becomes of its pieces.
// Their dollars, held at 4,294,967,295.
uint32_t keep_session_charges(LayoutStore& store);

// Whether the bill's file holds every charge of the store: the save that carries them is done.
bool are_charges_saved(const LayoutStore& store);

// Takes the saver's reports, and queues the save again once a failed one's retry time came.
void poll_layout_store(LayoutStore& store, Instant now);

// Hands the saver a snapshot of the current revision; never waits.
void queue_layout_snapshot(LayoutStore& store);

// What the saver thread owns.
struct LayoutSaverContext {
    std::shared_ptr<LayoutChannels> channels;
    std::string path;
    std::optional<std::string> last_written;
    std::shared_ptr<LayoutPendingSlot> pending;
    int lock_fd = -1;  // closed when the saver ends, which releases the lock
    std::shared_ptr<LayoutChargeWriter> charge_writer;
};

// The body of "Marrowick layouts".
void layout_saver_loop(LayoutSaverContext context);

}  // namespace marrowick
