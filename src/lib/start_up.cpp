/*
 * Brings the program up inside the game process as one straight sequence, `start_up`, which
 * `run_start_thread` shields against exceptions. The early steps guard the player's files: a
 * single loaded copy, no older setup, a shared profile lock, no state file lost beside its backup.
 * Only then does it poll for the game image, and the base address that `find_known_image` accepts
 * goes on to the native table, the image cells and the script hook. A failed guard logs its reason
 * and returns, so later steps can count on it. The lock's descriptor and the key picture's path
 * outlive the sequence in two cells.
 */
#include "lib/start_up.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/patterns.hpp"
#include "lib/settings.hpp"
#include "lib/text.hpp"
#include "lib/tick_all.hpp"
#include "natives/native_table.hpp"
#include "wyndrel/host.hpp"
#include "wyndrel/script_hook.hpp"
#include "wyndrel/single_copy.hpp"

namespace marrowick {
namespace {

// Both waiting loops pause this long between tries: about 1200 looks for the image in 600 s, and
// about 120 tries of the hook in 60 s.
constexpr Duration kLookInterval = seconds_f(0.5);
constexpr Duration kBuildWait = std::chrono::seconds(600);
constexpr Duration kInstallWait = std::chrono::seconds(60);

// Has no destructor on purpose of use: the descriptor must stay open for the lock to hold, so
// nothing closes it once it is in the cell.
struct ProfileLock {
    int fd;
};

OnceCell<ProfileLock> profile_lock;
OnceCell<std::string> key_icons;

// A stop: the step's text under the stop words; nothing later runs.
void log_stop(std::string_view text) {
    logf("Marrowick stopped: {}.", text);
}

// `lstat` does not follow links, so a link whose target is gone still counts as an entry. Any
// failure of the call, a folder that may not be searched included, reads as "not there".
bool entry_exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string with_extension(const std::string& path, const char* extension) {
    return std::filesystem::path(path).replace_extension(extension).string();
}

// Succeeds with the lock held for the rest of the process, or fails with the text that `start_up`
// logs. `LOCK_NB` makes a held exclusive lock an immediate failure instead of a wait; two games
// can hold the shared lock together.
Status take_profile_lock(const std::string& save_folder) {
    std::string path = join_path(save_folder, "marrowick-profile.lock");
    // `O_CLOEXEC` keeps the descriptor out of programs started from this process; one that
    // inherited it would hold the lock on after the game has ended.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return fail(system_error_text(errno));
    // A shared lock on the open file: the installer takes an exclusive one while it edits the
    // profile. It stays held as long as the file stays open, which is the rest of the process.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return fail("installer is editing this profile");
    }
    // A descriptor that the cell does not take is closed here, or it would leak. `flock` belongs
    // to the open file, so this close leaves a lock held through an earlier descriptor in place.
    if (!profile_lock.set(ProfileLock{fd})) ::close(fd);
    return {};
}

// A state file that is gone while its "bak" neighbour remains points to lost data, so start-up
// ends before anything can write a fresh file over the gap. With both missing the profile is
// simply new and passes. The first such file ends the check.
Status check_backups_of_missing_files() {
    for (const char* name :
         {"marrowick-owned.tsv", "marrowick-parked.tsv", "marrowick-layout.tsv"}) {
        auto path = make_save_path(name);
        if (!path) return fail(path.error());
        if (!entry_exists(*path) && entry_exists(with_extension(*path, "bak"))) {
            return failf("{} missing with backup present", *path);
        }
    }
    return {};
}

// Waits for the supported build; none when it was not mapped in time.
std::optional<uint64_t> wait_for_known_build() {
    const Instant deadline = now() + kBuildWait;
    while (true) {
        // The look comes before the deadline test, so one more look is made after the last pause.
        if (auto base = find_known_image()) return base;
        if (now() >= deadline) return std::nullopt;
        sleep_for(kLookInterval);
    }
}

void install_script_tick(uint64_t image_base) {
    const Instant deadline = now() + kInstallWait;
    std::optional<std::string> last_failure;
    while (true) {
        Status hooked = hook_script_update(image_base, tick_all);
        if (hooked) {
            log_line(log_tick_installed());
            return;
        }
        // Logs a failure only when its text differs from the one before: A, A, B, A gives three
        // lines, not four. Without this a lasting failure would fill the log twice a second.
        if (last_failure != hooked.error()) {
            logf("script tick not installed: {}", hooked.error());
            last_failure = hooked.error();
        }
        if (now() >= deadline) {
            // The 60 is written out here and has to follow `kInstallWait`.
            logf("script tick: gave up after {} s", 60);
            return;
        }
        sleep_for(kLookInterval);
    }
}

}  // namespace

