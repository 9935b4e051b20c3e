/*
 * Builds one map of font files by walking the chosen folders, and keeps it for the process. The
 * replacement list and the finished map share one FolderChoice: a replacement counts only until
 * the map exists, and one mutex orders the two. Listed folders are walked in turn and the first
 * file under a name wins, so earlier folders take precedence.
 */
#include "canvas/soft/font_files.hpp"

#include <sys/stat.h>
#include <cstdlib>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "lib/once_cell.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr int kDeepestFolder = 5;

struct FolderChoice {
    std::mutex mutex;
    std::optional<std::vector<std::string>> replacement;
    OnceCell<FontFileMap> map;
};

FolderChoice& folder_choice() {
    static auto* choice = new FolderChoice();
    return *choice;
}

// An empty value counts as unset: an empty HOME would otherwise add "/.fonts", a folder at the
// root.
const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::vector<std::string> default_font_folders() {
    std::vector<std::string> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = variable("HOME")) {
        folders.push_back(std::string(home) + "/.local/share/fonts");
        folders.push_back(std::string(home) + "/.fonts");
    }
    if (const char* data = variable("XDG_DATA_HOME"))
        folders.push_back(std::string(data) + "/fonts");
    if (const char* windows = variable("SystemRoot")) {
        folders.push_back(std::string(windows) + "/Fonts");
    }
    return folders;
}

std::vector<std::string> font_folders() {
    FolderChoice& choice = folder_choice();
    std::lock_guard lock(choice.mutex);
    if (choice.replacement) return *choice.replacement;
    return default_font_folders();
}

bool replace_font_folders(std::vector<std::string> folders) {
    FolderChoice& choice = folder_choice();
    std::lock_guard lock(choice.mutex);
    // Checked under the lock that find_system_fonts holds while it builds, so a replacement either
    // comes in time for the walk or is refused.
    if (choice.map.get() != nullptr) return false;
    choice.replacement = std::move(folders);
    return true;
}

namespace {

// The folders walked so far, by device and inode, with the shallowest depth each was walked
// at. A folder reached again no shallower than before can add nothing (its names are all
// recorded, and the first file under a name wins), so symbolic links that loop or fan out
// cost one look each.
using WalkedFolders = std::map<std::pair<dev_t, ino_t>, int>;

void walk_folder(const std::string& folder, int depth, FontFileMap& map, WalkedFolders& walked,
                 const struct stat& info) {
    auto [it, first] = walked.try_emplace({info.st_dev, info.st_ino}, depth);
    // A folder first met at depth 5 had its subfolders skipped; met again at depth 2 it is walked
    // anew, so that they are reached.
    if (!first) {
        if (it->second <= depth) return;
        it->second = depth;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return;
        const fs::path& path = entries->path();
        struct stat entry {};
        if (::stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode)) {  // follows links
            if (depth < kDeepestFolder) walk_folder(path.string(), depth + 1, map, walked, entry);
            // A folder too deep to enter is skipped here as well, not recorded as a file.
            continue;
        }
        const std::string name = path.filename().string();
        if (!is_valid_utf8(name)) continue;
        // DejaVuSans.ttf and dejavusans.TTF share the key dejavusans.ttf; the first one met stays.
        map.try_emplace(ascii_lower(name), path.string());
    }
}

void walk_listed_folder(const std::string& folder, int depth, FontFileMap& map,
                        WalkedFolders& walked) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    walk_folder(folder, depth, map, walked, info);
}

}  // namespace

void walk_font_folder(const std::string& folder, int depth, FontFileMap& map) {
    // A fresh record for each call, so a second call walks the folder again; build_font_file_map
    // shares one over its listed folders instead.
    WalkedFolders walked;
    walk_listed_folder(folder, depth, map, walked);
}

FontFileMap build_font_file_map(const std::vector<std::string>& folders) {
    FontFileMap map;
    WalkedFolders walked;
    for (const std::string& folder : folders)
        walk_listed_folder(folder, 0, map, walked);
    return map;
}

const FontFileMap& find_system_fonts() {
    FolderChoice& choice = folder_choice();
    if (const FontFileMap* map = choice.map.get()) return *map;
    // Holding the choice's lock while the map is made keeps a late replacement out.
    std::lock_guard lock(choice.mutex);
    return choice.map.get_or_init([&] {
        // font_folders() would lock choice.mutex again, which this thread already holds and
        // std::mutex does not allow, so the choice is read directly.
        return build_font_file_map(choice.replacement ? *choice.replacement
                                                      : default_font_folders());
    });
}

}  // namespace marrowick
