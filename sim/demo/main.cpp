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
// marrowick-demo-frame.png in the current folder).
//
// Then the player pauses the game and chooses Marrowick in the game's pause menu, loaded through
// the library's detour: the directory opens, its panel thread paints it over the whole overlay,
// and that frame is saved beside the first (marrowick-demo-directory.png). Escape closes it and
// leaves the pause menu. The player walks into the bought home and presses the editor key: the
// editor's worker paints its title, toolbar and selection bar, and the pointer and the left
// button, through the host's callbacks, open the shelf with "+ Add furniture", pick its first
// card and press "Place"; the frame with the editor's panels is saved (marrowick-demo-editor.png)
// and "Done" closes the editor, which charges the new piece to the furniture bill. The demo ends
// with the owned file, the ledger, the layout file and the bill, and its own time. The player's
// folders live in a temporary folder that the demo removes when it ends.
//
// The purchase prompt stands at the sign because the library's props tick put the sign's prop
// there: once the sale tick wants the sign, the props tick loads the sign's three textures into
// the game, has the game make a sign object and gives it the library's own drawable; the game
// double's world lays out the entity's drawable and the texture requests behind the game's
// code, and one of the game's scripts gives the library the context in which the object is
// made (the new piece of furniture is made in the same script's context).
//
// Sections:
//   1. The folders and the frames' files
//   2. The game and the overlay side by side
//   3. The purchase at the sign
//   4. The directory from the pause menu
//   5. The furniture editor in the bought home
//   6. main

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "game/game.hpp"
#include "game/pause_menu.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "host/backdrop.hpp"
#include "host/host_double.hpp"
#include "host/library_symbols.hpp"
#include "host/overlay.hpp"

namespace fs = std::filesystem;

namespace {

// ---- 1. The folders and the frames' files --------------------------------------------------

constexpr uint64_t kFrames = 300;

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

// The file of a later frame beside the first: its name with "-frame" at the end of the stem
// replaced by "-<step>" (or "-<step>" added to a stem without it), in the same folder and with
// the same extension: marrowick-demo-frame.png gives marrowick-demo-directory.png.
std::string frame_beside(const std::string& first, std::string_view step) {
    const fs::path path(first);
    std::string stem = path.stem().string();
    constexpr std::string_view kFrameEnd = "-frame";
    if (stem.ends_with(kFrameEnd) && stem.size() > kFrameEnd.size()) {
        stem.resize(stem.size() - kFrameEnd.size());
    }
    return (path.parent_path() / (stem + "-" + std::string(step) + path.extension().string()))
        .string();
}

// ---- 2. The game and the overlay side by side ----------------------------------------------

// 14 Larkspur Rise in data/listings.tsv with its sign in data/signs.tsv, and the player's
// checking account.
constexpr uint32_t kHome = 0x1a2b0001;
// Where the player starts, on the street 70 m from the sign, and where the walk ends, beside it.
constexpr sim::Vector3 kStreet{-1160.0f, -386.5f, 37.6f};
constexpr sim::Vector3 kBesideTheSign{-1202.8f, -333.0f, 37.6f};
constexpr float kWalkPerFrame = 0.2f;
constexpr uint64_t kPlayerInventory = 0x51A0;
constexpr int64_t kCheckingBalance = 1500000;
// The longest that the demo waits for one step of the library.
constexpr double kStepSeconds = 20.0;

struct Demo {
    sim::Game& game;
    sim::World& world;
    sim::HostDouble& host;
    sim::HostOverlay& overlay;
    std::vector<uint8_t> backdrop;