// Walks the PE debug directory, whose entries are 28 bytes: the type at +12, the data's offset
// from the image base at +20. An entry that is unreadable or not CodeView (type 2) is skipped, so
// one bad entry does not hide a good one after it. The record holds "RSDS" at 0, the GUID at +4
// and the age at +20.
std::optional<CodeView> read_codeview(uint64_t image_base, uint32_t location, uint32_t count) {
    for (uint32_t index = 0; index < count; ++index) {
        const uint64_t entry = image_base + location + 28ull * index;
        auto type = read_game_u32(entry + 12);
        auto data = read_game_u32(entry + 20);
        if (!type.ok || !data.ok || type.value != 2) continue;
        const uint64_t record = image_base + data.value;
        auto signature = read_game_u32(record);
        if (!signature.ok || signature.value != 0x53445352) continue;
        CodeView view{};
        auto age = read_game_u32(record + 20);
        if (!read_game_memory(record + 4, view.guid.data(), view.guid.size()) || !age.ok) continue;
        view.age = age.value;
        return view;
    }
    return std::nullopt;
}

// Checks the mapped PE headers from the outside in, each read being tested before its value is
// used as an offset. Every refusal gives the same empty result, whether the image is not mapped
// yet or is another build, so `wait_for_known_build` just asks again.
std::optional<uint64_t> find_known_image() {
    const uint64_t base = host_image_base();
    if (base == 0) return std::nullopt;
    auto mz = read_game_u16(base);
    if (!mz.ok || mz.value != 0x5A4D) return std::nullopt;
    auto header_offset = read_game_u32(base + 0x3C);
    if (!header_offset.ok) return std::nullopt;
    const uint64_t header = base + header_offset.value;
    auto signature = read_game_u32(header);
    // The optional header begins 24 bytes after the PE signature; 0x020B marks the 64-bit layout,
    // on which the offsets 80, 184 and 188 below depend.
    auto magic = read_game_u16(header + 24);
    if (!signature.ok || signature.value != 0x00004550 || !magic.ok || magic.value != 0x020B) {
        return std::nullopt;
    }
    auto time_stamp = read_game_u32(header + 8);
    auto image_size = read_game_u32(header + 80);
    auto debug_location = read_game_u32(header + 184);
    auto debug_size = read_game_u32(header + 188);
    if (!time_stamp.ok || !image_size.ok || !debug_location.ok || !debug_size.ok) {
        return std::nullopt;
    }
    // The directory's size is in bytes: 84 gives 3 entries. The cap of 16 bounds the walk when the
    // size field holds nonsense.
    const uint32_t entries = std::min<uint32_t>(debug_size.value / 28, 16);
    auto codeview = read_codeview(base, debug_location.value, entries);
    const KnownBuild& known = kKnownBuild;
    if (time_stamp.value != known.time_stamp || image_size.value != known.image_size) {
        return std::nullopt;
    }
    // A missing CodeView record is accepted, since the time stamp and image size have matched
    // already; only a record that disagrees refuses the image.
    if (codeview &&
        (codeview->guid != known.codeview_guid || codeview->age != known.codeview_age)) {
        return std::nullopt;
    }
    // Headers can match while the code is not there yet, so the script update's own bytes are
    // compared last. The hook is installed from this same base.
    if (!is_pattern_at(base + known.script_update_offset, known.script_update_pattern)) {
        return std::nullopt;
    }
    return base;
}

