// The demo: the simulated game with Marrowick loaded into it the way Wyndrel loads it. The
// game maps its image, the host loads the library and calls its entry, start-up finds the
// supported build and hooks the script update, and then the game runs frames while the host's
// overlay draws its own. The mod folder holds the shipped tables of data/. Then the player walks
// up to the for-sale sign of 14 Larkspur Rise: within 48 m of it the library puts up the sign's
// purchase prompt, the player presses it, and the library buys the home from checking: it writes
// the ledger line, asks the game to spend the price, watches the money fall, writes the home into
// the owned file, posts the purchase notice and retires the prompt. The game's HUD is busy and
// refuses the notice's tip, so the library paints it as a banner that the overlay composites over
// the game's frame; that frame is saved as a PNG (the second argument, or
// marrowick-demo-frame.png in the current folder). The demo ends with the owned file and the
// ledger. The player's folders live in a temporary folder that the demo removes when it ends.
//
// The purchase prompt stands at the sign because the library's props tick put the sign's prop
// there: once the sale tick wants the sign, the props tick loads the sign's three textures into
// the game, has the game make a sign object and gives it the library's own drawable; the game
// double's world lays out the entity's drawable and the texture requests behind the game's
// code, and one of the game's scripts gives the library the context in which the object is
// made.

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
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

// 14 Larkspur Rise in data/listings.tsv with its sign in data/signs.tsv, and the player's
// checking account.
// Where the player starts, on the street 70 m from the sign, and where the walk ends, beside it.
constexpr sim::Vector3 kStreet{-1160.0f, -386.5f, 37.6f};
constexpr sim::Vector3 kBesideTheSign{-1202.8f, -333.0f, 37.6f};
constexpr float kWalkPerFrame = 0.2f;
constexpr uint64_t kPlayerInventory = 0x51A0;
constexpr int64_t kCheckingBalance = 1500000;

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

bool is_sign_put_up(const std::string& line) {
    return line.starts_with("props: sign 1a2b0001 at ");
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
    world.install_sign_drawables(game.image, game.props);
    // One of the game's scripts, in whose context the library has the sign's object made.
    game.creation.set_scripts({game.creation.make_thread_block(
        game.creation.make_program({sim::TypeRange{{sim::creation::kObjectTaskType}}}))});
    world.world_parts.make_home_damaged(0);
    world.world_parts.story_done.insert(sim::key_lento::kStoryOtherwise);
    // The game's HUD is busy with help text of its own: it refuses Marrowick's tips.
    world.hud.refuse_tips = true;
    // The player's money: a checking account that the game takes a payment from a few frames
    // after it was asked.
    world.inventories.inventory_of = {{sim::kFirstProtagonist, kPlayerInventory}};
    const sim::Guid checking = world.inventories.open_accounts(kPlayerInventory, kCheckingBalance);
    world.inventories.spend_timing = {3, false};
    world.follow_frames(game.scripts);
    world.entities.player().position = kStreet;
    game.natives.write_table(mod_folder.string());

    // Like a real host's table, the host double stays for the whole process: the library's
    // workers (a notice banner's, say) may still read it while the demo ends.
    static sim::HostDouble* const host_for_the_process = new sim::HostDouble();
    sim::HostDouble& host = *host_for_the_process;
    host.set_mod_folder(mod_folder.string());
    host.set_save_folder(save_folder.string());
    host.set_near_region(game.image.near_region(), game.image.near_region_size());
    host.set_image_base(game.base());
    host.set_thread_block_source(&sim::GameCreation::calling_thread_block);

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

        std::printf(
            "The player walks from the street to the sale sign of 14 Larkspur Rise with $%lld in "
            "checking; the game's HUD refuses the notice's tip.\n",
            static_cast<long long>(kCheckingBalance));
        world.walk_player_to(kBesideTheSign, kWalkPerFrame);
        // The game and the overlay run side by side: the sign's prop goes up, the prompt
        // appears, the player presses it, and the banner comes onto the overlay.
        bool pressed = false;
        bool sign_up = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            game.thread.run_frames(1);
            overlay.draw_frame(host.callbacks().on_draw);
            if (!sign_up && host.wait_for_log(is_sign_put_up, 0)) {
                sign_up = true;
                std::printf(
                    "The sign of 14 Larkspur Rise stands with Marrowick's drawable: %zu texture "
                    "requests, %zu buffers made by the game.\n",
                    world.drawables.requests.size(), world.drawables.buffers.size());
            }
            const std::vector<sim::Prompt> prompts = world.prompts.live();
            if (!pressed && !prompts.empty()) {
                const sim::Vector3 at = world.entities.player().position;
                const sim::Vector3 sign = prompts.front().at;
                const float away = std::sqrt((at.x - sign.x) * (at.x - sign.x) +
                                             (at.y - sign.y) * (at.y - sign.y) +
                                             (at.z - sign.z) * (at.z - sign.z));
                std::printf(
                    "%.1f m from the sign, its prompt reads \"%s\"; the player presses it.\n", away,
                    world.hud.prompts.empty() ? "" : world.hud.prompts.back().text.c_str());
                pressed = world.prompts.press(prompts.front().handle);
            }
            if (host.wait_for_log(is_on_screen, 0)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        std::printf(
            "Checking holds $%lld now.\n",
            static_cast<long long>(world.inventories.find(kPlayerInventory, checking)->quantity));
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
    std::printf("\n\nmarrowick-owned.tsv:\n%s",
                read_file(save_folder / "marrowick-owned.tsv").c_str());
    std::printf("\nmarrowick-ledger.tsv:\n%s",
                read_file(save_folder / "marrowick-ledger.tsv").c_str());
    const bool purchased = host.has_logged("notices: Purchased 1a2b0001: HUD declined tip");
    std::printf(
        "\nthe purchase notice: %s\n",
        purchased ? "posted, and shown as a banner since the HUD declined its tip" : "not posted");
    return settled && installed && banner_shown && purchased ? 0 : 1;
}