    // The game runs a frame and the overlay draws one, side by side, until the test holds or
    // the seconds pass.
    bool run_until(const std::function<bool()>& done, double seconds = kStepSeconds) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(seconds));
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            game.thread.run_frames(1);
            overlay.draw_frame(host.callbacks().on_draw);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        return true;
    }
    void run_frames(int count) {
        run_until([&] { return count-- <= 0; });
    }

    // The first line of the library's log that begins so.
    std::optional<std::string> line_starting(std::string_view start) const {
        for (const std::string& line : host.log_texts()) {
            if (line.starts_with(start)) return line;
        }
        return std::nullopt;
    }
    size_t lines_starting(std::string_view start) const {
        size_t count = 0;
        for (const std::string& line : host.log_texts())
            count += line.starts_with(start) ? 1 : 0;
        return count;
    }
    // Runs until the log holds a line that begins so, and prints it.
    bool run_until_line(std::string_view start, double seconds = kStepSeconds) {
        const bool found = run_until([&] { return line_starting(start).has_value(); }, seconds);
        if (found) std::printf("  log: %s\n", line_starting(start)->c_str());
        return found;
    }

    // Whether the overlay's frame differs from the game's frame under it at the point.
    bool is_painted_at(uint32_t x, uint32_t y) const {
        const uint8_t* under = &backdrop[(static_cast<size_t>(y) * overlay.width() + x) * 4];
        const uint32_t backdrop_pixel =
            uint32_t{under[0]} << 24 | uint32_t{under[1]} << 16 | uint32_t{under[2]} << 8 | 255;
        return overlay.pixel(x, y) != backdrop_pixel;
    }

    // Runs until the overlay's frame has stayed the same for a quarter of a second: the panels'
    // fades have ended and their workers have handed over what they paint now.
    bool run_until_settled() {
        std::vector<uint8_t> last = overlay.composited();
        auto unchanged_since = std::chrono::steady_clock::now();
        return run_until([&] {
            std::vector<uint8_t> now = overlay.composited();
            if (now != last) {
                last = std::move(now);
                unchanged_since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - unchanged_since >=
                   std::chrono::milliseconds(250);
        });
    }

    // The overlay's frame, once settled, saved as a PNG.
    bool save_frame(const std::string& path, std::string_view what) {
        if (!run_until_settled()) {
            std::fprintf(stderr, "marrowick-demo: the overlay did not settle for %s\n",
                         path.c_str());
            return false;
        }
        if (!overlay.save_png(path)) {
            std::fprintf(stderr, "marrowick-demo: %s could not be written\n", path.c_str());
            return false;
        }
        std::printf("%s; the composited frame is in %s\n", std::string(what).c_str(), path.c_str());
        return true;
    }

    // A key through the host: its state and its event, held for a few frames and let go.
    void press_key(uint8_t key) {
        host.set_key_down(key, true);
        host.callbacks().on_key(nullptr, key, 1, 0);
        run_frames(3);
        host.set_key_down(key, false);
        host.callbacks().on_key(nullptr, key, 0, 0);
        run_frames(3);
    }
    // The pointer moves to the point in screen pixels and the left button clicks there,
    // through the host's callbacks; the editor's worker reads the pointer and then the button
    // in its next round.
    void click(float x, float y) {
        host.set_pointer(std::pair{x, y});
        run_frames(3);
        host.callbacks().on_mouse(nullptr, 1, 0, 0, 0);
        run_frames(3);
        host.callbacks().on_mouse(nullptr, 0, 0, 0, 0);
        run_frames(1);
    }
    // The player walks to the point in the game's frames.
    bool walk_to(const sim::Vector3& to, float metres_per_frame) {
        world.walk_player_to(to, metres_per_frame);
        return run_until([&] { return !world.is_player_walking(); });
    }
};

// ---- 3. The purchase at the sign -----------------------------------------------------------

bool is_sign_put_up(const std::string& line) {
    return line.starts_with("props: sign 1a2b0001 at ");
}

bool is_on_screen(const std::string& line) {
    return line.starts_with("overlay: a ") && line.find(" panel is on screen at ") != line.npos;
}

bool buy_at_the_sign(Demo& demo, const sim::Guid& checking, const std::string& frame_path) {
    sim::World& world = demo.world;
    sim::HostDouble& host = demo.host;
    std::printf(
        "The player walks from the street to the sale sign of 14 Larkspur Rise with $%lld in "
        "checking; the game's HUD refuses the notice's tip.\n",
        static_cast<long long>(kCheckingBalance));
    world.walk_player_to(kBesideTheSign, kWalkPerFrame);
    // The sign's prop goes up, the prompt appears, the player presses it, and the banner comes
    // onto the overlay.
    bool pressed = false;
    bool sign_up = false;
    demo.run_until(
        [&] {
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
            return host.wait_for_log(is_on_screen, 0);
        },
        30.0);
    std::printf(
        "Checking holds $%lld now.\n",
        static_cast<long long>(world.inventories.find(kPlayerInventory, checking)->quantity));
    return host.wait_for_log(is_on_screen, 0) &&
           demo.save_frame(frame_path, "The banner is on the overlay");
}

