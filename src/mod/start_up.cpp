// Start-up, step by step.
//
// Sections:
//   1. The state of one run and the shape of a step
//   2. The profile lock, the backups and the waits
//   3. The steps, each a function, in their order
//   4. The table loaders, in their order
//   5. The list of steps
//   6. The texts
//   7. start_up and the start thread
#include "mod/start_up.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "adoption/coats/coat_catalogue.hpp"
#include "buy/ledger_checks.hpp"
#include "catalogue/catalogue.hpp"
#include "directory/directory_controller.hpp"
#include "doors/doors_table.hpp"
#include "doors/owner/owner_doors.hpp"
#include "fixtures/fixtures_tick.hpp"
#include "gym/gym_natives.hpp"
#include "home/home_state.hpp"
#include "layouts/layout_store.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/host.hpp"
#include "lib/known_build.hpp"
#include "lib/known_image.hpp"
#include "lib/log.hpp"
#include "lib/state_files.hpp"
#include "lib/tables_folder.hpp"
#include "lib/text.hpp"
#include "lib/version.hpp"
#include "lib/watched_files.hpp"
#include "lots/lots_table.hpp"
#include "marking/marks_table.hpp"
#include "mod/tick_all.hpp"
#include "natives/native_table.hpp"
#include "notices/notice_banner.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parked_file.hpp"
#include "parking/parking_table.hpp"
#include "partner/visit/partner_tick.hpp"
#include "pause_menu/pause_menu_entry.hpp"
#include "placing/furniture_table.hpp"
#include "placing/pieces_table.hpp"
#include "presets/presets_table.hpp"
#include "props/furnishings.hpp"
#include "resume/return_home.hpp"
#include "return_session/return_session.hpp"
#include "sale/signs_table.hpp"
#include "settings/settings.hpp"
#include "styling/set_labels.hpp"
#include "wyndrel/script_hook.hpp"
#include "wyndrel/single_copy.hpp"
#include "yard/moves/yard_moves.hpp"
#include "yard/outside/outside_state.hpp"

