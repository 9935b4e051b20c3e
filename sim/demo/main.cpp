// The demo: the simulated game with Marrowick loaded into it the way Wyndrel loads it. The
// game maps its image, the host loads the library and calls its entry, start-up finds the
// supported build and hooks the script update, and then the game runs frames while the host's
// overlay draws its own. The mod folder holds the shipped tables of data/. At the end the player
// buys a villa: the notice is offered to the game's HUD, which is busy and refuses it, so the
// library paints it as a banner that the overlay composites over the game's frame; that frame is
// saved as a PNG (the second argument, or marrowick-demo-frame.png in the current folder). The
// player's folders live in a temporary folder that the demo removes when it ends.
//
// Nothing built yet posts a notice of its own (the purchase comes later), so the demo posts it
// through the library's `post_notice_text`, found in the library's symbol table, from inside a
// tick: the game's language native, which the tick's first step asks, does it.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/game.hpp"
#include "game/world/world.hpp"
#include "host/host_double.hpp"
#include "host/library_symbols.hpp"
#include "host/overlay.hpp"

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

// The library's own `marrowick::post_notice_text(NoticeKind, uint32_t, std::string_view,
// std::string_view)`; the kind is one byte (0: a purchase).
using PostNoticeText = void (*)(uint8_t kind, uint32_t key, std::string_view text,
                                std::string_view detail);
constexpr const char* kPostNoticeText =
    "_ZN9marrowick16post_notice_textENS_10NoticeKindEjSt17basic_string_viewIcSt11char_"
    "traitsIcEES4_";

// An evening over the city's hills: the game's frame under the overlay.
std::vector<uint8_t> evening_backdrop(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const uint32_t horizon = height * 62 / 100;
    for (uint32_t y = 0; y < height; ++y) {
        float top[3], bottom[3], t;
        if (y < horizon) {
            t = static_cast<float>(y) / static_cast<float>(horizon);
            const float sky[3] = {0x1B, 0x26, 0x45}, glow[3] = {0xE3, 0x8D, 0x5E};
            std::copy(sky, sky + 3, top);
            std::copy(glow, glow + 3, bottom);
        } else {
            t = static_cast<float>(y - horizon) / static_cast<float>(height - horizon);
            const float near[3] = {0x3A, 0x33, 0x3F}, far[3] = {0x16, 0x18, 0x1F};
            std::copy(near, near + 3, top);
            std::copy(far, far + 3, bottom);
        }
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(top[c] + (bottom[c] - top[c]) * t);
            p[3] = 255;
        }
    }
    return rgba;
}

bool is_on_screen(const std::string& line) {
    return line.starts_with("overlay: a ") && line.find(" panel is on screen at ") != line.npos;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string library = argc > 1 ? argv[1] : MARROWICK_LIBRARY_PATH;
    const std::string frame_path = argc > 2 ? argv[2] : "marrowick-demo-frame.png";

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
    // The game's HUD is busy with help text of its own: it refuses Marrowick's tips.
    world.hud.refuse_tips = true;
    PostNoticeText post_notice = nullptr;
    bool buy_now = false;
    game.natives.set_handler(sim::native::kGameLanguage.hash, [&](sim::NativeContext& call) {
        call.results[0] = game.language.id();
        if (buy_now && post_notice != nullptr) {
            post_notice(0, 0x2A5C11F3, "Hollyfen Hills Villa",
                        "Payé $1,250,000 depuis le compte courant.");
            buy_now = false;
        }
    });
    game.natives.write_table(mod_folder.string());

    // Like a real host's table, the host double stays for the whole process: the library's
    // workers (a notice banner's, say) may still read it while the demo ends.
    static sim::HostDouble* const host_for_the_process = new sim::HostDouble();
    sim::HostDouble& host = *host_for_the_process;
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
    sim::HostOverlay overlay(1920, 1080);
    overlay.set_backdrop(evening_backdrop(overlay.width(), overlay.height()));
    bool banner_shown = false;
    if (installed) {
        std::printf("The game runs %llu frames; halfway the player switches the game to French.\n",
                    static_cast<unsigned long long>(kFrames));
        game.thread.run_frames(kFrames / 2);
        game.language.set("fr");
        game.thread.run_frames(kFrames - kFrames / 2);

        std::printf("The player buys the villa; the game's HUD refuses the notice's tip.\n");
        if (auto address = sim::find_library_symbol(library, reinterpret_cast<const void*>(entry),
                                                    kPostNoticeText)) {
            post_notice = reinterpret_cast<PostNoticeText>(*address);
            buy_now = true;
        } else {
            std::fprintf(stderr, "marrowick-demo: the library's symbol table has no %s\n",
                         kPostNoticeText);
        }
        // The game and the overlay run side by side until the banner is on the overlay.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (post_notice != nullptr && std::chrono::steady_clock::now() < deadline) {
            game.thread.run_frames(1);
            overlay.draw_frame(host.callbacks().on_draw);
            if (host.wait_for_log(is_on_screen, 0)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        banner_shown = host.wait_for_log(is_on_screen, 0);
        if (banner_shown && overlay.save_png(frame_path)) {
            std::printf("The banner is on the overlay; the composited frame is in %s\n",
                        frame_path.c_str());
        }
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
    return settled && installed && banner_shown ? 0 : 1;
}
