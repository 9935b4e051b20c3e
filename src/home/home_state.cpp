/*
 * Keeps the homes' shared state in one slot behind a mutex, empty until start-up has found the
 * game's mission flag. `init_home` loads the designs and publishes the neighbour operations before
 * it looks for that flag, so both are done even when no state is built. Later callers pass a
 * callback that runs on the state under the lock, and they get false when the slot is empty. The
 * mutex is not recursive, so a callback must not call a function that takes the slot's lock again.
 */
#include "home/home_state.hpp"

#include <atomic>
#include <mutex>

#include "home/bill/furniture_bill.hpp"
#include "home/browser/design_catalogue.hpp"
#include "home/place/registry_rebuild.hpp"
#include "home/session/furniture_charges.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "wyndrel/script_hook.hpp"

namespace marrowick {
namespace {

struct HomeStateSlot {
    std::mutex mutex;
    std::optional<HomeState> state;
};

HomeStateSlot& home_state_slot() {
    // Allocated once and never deleted, so no static destructor ends the mutex or the state at
    // process exit while a late caller still uses them.
    static auto* slot = new HomeStateSlot();
    return *slot;
}

bool no_directory() {
    return false;
}

Status no_doors_to_restore(PropertyKey) {
    return {};
}

// Filled by start-up before the tick is installed, read by the tick.
constinit std::atomic<bool (*)()> directory_ready{no_directory};
constinit std::atomic<Status (*)(PropertyKey)> doors_restore{no_doors_to_restore};

}  // namespace

HomeNeighbours home_neighbours() {
    return {directory_ready.load(std::memory_order_acquire),
            doors_restore.load(std::memory_order_acquire)};
}

void init_home(uint64_t image_base, const std::string& mod_folder, HomeNeighbours neighbours) {
    load_designs(mod_folder);
    // A null neighbour leaves the default function in place, so the pointers that
    // `home_neighbours` loads are never null and may be called without a test.
    if (neighbours.is_directory_ready != nullptr) {
        directory_ready.store(neighbours.is_directory_ready, std::memory_order_release);
    }
    if (neighbours.restore_home_doors != nullptr) {
        doors_restore.store(neighbours.restore_home_doors, std::memory_order_release);
    }
    auto flag = find_mission_flag(image_base);
    if (!flag) {
        log_line("home: no verified free-roam flag");
        return;
    }
    HomeState fresh;
    fresh.hint_picture = join_path(mod_folder, "marrowick.png");
    fresh.next_slow_step = now();
    fresh.game_image = image_base;
    fresh.mission_flag_site = *flag;
    // Opened on the local record before the lock is taken: a look finds either no state or one
    // whose opening is over.
    open_home_state(fresh);
    HomeStateSlot& slot = home_state_slot();
    std::lock_guard lock(slot.mutex);
    slot.state.reset();
    slot.state.emplace(std::move(fresh));
}

bool with_home_state(const std::function<void(HomeState&)>& look) {
    HomeStateSlot& slot = home_state_slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.state) return false;
    look(*slot.state);
    return true;
}

bool try_with_home_state(const std::function<void(HomeState&)>& look) {
    HomeStateSlot& slot = home_state_slot();
    // The order of the two tests below matters, since `slot.state` may be read only once the lock
    // is owned.
    std::unique_lock lock(slot.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !slot.state) return false;
    look(*slot.state);
    return true;
}

void set_interrupted_door(EntityHandle door) {
    (void)with_home_state([&](HomeState& state) {
        state.interrupted_door = door;
        state.next_slow_step = now();
    });
}

bool with_current_home(PropertyKey key, uint32_t interior, const ListingOwnership& identity,
                       const std::function<void(const HomeVisit&, const HomeState&)>& collect) {
    // The slot's lock taken here, not through `with_home_state`, whose wrapping of a look that
    // holds this many references would allocate at every survey of the lamps.
    HomeStateSlot& slot = home_state_slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.state) return false;
    const HomeState& state = *slot.state;
    if (!state.visit || state.visit->key != key || state.visit->interior != interior ||
        !(state.visit->identity == identity) || state.world.pending_creation || state.session ||
        !state.store || !is_layout_store_current(*state.store)) {
        return false;
    }
    collect(*state.visit, state);
    return true;
}

bool is_layout_store_current(const LayoutStore& store) {
    // A store still in `Saving` counts as not current, just as an unsaved one does.
    if (store.status != LayoutSaveStatus::Saved) return false;
    const std::optional<std::string_view> folder = find_save_folder_view();
    return folder && is_same_folder(*folder, std::string_view(store.save_folder));
}

void open_home_state(HomeState& state) {
    state.store.reset();
    state.noticed_keys.clear();
    state.saved_notice.name.reset();
    state.last_save_status = LayoutSaveStatus::Saved;
    state.told_file_changed = false;

    const std::optional<std::string> folder = find_save_folder();
    // Without a save folder a default `LayoutError` takes the place of the store, so that case
    // runs through the same failure branch as a failed opening.
    std::expected<LayoutStore, LayoutError> opened =
        folder ? start_layout_store(*folder, make_furniture_charge_writer(*folder))
               : std::expected<LayoutStore, LayoutError>(std::unexpected(LayoutError{}));
    if (opened) {
        logf("home: {} saved layouts in {}, home editor ready", opened->layouts.size(), *folder);
        state.last_layout_error.reset();
        state.store.emplace(std::move(*opened));
        settle_left_furniture_charge(*state.store);
    } else {
        // An empty optional differs from any error, so a first failure is logged, the same one
        // again is not, and after a success it would be logged anew.
        if (!(state.last_layout_error == opened.error())) {
            logf("home: editing disabled: {}", layout_error_log_text(opened.error()));
        }
        state.last_layout_error = opened.error();
    }
    open_furniture_bill(state.store ? std::optional<std::string>(state.store->save_folder)
                                    : std::nullopt);
    rebuild_home_registry(state.store ? &*state.store : nullptr);
}

void show_home_message(HomeState& state, std::string_view text) {
    // A repeated text is kept out of the log but still reaches the status line, as the session may
    // have been opened since.
    if (text != state.last_message) {
        logf("home: {}", text);
        state.last_message = std::string(text);
    }
    if (state.session) state.session->status = std::string(text);
}

}  // namespace marrowick