namespace marrowick {
namespace {

// ---- 1. The state of one run and the shape of a step --------------------------------------

// What the steps hand on to the steps after them.
struct StartRun {
    std::string mod_folder;
    std::string data_folder;
    std::string save_folder;
    uint64_t image_base = 0;
    // None when marrowick-tables.txt cannot be used: the table loaders are passed over then.
    std::optional<std::string> tables_folder;
};

// Whether the steps after this one run.
enum class Next : uint8_t { GoOn, Stop };

using StepFunction = Next (*)(StartRun& run);

struct StartStep {
    // Null for the step of a feature that is not built yet: the step is passed over.
    StepFunction run;
    // For such a step: what it will call.
    std::string_view to_call;
};

constexpr StartStep step(StepFunction run) {
    return {run, {}};
}

// What a table loader is given.
struct TableLoad {
    const std::string& tables_folder;
    uint64_t image_base;
    // By row of the loader table: which loaders before this one loaded their table.
    std::span<const bool> loaded;
};

using TableLoaderFunction = Result<std::string> (*)(const TableLoad& load);

struct TableLoader {
    // Null for the table of a feature that is not built yet: the row is passed over.
    TableLoaderFunction load;
    // The loader that the row calls, and what it is given besides the tables folder.
    std::string_view to_call;
    // Logged with the loader's summary, or with its failure text.
    fmt::format_string<const std::string&> on_success;
    fmt::format_string<const std::string&> on_failure;
};

// ---- 2. The profile lock, the backups and the waits --------------------------------------

constexpr Duration kLookInterval = seconds_f(0.5);
constexpr Duration kInstallWait = std::chrono::seconds(60);

struct ProfileLock {
    int fd;
};

OnceCell<ProfileLock> profile_lock;

// A stop: the step's text under the stop words; nothing later runs.
Next stop(std::string_view text) {
    logf("Marrowick stopped: {}.", text);
    return Next::Stop;
}

bool entry_exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

Status take_profile_lock(const std::string& save_folder) {
    std::string path = join_path(save_folder, "marrowick-profile.lock");
    // Opened as every file is: a FIFO in its place fails at once instead of waiting for ever.
    auto opened = open_regular_file(path, O_RDWR | O_CREAT, 0666);
    if (!opened) return fail(opened.error());
    const int fd = *opened;
    // A shared lock on the open file: the installer takes an exclusive one while it edits the
    // profile. It stays held as long as the file stays open, which is the rest of the process.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return fail("installer is editing this profile");
    }
    if (!profile_lock.set(ProfileLock{fd})) ::close(fd);
    return {};
}

Status check_backups_of_missing_files() {
    for (const char* name :
         {"marrowick-owned.tsv", "marrowick-parked.tsv", "marrowick-layout.tsv"}) {
        auto path = make_save_path(name);
        if (!path) return fail(path.error());
        if (!entry_exists(*path) && entry_exists(backup_path_for(*path))) {
            return failf("{} missing with backup present", *path);
        }
    }
    return {};
}

// ---- 3. The steps, each a function, in their order ---------------------------------------

Next find_the_data_folder(StartRun& run) {
    run.data_folder = find_data_folder(run.mod_folder);
    return Next::GoOn;
}

Next open_the_log(StartRun& run) {
    open_log_file(run.data_folder);
    return Next::GoOn;
}

Next log_the_version(StartRun&) {
    logf("marrowick {} ({}) loaded into process {}", kVersionText, "the player's build",
         ::getpid());
    return Next::GoOn;
}

Next refuse_a_second_copy(StartRun&) {
    if (is_only_loaded_copy()) return Next::GoOn;
    // This text carries the stop words itself.
    log_line(
        "Marrowick stopped: another copy of Marrowick already runs in this game. Keep one "
        "copy: look in every mods folder your launcher loads.");
    return Next::Stop;
}

// The one the launcher names, or the data folder.
Next record_the_save_folder(StartRun& run) {
    record_save_folder(make_host_save_folder().value_or(run.data_folder));
    return Next::GoOn;
}

Next log_the_save_folder(StartRun&) {
    logf("owners' records in {}", find_save_folder().value_or(""));
    return Next::GoOn;
}

Next refuse_an_older_setup(StartRun& run) {
    if (!entry_exists(join_path(run.mod_folder, "MarrowickStart.dll"))) return Next::GoOn;
    return stop(
        fmt::format("an older Marrowick setup starts Marrowick in this game too. Open "
                    "the Marrowick app and choose Update, or delete {} from {}",
                    "MarrowickStart.dll", run.mod_folder));
}

Next take_the_save_folder(StartRun& run) {
    run.save_folder = find_save_folder().value_or(run.data_folder);
    return Next::GoOn;
}

Next open_the_purchase_ledger(StartRun& run) {
    if (Status opened = open_purchase_ledger(run.save_folder); !opened) {
        return stop(opened.error());
    }
    return Next::GoOn;
}

Next lock_the_profile(StartRun& run) {
    if (Status locked = take_profile_lock(run.save_folder); !locked) return stop(locked.error());
    return Next::GoOn;
}

Next refuse_missing_files_with_backups(StartRun&) {
    if (Status checked = check_backups_of_missing_files(); !checked) {
        return stop(checked.error());
    }
    return Next::GoOn;
}

// When the image is not mapped in time, start-up ends with one line and no stop line.
Next wait_for_the_game(StartRun& run) {
    auto image = wait_for_known_image();
    if (!image) {
        logf(
            "no image of the game's build {} with a matching script update was mapped in {} s: "
            "nothing is done",
            kKnownBuild.label,
            std::chrono::duration_cast<std::chrono::seconds>(kKnownImageWait).count());
        return Next::Stop;
    }
    run.image_base = *image;
    return Next::GoOn;
}

Next log_the_game_image(StartRun& run) {
    logf("game image ({}) at {:#x}", kKnownBuild.label, run.image_base);
    return Next::GoOn;
}

Next load_the_native_table(StartRun& run) {
    // The loader logs its own failure; without the table the tick still runs and every native
    // call then fails.
    (void)load_native_table(run.data_folder, run.image_base);
    return Next::GoOn;
}

// Silent without a launcher's session; the step logs its own refusal.
Next start_the_return_session(StartRun& run) {
    init_return_session(run.data_folder, run.image_base);
    // The launcher left its ticket before the game started: read here, never in a tick.
    read_boot_ticket_at_start();
    return Next::GoOn;
}

Next settle_the_tables_folder(StartRun& run) {
    if (auto folder = load_tables_folder(run.data_folder)) {
        logf("tables (listings, signs, doors, presets, parking) in {}", *folder);
        run.tables_folder = std::move(*folder);
    } else {
        logf("tables: none read ({})", folder.error());
    }
    return Next::GoOn;
}

Next load_the_settings(StartRun&) {
    if (Status settings = load_settings(); !settings) {
        logf("Marrowick stopped: {}. Check marrowick-settings.tsv in the save folder.",
             settings.error());
        return Next::Stop;
    }
    return Next::GoOn;
}

// The keys themselves are not needed here: the read proves that the file reads, and is the one
// that the watcher goes on to look after. Without the watcher the askers look themselves.
Next read_the_owned_file(StartRun&) {
    if (auto keys = visible_owned_keys(); !keys) return stop(keys.error());
    if (Status watching = start_owned_keys_watcher(); !watching) {
        logf("owned: no watcher of the owned file ({}); the ticks look at it themselves",
             watching.error());
    }
    return Next::GoOn;
}

// The state files that the ticks read again and again are looked at once here, so that the
// first ticks find them read, and then by the watcher. Without the watcher they stay as read here.
Next watch_the_state_files(StartRun&) {
    look_at_watched_files();
    if (Status watching = start_files_watcher(); !watching) {
        logf("files: no watcher of the state files ({}); edits from outside are not seen",
             watching.error());
    }
    return Next::GoOn;
}

Next check_the_parked_file(StartRun&) {
    if (Status checked = check_parked_file(); !checked) return stop(checked.error());
    return Next::GoOn;
}

Next load_the_layouts(StartRun&) {
    auto path = make_save_path("marrowick-layout.tsv");
    if (!path) return stop(path.error());
    if (Status loaded = load_layouts(*path); !loaded) return stop(loaded.error());
    return Next::GoOn;
}

Next load_the_catalogue(StartRun& run) {
    auto summary = load_catalogue(run.data_folder, run.tables_folder);
    if (!summary) {
        logf("Marrowick stopped: catalogue: {}. Check listings and optional packs.",
             summary.error());
        return Next::Stop;
    }
    logf("catalogue: {}", *summary);
    return Next::GoOn;
}

Next load_the_tables(StartRun& run);  // below the loader table

// The coat catalogue logs its own lines.
Next load_the_coats(StartRun& run) {
    load_coats(run.tables_folder.value_or(run.data_folder));
    return Next::GoOn;
}

// A home written as owned whose purchase was cut short before its "added" line gets that line
// now, under the profile lock.
Next record_the_ledger_path(StartRun& run) {
    set_ledger_path(run.save_folder);
    close_entries_of_owned_homes();
    close_entries_of_held_items_at_first_poll();
    return Next::GoOn;
}

// The gym's detours of the game's map-pin handlers; without them the gym equipment is not
// offered, and start-up goes on.
Next resolve_the_gym_natives(StartRun& run) {
    if (Status resolved = resolve_gym_natives(run.image_base); !resolved) {
        logf("gym: placed equipment unavailable ({})", resolved.error());
    }
    return Next::GoOn;
}

// The design catalogue is read from the mod folder, where designs.tsv and its pictures lie; the
// step logs its own lines and never stops start-up.
Next init_the_home_state(StartRun& run) {
    init_home(run.image_base, run.mod_folder,
              HomeNeighbours{is_directory_ready, restore_home_doors});
    return Next::GoOn;
}

// The partner's state and the mission flag it asks about; without the flag the partner never
// visits, and start-up goes on.
Next init_the_partner(StartRun& run) {
    init_partner(run.image_base);
    return Next::GoOn;
}

// The fixtures' context and the story controller's hook; without them no fixture is offered,
// and start-up goes on.
Next init_the_fixtures(StartRun& run) {
    auto summary = catch_no_memory("the fixtures", [&] { return init_fixtures(run.image_base); });
    if (summary) {
        logf("fixtures: {}", *summary);
    } else {
        logf("fixtures: no interactions ({})", summary.error());
    }
    return Next::GoOn;
}

Next record_the_key_icons(StartRun& run) {
    load_key_icons(run.data_folder);
    return Next::GoOn;
}

// The lamps and the sign props read the image base from their own cells.
Next share_the_game_image(StartRun& run) {
    lamps_game_image().set(run.image_base);
    sign_props_game_image().set(run.image_base);
    gym_game_image().set(run.image_base);
    pets_game_image().set(run.image_base);
    return Next::GoOn;
}

// The entry logs its own lines and never stops start-up. The directory's controller starts from
// the entry's record; without it (no mission flag's site) the directory stays off.
Next install_the_directory_entry(StartRun& run) {
    install_directory_entry(run.image_base, run.data_folder,
                            run.tables_folder.value_or(run.data_folder));
    const DirectoryStartRecord* record = directory_start_record();
    if (record == nullptr) return Next::GoOn;
    DirectoryControllerStart start;
    start.picture_path = record->picture_path;
    start.properties_folder = record->properties_folder;
    start.homes = record->homes;
    start.mission_flag = record->gate_argument;
    start.first_check = record->first_check;
    start.hint_pending = record->hint_pending;
    start.pause_key = pause_key();
    start.pause_menu_hooked = is_pause_menu_hooked();
    start_directory_controller(std::move(start));
    return Next::GoOn;
}

Next refuse_the_handset(StartRun&) {
    log_handset_refusal();
    return Next::GoOn;
}

// Retried every 0.5 s for up to 60 s; a failure text is logged when it differs from the last.
Next install_the_script_tick(StartRun& run) {
    const Instant deadline = now() + kInstallWait;
    std::optional<std::string> last_failure;
    while (true) {
        Status hooked = hook_script_update(run.image_base, tick_all);
        if (hooked) {
            log_line(log_tick_installed());
            return Next::GoOn;
        }
        if (last_failure != hooked.error()) {
            logf("script tick not installed: {}", hooked.error());
            last_failure = hooked.error();
        }
        if (now() >= deadline) {
            logf("script tick: gave up after {} s",
                 std::chrono::duration_cast<std::chrono::seconds>(kInstallWait).count());
            return Next::Stop;
        }
        sleep_for(kLookInterval);
    }
}

// ---- 4. The table loaders, in their order ------------------------------------------------

Result<std::string> load_door_table(const TableLoad& load) {
    return load_doors(load.tables_folder, load.image_base);
}

Result<std::string> load_signs(const TableLoad& load) {
    return load_signs_table(load.tables_folder);
}

// The furnishings need no more than the folder.
Result<std::string> load_furnishings_table(const TableLoad& load) {
    return load_furnishings(load.tables_folder);
}

Result<std::string> load_lots(const TableLoad& load) {
    return load_lots_table(load.tables_folder);
}

Result<std::string> load_presets(const TableLoad& load) {
    return load_presets_table(load.tables_folder, load.image_base);
}

Result<std::string> load_parking_spaces(const TableLoad& load) {
    return load_parking_table(load.tables_folder, load.image_base);
}

Result<std::string> load_marks(const TableLoad& load) {
    return load_marks_table(load.tables_folder);
}

Result<std::string> load_furniture(const TableLoad& load) {
    return load_furniture_table(load.tables_folder, load.image_base);
}

// The rows of the loader table whose success the outside edits and the yard depend on.
constexpr size_t kDoorsRow = 1;
constexpr size_t kParkingRow = 5;

bool doors_and_parking_loaded(const TableLoad& load) {
    return load.loaded[kDoorsRow] && load.loaded[kParkingRow];
}

// Both tables loaded, and doors.tsv and parking.tsv regular files in the tables folder.
Result<std::string> load_outside(const TableLoad& load) {
    bool both = doors_and_parking_loaded(load);
    for (const char* name : {"doors.tsv", "parking.tsv"}) {
        const std::string path = (std::filesystem::path(load.tables_folder) / name).string();
        std::error_code error;
        both = both && std::filesystem::is_regular_file(path, error);
    }
    return load_outside_edits(load.image_base, both);
}

Result<std::string> load_yard_survey(const TableLoad& load) {
    return load_yard(load.tables_folder, doors_and_parking_loaded(load), load.image_base);
}

Result<std::string> load_pieces(const TableLoad& load) {
    return load_pieces_table(load.tables_folder);
}

Result<std::string> load_labels_of_sets(const TableLoad& load) {
    return load_set_labels(load.tables_folder, load.image_base);
}

// Each is given the tables folder; a failure only leaves its feature without its table.
constexpr TableLoader kTableLoaders[] = {
    {load_signs, "load_signs_table", "signs: {}", "signs: using original placements ({})"},
    {load_door_table, "load_doors, with the image base", "doors kept open for owners: {}",
     "doors kept open for owners: none ({})"},
    {load_furnishings_table, "load_furnishings", "rooms' built pieces: {}",
     "rooms' built pieces: none offered ({})"},
    {load_lots, "load_lots_table", "homes' rooms and lots: {}", "homes' rooms and lots: none ({})"},
    {load_presets, "load_presets_table, with the image base", "interior presets: {}",
     "interior presets: none ({})"},
    {load_parking_spaces, "load_parking_table, with the image base", "parking at kept places: {}",
     "parking at kept places: none ({})"},
    {load_marks, "load_marks_table", "marking: {}", "marking: no spot is marked ({})"},
    {load_furniture, "load_furniture_table, with the image base", "placing: {}",
     "placing: no furniture to offer ({})"},
    {load_pieces, "load_pieces_table", "pieces: {}", "pieces: none changed ({})"},
    {load_outside,
     "load_outside_edits, with the image base and whether the doors and the parking spaces both "
     "loaded and doors.tsv and parking.tsv are both regular files in the tables folder; not "
     "with the folder",
     "outside: {}", "outside: disabled ({})"},
    {load_yard_survey,
     "load_yard, with the image base and whether the doors and the parking spaces both loaded",
     "yard: {}", "yard: disabled ({})"},
    {load_labels_of_sets, "load_set_labels, with the image base", "styling: {}",
     "styling: no set labels ({})"},
};

static_assert(kTableLoaders[kDoorsRow].to_call.starts_with("load_doors"));
static_assert(kTableLoaders[kParkingRow].to_call.starts_with("load_parking_table"));

// Only with a tables folder; each row's line is logged with its summary or failure text.
Next load_the_tables(StartRun& run) {
    if (!run.tables_folder) return Next::GoOn;
    std::array<bool, std::size(kTableLoaders)> loaded{};
    for (size_t row = 0; row < loaded.size(); ++row) {
        const TableLoader& loader = kTableLoaders[row];
        if (loader.load == nullptr) continue;
        auto summary = catch_no_memory("its table", [&] {
            return loader.load({*run.tables_folder, run.image_base, loaded});
        });
        if (summary) {
            log_line(fmt::format(loader.on_success, std::as_const(*summary)));
            loaded[row] = true;
        } else {
            log_line(fmt::format(loader.on_failure, std::as_const(summary.error())));
        }
    }
    return Next::GoOn;
}

// ---- 5. The list of steps ----------------------------------------------------------------

// "Stop" in a step means: its line is logged and nothing later runs.
constexpr StartStep kStartSteps[] = {
    step(find_the_data_folder),
    step(open_the_log),
    step(log_the_version),
    step(refuse_a_second_copy),
    step(record_the_save_folder),
    step(log_the_save_folder),
    step(refuse_an_older_setup),
    step(take_the_save_folder),
    step(open_the_purchase_ledger),
    step(lock_the_profile),
    step(refuse_missing_files_with_backups),
    step(read_the_owned_file),
    step(check_the_parked_file),
    step(watch_the_state_files),
    step(load_the_layouts),
    step(wait_for_the_game),
    step(log_the_game_image),
    step(load_the_native_table),
    step(start_the_return_session),
    step(settle_the_tables_folder),
    step(load_the_settings),
    step(load_the_catalogue),
    step(load_the_tables),
    step(load_the_coats),
    step(record_the_ledger_path),
    step(record_the_key_icons),
    step(resolve_the_gym_natives),
    step(init_the_home_state),
    step(init_the_partner),
    step(init_the_fixtures),
    step(share_the_game_image),
    step(install_the_directory_entry),
    step(refuse_the_handset),
    step(install_the_script_tick),
};

}  // namespace

// ---- 6. The texts ---------------------------------------------------------------------------

void log_handset_refusal() {
    log_line("handset: no phone app on Wyndrel: use the pause browser or the editor key");
}

std::string log_tick_installed() {
    return "script tick installed: runs after the game's script update";
}

// ---- 7. start_up and the start thread ---------------------------------------------------

void start_up(const std::string& mod_folder) {
    StartRun run;
    run.mod_folder = mod_folder;
    for (const StartStep& each : kStartSteps) {
        if (each.run != nullptr && each.run(run) == Next::Stop) return;
    }
}

void run_start_thread(const std::string& mod_folder) {
    try {
        start_up(mod_folder);
    } catch (...) {
        log_line("Marrowick stopped: start-up failed unexpectedly.");
    }
}

}  // namespace marrowick
