// The demo: the simulated game with Marrowick loaded into it the way Wyndrel loads it. The
// game maps its image, the host loads the library and calls its entry, start-up finds the
// supported build and hooks the script update, and then the game runs frames. The mod folder
// holds the shipped tables of data/; the player's folders live in a temporary folder that the
// demo removes when it ends.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/game.hpp"
#include "game/world/world.hpp"
#include "host/host_double.hpp"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFrames = 300;

bool is_start_up_end(const std::string& line) {
    return line.starts_with("Marrowick stopped") || line.starts_with("no image of the game") ||
           line.starts_with("script tick installed") || line.starts_with("script tick: gave up");
}

// Removes the folder with everything in it when the demo ends, on every way out.
class TemporaryFolder {
public:
    explicit TemporaryFolder(fs::path path) : path_(std::move(path)) {}
    ~TemporaryFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string library = argc > 1 ? argv[1] : MARROWICK_LIBRARY_PATH;

    std::string root_pattern = (fs::temp_directory_path() / "marrowick-demo-XXXXXX").string();
    if (mkdtemp(root_pattern.data()) == nullptr) {
        std::perror("marrowick-demo: no temporary folder");
        return 1;
    }
    const TemporaryFolder root(root_pattern);
    const fs::path mod_folder = root.path() / "mods" / "Marrowick";
    const fs::path save_folder = root.path() / "profile";
    fs::create_directories(mod_folder);

    // The mod folder holds the tables of the simulated world.
    std::error_code copied;
    fs::copy(MARROWICK_DATA_PATH, mod_folder, fs::copy_options::recursive, copied);
    if (copied) {
        std::fprintf(stderr, "marrowick-demo: the tables of data/: %s\n", copied.message().c_str());
        return 1;
    }

    std::printf("The simulated game maps its image; Wyndrel loads %s\n", library.c_str());
    sim::Game game;
    // The world behind the game's natives; its story has reached the fire-damaged home.
    sim::World world;
    world.install(game.natives);
    world.world_parts.make_home_damaged(0);
    world.world_parts.story_done.insert(sim::key_lento::kStoryOtherwise);
    game.natives.write_table(mod_folder.string());

    sim::HostDouble host;
    host.set_mod_folder(mod_folder.string());
    host.set_save_folder(save_folder.string());
    host.set_near_region(game.image.near_region(), game.image.near_region_size());
    host.set_image_base(game.base());

    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "marrowick-demo: %s\n", dlerror());
        return 1;
    }
    using Entry = uint8_t (*)(sim::HostTable * host, sim::HostCallbacks * callbacks);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "wyndrel_mod_entry"));
    if (entry == nullptr) {
        std::fprintf(stderr, "marrowick-demo: the library has no wyndrel_mod_entry\n");
        return 1;
    }
    const uint8_t started = entry(&host.table(), &host.callbacks());
    std::printf("wyndrel_mod_entry answered %u\n", started);
    if (!started) return 1;

    const bool settled = host.wait_for_log(is_start_up_end, 30.0);
    const bool installed =
        host.has_logged("script tick installed: runs after the game's script update");
    if (installed) {
        std::printf("The game runs %llu frames; halfway the player switches the game to French.\n",
                    static_cast<unsigned long long>(kFrames));
        game.thread.run_frames(kFrames / 2);
        game.language.set("fr");
        game.thread.run_frames(kFrames - kFrames / 2);
    }

    std::printf("\nWyndrel's log received:\n");
    for (const auto& record : host.log()) {
        std::printf("  [level %u] %s\n", record.level, record.text.c_str());
    }
    std::printf(
        "\nframes run: %llu, script updates: %llu, ticks in a game script's context: %llu\n",
        static_cast<unsigned long long>(game.thread.frames()),
        static_cast<unsigned long long>(game.scripts.updates()),
        static_cast<unsigned long long>(game.scripts.leaves()));
    std::printf("native calls the game received: %zu\n", game.natives.calls().size());
    std::printf("\nmarrowick.log in the data folder:\n%s",
                read_file(mod_folder / "marrowick.log").c_str());
    std::printf("\nthe owner's records in the save folder:");
    for (const auto& entry : fs::directory_iterator(save_folder)) {
        std::printf(" %s", entry.path().filename().c_str());
    }
    std::printf("\n");
    return settled && installed ? 0 : 1;
}
