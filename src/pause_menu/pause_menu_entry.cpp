// Sections:
//   1. The state: the detours' ways back, the flags and the one-time cells
//   2. The detours
//   3. Installing them, and the start-up step
#include "pause_menu/pause_menu_entry.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <utility>

#include "lib/activity_board.hpp"
#include "lib/code_patches.hpp"
#include "lib/folders.hpp"
#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "lib/patterns.hpp"
#include "listings/directory_selection.hpp"
#include "pause_menu/pause_menu_row.hpp"
#include "settings/settings.hpp"
#include "wyndrel/script_hook.hpp"

namespace marrowick {
namespace {

// ---- 1. The state: the detours' ways back, the flags and the one-time cells ----------------

// The sizes of tree data that the tree detour looks at.
constexpr uint32_t kLeastTreeBytes = 4096;
constexpr uint32_t kMostTreeBytes = 4194304;
// What a pause-menu tree holds: its magic, and its script-event operations.
constexpr std::string_view kTreeMagic = "RBF0";
constexpr std::string_view kScriptEventOp = "ScriptEventOp";

constexpr uint32_t kPauseMenuChannel = ui_text_hash("PAUSE_MENU");
constexpr uint32_t kOwnEventHash = ui_text_hash(kOwnEventParameter);
static_assert(kPauseMenuChannel == 0x01C46AD2);

// The ways back into the game's functions, written by `detour_entry` before it patches the
// entry and read only by the detours after that.
uint64_t hold_way_back = 0;
uint64_t event_way_back = 0;
uint64_t load_way_back = 0;

std::atomic<bool> pause_menu_hooked{false};
std::atomic<bool> refusal_logged{false};
OnceCell<uint16_t> pause_key_cell;
OnceCell<DirectoryStartRecord> start_record_cell;
OnceCell<PauseMenuTreeCache> tree_cache_cell;

using LoadFunction = uint64_t(__attribute__((ms_abi)) *)(uint64_t, uint64_t, uint64_t, uint64_t,
                                                         uint64_t, uint64_t);
using EventFunction = uint64_t(__attribute__((ms_abi)) *)(uint64_t, uint64_t, uint64_t, uint64_t);
using HoldFunction = uint64_t(__attribute__((ms_abi)) *)(uint64_t, uint64_t);

struct PauseMenuDetour {
    const CodeSite& site;
    uint32_t displaced;
    uint64_t routine;
    uint64_t* way_back;
};

// ---- 2. The detours ----------------------------------------------------------------------

bool contains(const std::vector<uint8_t>& data, std::string_view bytes) {
    return std::search(data.begin(), data.end(), bytes.begin(), bytes.end(), [](uint8_t a, char b) {
               return a == static_cast<uint8_t>(b);
           }) != data.end();
}

bool begins_with(const std::vector<uint8_t>& data, std::string_view bytes) {
    return data.size() >= bytes.size() && std::memcmp(data.data(), bytes.data(), bytes.size()) == 0;
}

// The first change of a pause menu: our row added, logged, and the pair kept (unless another
// load kept one first).
void try_to_change(const std::vector<uint8_t>& data) {
    if (!begins_with(data, kTreeMagic) || !contains(data, kScriptEventOp)) return;
    auto changed = inject_pause_menu_row(data);
    if (!changed) {
        if (!refusal_logged.exchange(true)) {
            logf("directory: no native row, the pause menu stays stock: {}", changed.error());
        }
        return;
    }
    if (!*changed) return;
    logf("directory: native row after {} ({} bytes)", (*changed)->after, (*changed)->data.size());
    tree_cache_cell.set(PauseMenuTreeCache{data, std::move((*changed)->data)});
}

// The changed data to hand the game in place of this data, or null.
const PauseMenuTreeCache* replacement_for(uint64_t data, uint32_t size) {
    if (!pause_menu_hooked.load() || data == 0 || size < kLeastTreeBytes || size > kMostTreeBytes) {
        return nullptr;
    }
    const PauseMenuTreeCache* trees = tree_cache_cell.get();
    // Once a change is kept only data of the stock size is read, to be compared.
    if (trees != nullptr && trees->stock.size() != size) return nullptr;
    std::vector<uint8_t> bytes(size);
    if (!read_game_memory(data, bytes.data(), size)) return nullptr;
    if (trees == nullptr) {
        try_to_change(bytes);
        trees = tree_cache_cell.get();
    }
    if (trees != nullptr && trees->stock == bytes) return trees;
    return nullptr;
}

}  // namespace

extern "C" __attribute__((ms_abi)) uint64_t on_pause_menu_load(uint64_t first, uint64_t second,
                                                               uint64_t data, uint64_t size,
                                                               uint64_t fifth, uint64_t sixth) {
    const auto game = reinterpret_cast<LoadFunction>(load_way_back);
    const PauseMenuTreeCache* trees = nullptr;
    try {
        trees = replacement_for(data, static_cast<uint32_t>(size));
    } catch (...) {
        // Our failure (no memory for the copy or the change) leaves the game its own data.
    }
    if (trees == nullptr) return game(first, second, data, size, fifth, sixth);
    return game(first, second, reinterpret_cast<uint64_t>(trees->changed.data()),
                trees->changed.size(), fifth, sixth);
}

extern "C" __attribute__((ms_abi)) uint64_t on_pause_menu_event(uint64_t first, uint64_t channel,
                                                                uint64_t payload, uint64_t fourth) {
    if (static_cast<uint32_t>(channel) == kPauseMenuChannel && payload != 0 &&
        read_game_u32(payload) == kScriptEventWord &&
        read_game_u32(payload + kScriptEventParameter) == kOwnEventHash) {
        try {
            select_directory();
        } catch (...) {
            // Only the log line can fail; the choice itself is made by then.
        }
        return 1;
    }
    return reinterpret_cast<EventFunction>(event_way_back)(first, channel, payload, fourth);
}

extern "C" __attribute__((ms_abi)) uint64_t hold_pause_menu_action(uint64_t first,
                                                                   uint64_t second) {
    if (is_directory_selected_recently()) return 1;
    return reinterpret_cast<HoldFunction>(hold_way_back)(first, second);
}

// ---- 3. Installing them, and the start-up step -------------------------------------------

Status hook_pause_menu(uint64_t image_base, bool with_tree) {
    const PauseMenuDetour detours[] = {
        {kPauseMenuAction, kPauseMenuActionDisplaced,
         reinterpret_cast<uint64_t>(&hold_pause_menu_action), &hold_way_back},
        {kScriptEventDispatch, kScriptEventDispatchDisplaced,
         reinterpret_cast<uint64_t>(&on_pause_menu_event), &event_way_back},
        {kUiTreeLoad, kUiTreeLoadDisplaced, reinterpret_cast<uint64_t>(&on_pause_menu_load),
         &load_way_back},
    };
    const size_t count = with_tree ? 3 : 2;
    for (size_t i = 0; i < count; ++i) {
        const CodeSite& site = detours[i].site;
        if (!is_pattern_at(image_base + site.offset, site.pattern)) {
            return failf("unknown UI entry {:#x}", site.offset);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const PauseMenuDetour& detour = detours[i];
        Status placed = detour_entry(image_base + detour.site.offset, detour.displaced,
                                     detour.routine, detour.way_back);
        if (!placed) return placed;
    }
    pause_menu_hooked.store(true);
    return {};
}

bool is_pause_menu_hooked() {
    return pause_menu_hooked.load();
}

std::optional<uint16_t> pause_key() {
    const uint16_t* key = pause_key_cell.get();
    if (key == nullptr) return std::nullopt;
    return *key;
}

const DirectoryStartRecord* directory_start_record() {
    return start_record_cell.get();
}

const PauseMenuTreeCache* pause_menu_tree_cache() {
    return tree_cache_cell.get();
}

void install_directory_entry(uint64_t image_base, const std::string& data_folder,
                             const std::string& tables_folder) {
    // Without the mission flag the directory could not tell when the player is free to browse:
    // it stays off, and says so.
    auto flag = find_mission_flag(image_base);
    if (!flag) {
        logf("directory: disabled ({})", flag.error());
        return;
    }
    const char editor_key = static_cast<char>(read_settings()->editor_key);
    Status hooked_menu = hook_pause_menu(image_base, true);
    if (hooked_menu) {
        log_line("directory: native menu installed");
    } else {
        logf("directory: no native entry ({}). Pause in free roam and press {}.",
             hooked_menu.error(), editor_key);
    }
    const std::string properties_folder = join_path(tables_folder, "properties");
    DirectoryStartRecord record;
    record.homes = read_homes_file(join_path(properties_folder, "homes.tsv"));
    if (auto key = read_pause_key_file(join_path(tables_folder, "pause-key.txt"))) {
        pause_key_cell.set(*key);
    }
    record.picture_path = join_path(data_folder, "marrowick.png");
    record.properties_folder = properties_folder;
    record.gate_argument = *flag;
    record.first_check = now();
    record.hint_pending = !hooked_menu;
    start_record_cell.set(std::move(record));
}

}  // namespace marrowick