Result<std::string> load_tables_folder(const std::string& data_folder) {
    const std::string path = join_path(data_folder, "marrowick-tables.txt");
    auto read = read_file_if_present(path);
    if (!read) return failf("{}: {}", path, read.error());
    if (!*read) return data_folder;
    std::string_view text = **read;
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    text = trim(text);
    if (text.empty()) return failf("{} names no folder", "marrowick-tables.txt");
    std::string folder = join_path(data_folder, text);
    std::error_code error;
    // The overload with an error code does not throw: a folder that cannot be examined gives false
    // and ends in the failure below.
    if (std::filesystem::is_directory(folder, error)) return folder;
    return failf("{} names {}, no folder", "marrowick-tables.txt", folder);
}

// Only builds and stores the path; whether the picture exists is not looked at here.
void load_key_icons(const std::string& data_folder) {
    key_icons.set(join_path(data_folder, "marrowick-keys.png"));
}

const std::string* key_icons_path() {
    return key_icons.get();
}

void log_handset_refusal() {
    log_line("handset: no phone app on Wyndrel: use the pause browser or the editor key");
}

std::string log_tick_installed() {
    return "script tick installed: runs after the game's script update";
}

// The order matters. The log opens first so that every later stop can be written, and the save
// folder is recorded before it is asked for. The profile lock comes before the backup check, so
// the installer cannot be moving those files meanwhile, and it stays held through the long wait
// for the image.
void start_up(const std::string& mod_folder) {
    // 1, 2. The data folder and the log in it.
    const std::string data_folder = find_data_folder(mod_folder);
    open_log_file(data_folder);
    // 3.
    logf("marrowick 0.2.0-rc.25 ({}) loaded into process {}", "the player's build", ::getpid());
    // 4.
    if (!is_only_loaded_copy()) {
        log_line(
            "Marrowick stopped: another marrowick.dll already runs in this game. Keep one "
            "copy: look in every mods folder your launcher loads.");
        return;
    }
    // 5, 6. The save folder: the one the launcher names, or the data folder.
    record_save_folder(make_host_save_folder().value_or(data_folder));
    logf("owners' records in {}", find_save_folder().value_or(""));
    // 7.
    if (entry_exists(join_path(mod_folder, "MarrowickStart.dll"))) {
        log_stop(
            fmt::format("an older Marrowick setup starts Marrowick in this game too. Open "
                        "the Marrowick app and choose Update, or delete {} from {}",
                        "MarrowickStart.dll", mod_folder));
        return;
    }
    // 8.
    const std::string save_folder = find_save_folder().value_or(data_folder);
    // 10.
    if (Status locked = take_profile_lock(save_folder); !locked) {
        log_stop(locked.error());
        return;
    }
    // 11.
    if (Status checked = check_backups_of_missing_files(); !checked) {
        log_stop(checked.error());
        return;
    }
    // 15, 16.
    auto image = wait_for_known_build();
    // Returning here does not release the profile lock, which stays with the process.
    if (!image) {
        logf(
            "no image of the game's build {} with a matching script update was mapped in {} s: "
            "nothing is done",
            kKnownBuild.label, 600);
        return;
    }
    const uint64_t image_base = *image;
    logf("game image ({}) at {:#x}", kKnownBuild.label, image_base);
    // 17. Without the native table the tick still runs; its native calls then fail.
    (void)load_native_table(data_folder, image_base);
    // 19.
    std::optional<std::string> tables_folder;
    // A failure here is logged and start-up goes on, whereas failed settings just below end it.
    if (auto folder = load_tables_folder(data_folder)) {
        logf("tables (listings, signs, doors, presets, parking) in {}", *folder);
        tables_folder = std::move(*folder);
    } else {
        logf("tables: none read ({})", folder.error());
    }
    // 20.
    if (Status settings = load_settings(); !settings) {
        logf("Marrowick stopped: {}. Check marrowick-settings.tsv in the save folder.",
             settings.error());
        return;
    }
    // 25.
    load_key_icons(data_folder);
    // 30.
    lamps_game_image().set(image_base);
    sign_props_game_image().set(image_base);
    // 32.
    log_handset_refusal();
    // 33.
    install_script_tick(image_base);
}

// An exception that left a thread's function would end the whole game process, so whatever is
// thrown becomes one log line. Steps already done are not undone.
void run_start_thread(const std::string& mod_folder) {
    try {
        start_up(mod_folder);
    } catch (...) {
        log_line("Marrowick stopped: start-up failed unexpectedly.");
    }
}

}  // namespace marrowick