// ---- 4. The directory from the pause menu --------------------------------------------------

// The directory's panel covers the whole overlay.
constexpr std::string_view kDirectoryOnScreen = "overlay: a 1920x1080 panel is on screen at 0,0 ";
// Marrowick's row in the pause menu, after the game's Settings.
constexpr size_t kMarrowickRow = 6;
constexpr uint8_t kEscape = 27;

bool open_the_directory(Demo& demo, const std::string& frame_path) {
    std::printf(
        "\nThe player pauses the game; the game loads its pause menu through Marrowick's detour "
        "and the player chooses the row \"Marrowick\".\n");
    demo.world.gates.pause_menu = true;
    sim::PauseMenu& menu = demo.game.menu;
    menu.load_tree(sim::write_stock_pause_menu(sim::make_stock_pause_menu(), 65536));
    if (menu.choose_row(kMarrowickRow) != 1u) {
        std::fprintf(stderr, "marrowick-demo: the pause menu's row %zu is not Marrowick's\n",
                     kMarrowickRow);
        return false;
    }
    if (!demo.run_until_line("directory: selected") ||
        !demo.run_until_line("directory: opened, ") || !demo.run_until_line(kDirectoryOnScreen)) {
        return false;
    }
    if (!demo.save_frame(frame_path, "The directory is on the overlay")) return false;

    std::printf("Escape closes the directory and leaves the pause menu.\n");
    demo.press_key(kEscape);
    return demo.run_until_line("directory: resume from pause") &&
           demo.run_until([&] { return !demo.world.gates.pause_menu; });
}

// ---- 5. The furniture editor in the bought home --------------------------------------------

// The editor's panels and controls at 1920 by 1080, the editor's reference frame at scale 1: the
// title, the toolbar and the selection bar with their rectangles on screen, the centres of
// "+ Add furniture" on the selection bar, of the shelf's first card, of "Place" on the placing
// bar and of "Done" on the toolbar.
constexpr std::string_view kTitleOnScreen = "overlay: a 520x90 panel is on screen at 56,48 ";
constexpr std::string_view kToolbarOnScreen = "overlay: a 666x90 panel is on screen at 1198,48 ";
constexpr std::string_view kSelectionOnScreen =
    "overlay: a 1362x102 panel is on screen at 279,934 ";
constexpr std::pair<float, float> kAddFurniture{279 + 1174 + 81, 934 + 25 + 26};
constexpr std::pair<float, float> kFirstCard{115 + 24 + 131, 730 + 76 + 85};
constexpr std::pair<float, float> kPlace{397 + 898 + 48, 160 + 25 + 26};
constexpr std::pair<float, float> kDone{1198 + 538 + 54, 48 + 19 + 26};
// A point of the placing bar away from its texts and buttons.
constexpr std::pair<uint32_t, uint32_t> kPlacingBar{397 + 12, 160 + 12};
constexpr uint8_t kEditorKey = 'H';

bool edit_the_home(Demo& demo, const std::string& frame_path) {
    const sim::ShippedPlace& home = sim::shipped_place(kHome);
    std::printf("\nThe player walks into 14 Larkspur Rise and presses the editor key.\n");
    if (!demo.walk_to(home.rooms.at(0), 0.5f)) return false;
    demo.press_key(kEditorKey);
    if (!demo.run_until_line("home: opened 1a2b0001, ")) return false;
    for (const std::string_view panel : {kTitleOnScreen, kToolbarOnScreen, kSelectionOnScreen}) {
        if (!demo.run_until_line(panel)) return false;
    }

    std::printf("\"+ Add furniture\" opens the shelf, and its first card is picked.\n");
    demo.click(kAddFurniture.first, kAddFurniture.second);
    if (!demo.run_until([&] {
            return demo.is_painted_at(static_cast<uint32_t>(kFirstCard.first),
                                      static_cast<uint32_t>(kFirstCard.second));
        })) {
        std::fprintf(stderr, "marrowick-demo: the shelf did not reach the overlay\n");
        return false;
    }
    demo.click(kFirstCard.first, kFirstCard.second);
    if (!demo.run_until_line("home: preview ")) return false;

    // "Place" can be pressed once the spot has been checked: until then a click lands on the
    // bar, on no control.
    std::printf("\"Place\" places the new piece.\n");
    const std::string changed = "home: 1a2b0001 changed, ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (demo.lines_starting(changed) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        demo.click(kPlace.first, kPlace.second);
        demo.run_until([&] { return demo.lines_starting(changed) != 0; }, 0.3);
    }
    std::printf("  log: %s\n", demo.line_starting(changed)->c_str());
    if (!demo.run_until_line("home: layout revision 1 saved")) return false;
    if (!demo.run_until(
            [&] { return !demo.is_painted_at(kPlacingBar.first, kPlacingBar.second); })) {
        return false;
    }
    if (!demo.save_frame(frame_path, "The editor's panels are on the overlay")) return false;

    std::printf("\"Done\" closes the editor; the new piece is charged to the furniture bill.\n");
    demo.click(kDone.first, kDone.second);
    if (!demo.run_until_line("home: closed")) return false;
    const std::string charge = "furniture: $";
    const auto charged = [&] {
        const std::optional<std::string> line = demo.line_starting(charge);
        return line && line->ends_with(" added to the bill for 1a2b0001");
    };
    if (!demo.run_until(charged)) return false;
    std::printf("  log: %s\n", demo.line_starting(charge)->c_str());
    return true;
}

}  // namespace

// ---- 6. main -------------------------------------------------------------------------------

int main(int argc, char** argv) {
    const auto started_at = std::chrono::steady_clock::now();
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
    // The shipped homes' interiors, with the room that the player walks into.
    sim::add_shipped_interiors(world, game.interiors);
    // The room's floor, 1 m under a player standing at the room's point, where the new piece
    // stands.
    const sim::Vector3 room = sim::shipped_place(kHome).rooms.at(0);
    world.probes.patches.push_back({room.x - 6, room.y - 6, room.x + 6, room.y + 6, room.z - 1});
    // One of the game's scripts, in whose context the library has objects made: the sign's and
    // the new piece's.
    game.creation.set_object_script();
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

    const bool settled = host.wait_for_start_up_end(30.0);
    const bool installed =
        host.has_logged("script tick installed: runs after the game's script update");
    sim::HostOverlay overlay(1920, 1080);
    Demo demo{game, world, host, overlay, sim::evening_backdrop(overlay.width(), overlay.height())};
    overlay.set_backdrop(demo.backdrop);
    bool banner_shown = false;
    bool directory_shown = false;
    bool edited = false;
    if (installed) {
        std::printf("The game runs %llu frames; halfway the player switches the game to French.\n",
                    static_cast<unsigned long long>(kFrames));
        game.thread.run_frames(kFrames / 2);
        game.language.set("fr");
        game.thread.run_frames(kFrames - kFrames / 2);
        banner_shown = buy_at_the_sign(demo, checking, frame_path);
        directory_shown =
            banner_shown && open_the_directory(demo, frame_beside(frame_path, "directory"));
        edited = directory_shown && edit_the_home(demo, frame_beside(frame_path, "editor"));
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
    std::printf("\nmarrowick-layout.tsv:\n%s",
                read_file(save_folder / "marrowick-layout.tsv").c_str());
    std::printf("\nmarrowick-furniture-bill.tsv:\n%s",
                read_file(save_folder / "marrowick-furniture-bill.tsv").c_str());
    const bool purchased = host.has_logged("notices: Purchased 1a2b0001: HUD declined tip");
    std::printf(
        "\nthe purchase notice: %s\n",
        purchased ? "posted, and shown as a banner since the HUD declined its tip" : "not posted");
    std::printf("the directory: %s\n",
                directory_shown ? "opened from the pause menu" : "not shown");
    std::printf("the editor: %s\n",
                edited ? "a piece added from the shelf and charged" : "not finished");
    std::printf(
        "the demo took %.1f s\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_at).count());
    return settled && installed && banner_shown && purchased && directory_shown && edited ? 0 : 1;
}
