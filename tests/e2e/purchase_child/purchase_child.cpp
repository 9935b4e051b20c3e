// A game process for the crash tests of the purchase and of the sale: the game double and the
// host double with the real libmarrowick.so loaded into them, over the folders the test gives.
// It buys a home from checking as the sale sign does, and kills itself with SIGKILL at the step
// it is told:
// right after the ledger's header (at the first start), a ledger line or the owned file's
// temporary file is flushed, when the writer lets go of the ledger's lock after the first line
// (the line on the disk, the purchase not told yet), after the owned file
// is moved into place, when the spend request has reached the game, when the game has taken the
// money, or after the save request. Started again without a step, it plays the player who finds
// the purchase cut short: it buys the home again and answers the payment review from what the
// money shows.
//
//     marrowick-purchase-child <mod folder> <save folder> <money file> buy <step>
//     marrowick-purchase-child <mod folder> <save folder> <money file> finish <money before>
//     marrowick-purchase-child <mod folder> <save folder> <money file> sell <step>
//     marrowick-purchase-child <mod folder> <save folder> <money file> place <step>
//     marrowick-purchase-child <mod folder> <save folder> <money file> start
//
// Selling, the owner stands on the lot of 14 Larkspur Rise, opens the editor with its key and
// confirms the sale on its settings page (the program plays the editor's worker); it is killed
// at a step of the owned file's or the layout file's rewrite: each file's backup or the file
// itself flushed, or moved into place, or when the writer lets go of the owned file's lock (the
// sold file in place, the sale not told yet). Placing, the owner walks into the home's room,
// opens the editor, picks the shelf's first design and places it; it is killed at a step of the
// save that holds the piece: the furniture charge's note, the bill or the layout file's backup or
// the file itself flushed, or moved into place. "start" only starts the game again and prints
// "started" when start-up did not stop.
//
// At the safe, the owner stands in the home's room at its safe, opens the panel, holds Up until a
// deposit is chosen, reviews and confirms it; it is killed at a step of that move: the panel
// open, the amount chosen, the review shown, the move handed to the game, the cash moved by the
// game, or the move confirmed. Its money file holds the wallet and the Keys stash as the game
// keeps them ("<wallet> <stash>"), written whenever the game moves cash. "safe-start" starts
// the game again over the money file, stands at the safe for two seconds without a press and
// prints "moves: <count>" of the moves handed to the game.
//
//     marrowick-purchase-child <mod folder> <save folder> <money file> safe <step>
//     marrowick-purchase-child <mod folder> <save folder> <money file> safe-start
//
// Parking, the owner of the Lock-Up garage (its receipt item in his inventory) gets out of his
// car in the garage's bay and walks 3.5 m away; the parking tick saves the car into
// marrowick-parked.tsv. It is killed at a step of that write: the backup or the file itself
// flushed, or moved into place. "park-start" starts the game again with the player 10 m from the
// empty bay, waits until the parking tick had its car made again (or 25 s) and prints
// "vehicles in the bay: <count>" of the cars of the saved model standing there.
//
//     marrowick-purchase-child <mod folder> <save folder> <money file> park <step>
//     marrowick-purchase-child <mod folder> <save folder> <money file> park-start
//
// The player who finishes remembers the balance before the first purchase, and answers the
// review by it.
//
// The money file holds the checking balance as the game keeps it: written whenever the game
// takes money, read at the start. Output: "result: <line or error>" for each purchase, then
// "end"; exit 0, or 2 when start-up failed, 3 when a purchase did not end in time.
//
// The library's flushes, renames and closes reach this program's `fsync`, `rename` and `close`
// first (they are exported, and the executable comes first in the lookup of the library's
// imports), which tell the file steps apart by the file's name and then do the system's work.
// A flush or a rename on the game's script thread is told on the output ("... on the script
// thread"): the library makes them on its writer thread.
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "buy/purchase.hpp"
#include "game/code_sites.hpp"
#include "game/game.hpp"
#include "game/game_creation.hpp"
#include "game/game_language.hpp"
#include "game/world/home_fixtures.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "host/host_double.hpp"
#include "host/library_symbols.hpp"
#include "support/editor_worker_double.hpp"
#include "support/library.hpp"

namespace {

constexpr uint64_t kPayer = 0x1100;
constexpr uint32_t kHome = 0x1a2b0001;    // 14 Larkspur Rise of data/listings.tsv
constexpr uint32_t kLockUp = 0x1a2b0003;  // the garage of data/safehouses.tsv
// The Lock-Up's bay (data/parking.tsv), and the model of the car parked there.
constexpr sim::Vector3 kLockUpBay{-88.0f, 612.0f, 205.3f};
constexpr uint64_t kParkedModel = 0x77a0000012345678;

std::atomic<bool> armed{false};
std::string kill_step;
std::atomic<int> ledger_flushes{0};
// A file's rewrite flushes the temporary file of its backup first, then its own.
std::atomic<int> owned_flushes{0};
std::atomic<int> layout_flushes{0};
// The game's script thread, where the ticks run: no flush or rename of the library belongs
// there.
std::atomic<bool> script_thread_known{false};
pthread_t script_thread;
// Set on the thread that flushed the first ledger line, for the step "ledger line 1
// unreported": the release of the ledger's lock, the append's last call, kills the process.
thread_local bool kill_at_ledger_unlock = false;
// Set on the thread that moved the sold owned file into place, for the step "owned file
// unreported": the release of the owned file's lock, the change's last call, kills the process.
thread_local bool kill_at_owned_unlock = false;
std::atomic<int> parked_flushes{0};

void kill_at(const std::string& step) {
    if (!armed.load() || step != kill_step) return;
    std::fflush(stdout);
    ::raise(SIGKILL);
}

std::string path_of(int fd) {
    char link[PATH_MAX] = {};
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(proc.c_str(), link, sizeof link - 1);
    return length > 0 ? std::string(link, static_cast<size_t>(length)) : std::string();
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A flush or a rename of the library's files on the script thread is told on the output (the
// game's own money file is written there).
void tell_if_on_script_thread(const char* what, const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.compare(slash + 1, 10, "marrowick-") != 0) return;
    if (script_thread_known.load() && pthread_equal(pthread_self(), script_thread)) {
        std::printf("%s of %s on the script thread\n", what, path.c_str());
    }
}

}  // namespace

// The steps of the library's files, seen where the system is asked for them.
extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    const int answer = real(fd);
    if (armed.load()) {
        const std::string path = path_of(fd);
        tell_if_on_script_thread("a flush", path);
        if (ends_with(path, "/marrowick-ledger.tsv")) {
            const int line = ++ledger_flushes;
            if (line == 1 && kill_step == "ledger line 1 unreported") kill_at_ledger_unlock = true;
            kill_at("ledger line " + std::to_string(line));
        } else if (path.find("/marrowick-ledger.") != std::string::npos &&
                   ends_with(path, ".tmp")) {
            kill_at("ledger header written");
        } else if (path.find("/marrowick-owned.") != std::string::npos && ends_with(path, ".tmp")) {
            kill_at("owned file written");
            kill_at(++owned_flushes == 1 ? "owned backup flushed" : "owned file flushed");
        } else if (path.find("/marrowick-layout.") != std::string::npos &&
                   ends_with(path, ".tmp")) {
            kill_at(++layout_flushes == 1 ? "layout backup flushed" : "layout file flushed");
        } else if (path.find("/marrowick-furniture-charge.") != std::string::npos &&
                   ends_with(path, ".tmp")) {
            kill_at("charge note flushed");
        } else if (path.find("/marrowick-parked.") != std::string::npos &&
                   ends_with(path, ".tmp")) {
            kill_at(++parked_flushes == 1 ? "parked backup flushed" : "parked file flushed");
        } else if (path.find("/marrowick-furniture-bill.") != std::string::npos &&
                   ends_with(path, ".tmp")) {
            kill_at("bill flushed");
        }
    }
    return answer;
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    const int answer = real(from, to);
    if (armed.load()) tell_if_on_script_thread("a rename", to);
    if (answer == 0 && ends_with(to, "/marrowick-owned.tsv")) {
        if (kill_step == "owned file unreported") kill_at_owned_unlock = true;
        kill_at("owned file in place");
    }
    if (answer == 0 && ends_with(to, "/marrowick-owned.bak")) kill_at("owned backup in place");
    if (answer == 0 && ends_with(to, "/marrowick-layout.bak")) kill_at("layout backup in place");
    if (answer == 0 && ends_with(to, "/marrowick-layout.tsv")) kill_at("layout file in place");
    if (answer == 0 && ends_with(to, "/marrowick-furniture-charge.tsv")) {
        kill_at("charge note in place");
    }
    if (answer == 0 && ends_with(to, "/marrowick-furniture-bill.tsv")) kill_at("bill in place");
    if (answer == 0 && ends_with(to, "/marrowick-parked.bak")) kill_at("parked backup in place");
    if (answer == 0 && ends_with(to, "/marrowick-parked.tsv")) kill_at("parked file in place");
    return answer;
}

extern "C" int close(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "close"));
    if (kill_at_ledger_unlock && ends_with(path_of(fd), "/marrowick-ledger.lock")) {
        const int answer = real(fd);
        kill_at("ledger line 1 unreported");
        return answer;
    }
    if (kill_at_owned_unlock && ends_with(path_of(fd), "/marrowick-owned.lock")) {
        const int answer = real(fd);
        kill_at("owned file unreported");
        return answer;
    }
    return real(fd);
}

namespace {

using BuyListing = marrowick::Result<std::string> (*)(uint32_t, const marrowick::PurchaseReview&,
                                                      marrowick::ReviewAnswer);
using IsPurchaseUnderWay = bool (*)();

int64_t read_money(const std::string& path) {
    std::ifstream in(path);
    int64_t money = 0;
    in >> money;
    return money;
}

void write_money(const std::string& path, int64_t money) {
    const std::string temporary = path + ".new";
    std::ofstream(temporary) << money << "\n";
    std::filesystem::rename(temporary, path);
}

std::pair<int64_t, int64_t> read_cash(const std::string& path) {
    std::ifstream in(path);
    int64_t wallet = 0, stash = 0;
    in >> wallet >> stash;
    return {wallet, stash};
}

void write_cash(const std::string& path, int64_t wallet, int64_t stash) {
    const std::string temporary = path + ".new";
    std::ofstream(temporary) << wallet << " " << stash << "\n";
    std::filesystem::rename(temporary, path);
}

constexpr uint64_t kSafeModel = 0x5c5dd3fbe570ffe9;
constexpr uint32_t kUpControl = 0x6319db71;

// The home's room with its fixtures, and the player at the safe's stand spot facing it.
void stand_at_the_safe(sim::Game& game, sim::World& world) {
    sim::ShippedInterior home{};
    for (const sim::ShippedInterior& laid : sim::add_shipped_interiors(world, game.interiors)) {
        if (laid.key == kHome) home = laid;
    }
    const std::vector<sim::EntityHandle> fixtures =
        sim::add_home_fixtures(world, game.interiors, home);
    world.probes.ground_z = home.room_point.z - sim::kFloorBelowRoomPoint;
    sim::Entity& player = world.entities.player();
    player.model = 0x9b22dd8f;
    for (const sim::EntityHandle& handle : fixtures) {
        const sim::Entity* safe = world.entities.find(handle);
        if (safe == nullptr || safe->model_hash != kSafeModel) continue;
        const float out = 1.38f;
        player.position = {safe->position.x + out * std::sin(safe->heading),
                           safe->position.y - out * std::cos(safe->heading),
                           safe->position.z + 1.0f};
    }
    player.heading = 0;
    for (const sim::InteriorZone& zone : world.interiors) {
        const sim::Vector3& at = player.position;
        if (at.x >= zone.minimum.x && at.x <= zone.maximum.x && at.y >= zone.minimum.y &&
            at.y <= zone.maximum.y && at.z >= zone.minimum.z && at.z <= zone.maximum.z) {
            player.interior = zone.id;
        }
    }
    world.camera.at = {player.position.x, player.position.y, player.position.z + 0.6f};
    world.camera.heading = 0;
}

// The text last set on the prompt that is up, or "".
std::string live_prompt_text(const sim::World& world) {
    const std::vector<sim::Prompt> live = world.prompts.live();
    if (live.empty()) return "";
    for (auto it = world.hud.prompts.rbegin(); it != world.hud.prompts.rend(); ++it) {
        if (it->handle == live.back().handle) return it->text;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s <mod> <save> <money> buy <step> | finish <money> | sell <step> | "
                     "start\n",
                     argv[0]);
        return 1;
    }
    const std::string mod_folder = argv[1];
    const std::string save_folder = argv[2];
    const std::string money_file = argv[3];
    const std::string mode = argv[4];
    kill_step = argc > 5 ? argv[5] : "";
    const int64_t money_at_start = read_money(money_file);

    sim::Game game;
    sim::World world;
    world.install(game.natives);
    sim::Inventories& inventories = world.inventories;
    inventories.inventory_of = {{sim::kFirstProtagonist, kPayer},
                                {sim::kSecondProtagonist, 0x2200}};
    const sim::Guid checking = inventories.open_accounts(kPayer, money_at_start);
    inventories.open_accounts(0x2200, 0);
    // The game carries out a spend request in the next frame.
    inventories.spend_timing = {1, false};
    const bool at_safe = mode == "safe" || mode == "safe-start";
    sim::CashAccounts cash{};
    if (at_safe) {
        const auto [wallet, stash] = read_cash(money_file);
        cash = inventories.open_cash(kPayer, wallet, stash);
        // The game moves the cash two frames after it took the request.
        inventories.move_timing = {2, false};
    }
    uint32_t saves_seen = 0;
    game.scripts.on_update([&] {
        if (at_safe) {
            const bool moving =
                !inventories.cash_moves.empty() && !inventories.cash_moves.back().carried_out;
            if (moving) kill_at("move asked");
            world.next_frame();
            if (moving && inventories.cash_moves.back().carried_out) {
                write_cash(money_file, inventories.cash_in(kPayer, cash.wallet),
                           inventories.cash_in(kPayer, cash.stash));
                kill_at("cash moved");
            }
            return;
        }
        const bool asked = !inventories.spends.empty() && !inventories.spends.back().carried_out;
        if (asked) kill_at("spend asked");
        world.next_frame();
        if (asked && inventories.spends.back().carried_out) {
            write_money(money_file, inventories.find(kPayer, checking)->quantity);
            kill_at("money taken");
        }
        if (world.save_requests != saves_seen) {
            saves_seen = world.save_requests;
            kill_at("save asked");
        }
    });

    // The purchases run inside a tick, where the sale sign's press runs: the language native,
    // which the tick's first step asks, makes them.
    std::function<void()> in_tick;
    game.natives.set_handler(sim::native::kGameLanguage.hash, [&](sim::NativeContext& call) {
        call.results[0] = game.language.id();
        if (!script_thread_known.load()) {
            script_thread = pthread_self();
            script_thread_known.store(true);
        }
        if (in_tick) {
            auto work = std::move(in_tick);
            in_tick = nullptr;
            work();
        }
    });
    game.natives.write_table(mod_folder);
    if (mode == "place") {
        // The home's room with its pieces, a floor under it, and the objects that the editor
        // makes, which the game settles over a few frames.
        sim::add_shipped_interiors(world, game.interiors);
        game.creation.set_object_script();
        world.entities.object_move_frames = 3;
    }

    if (at_safe) stand_at_the_safe(game, world);
    const bool parking = mode == "park" || mode == "park-start";
    if (parking) {
        // The Lock-Up is the player's: its receipt item in his inventory, its slot in the
        // game's property table. One of the game's scripts makes the vehicles that are asked for.
        const sim::ShippedPlace& garage = sim::shipped_place(kLockUp);
        game.sites.set_property_slots({sim::make_property_slot(garage.item, 0)}, 1, 8);
        inventories.add(kPayer, {sim::make_guid(7), garage.item, 0, {}, 0, 1});
        game.creation.set_scripts({game.creation.make_thread_block(
            game.creation.make_program({sim::TypeRange{{sim::creation::kVehicleTaskType}}}))});
        world.probes.ground_z = kLockUpBay.z - 1.0f;
        world.entities.player().position = {kLockUpBay.x, kLockUpBay.y + 10.0f, kLockUpBay.z};
        if (mode == "park") {
            sim::Entity& car = world.entities.add_player_vehicle(kLockUpBay);
            car.model = kParkedModel;
            car.mod_items = {0x11, 0x22};
            // He got out: no one at its wheel, he drove it last.
            car.owner_script = {};
            car.last_driver = world.entities.player().handle;
            world.entities.player().position = {kLockUpBay.x, kLockUpBay.y + 1.0f, kLockUpBay.z};
        }
    }

    // A first start writes the ledger's header: the steps count from there.
    armed = mode == "buy" || mode == "sell" || mode == "place" || mode == "safe" || mode == "park";
    sim::HostDouble host;
    // The editor's objects are made in the context of a game script, on the thread that runs it.
    if (mode == "place" || parking) {
        host.set_thread_block_source(&sim::GameCreation::calling_thread_block);
    }
    host.set_mod_folder(mod_folder);
    host.set_save_folder(save_folder);
    host.set_near_region(game.image.near_region(), game.image.near_region_size());
    host.set_image_base(game.base());
    const testing_support::LoadedLibrary library(testing_support::built_library_path());
    if (library.enter(&host.table(), &host.callbacks()) != 1) return 2;
    host.wait_for_log(
        [](const std::string& line) {
            return line.starts_with("Marrowick stopped") || line.starts_with("script tick");
        },
        20);
    if (!host.has_logged("script tick installed: runs after the game's script update")) {
        for (const std::string& line : host.log_texts())
            std::printf("log: %s\n", line.c_str());
        return 2;
    }
    if (mode == "start") {
        std::printf("started\nend\n");
        std::fflush(stdout);
        ::_exit(0);
    }
    const std::string path = testing_support::built_library_path();
    if (parking) {
        // Long enough for the bay's 8 s empty and the car's making on a loaded machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        auto frames_until = [&](const std::function<bool()>& done) {
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                game.thread.run_frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        auto logged = [&](const std::string& part) {
            return [&host, part] {
                for (const std::string& line : host.log_texts()) {
                    if (line.find(part) != std::string::npos) return true;
                }
                return false;
            };
        };
        bool done = false;
        if (mode == "park") {
            game.thread.run_frames(40);
            world.entities.player().position = {kLockUpBay.x, kLockUpBay.y + 3.5f, kLockUpBay.z};
            const std::string file = save_folder + "/marrowick-parked.tsv";
            done = frames_until(logged("(no inventory link): written in")) && frames_until([&] {
                       std::ifstream in(file);
                       const std::string text((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
                       return text.find("\t1a2b0003\t") != std::string::npos;
                   });
            // The row is seen as soon as the file is moved into place, a moment before the
            // writer's thread reaches its kill there: the game runs on a while for it.
            const auto more = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            frames_until([&] { return std::chrono::steady_clock::now() >= more; });
        } else {
            done = frames_until(logged("parking: made vehicle"));
            // A few seconds more: a second car would be asked for by now.
            const auto more = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            frames_until([&] { return std::chrono::steady_clock::now() >= more; });
            size_t in_bay = 0;
            for (const sim::Entity& entity : world.entities.all()) {
                if (entity.type != sim::kVehicleType || entity.deleted ||
                    static_cast<uint32_t>(entity.model) != static_cast<uint32_t>(kParkedModel)) {
                    continue;
                }
                if (std::hypot(entity.position.x - kLockUpBay.x,
                               entity.position.y - kLockUpBay.y) <= 3.0f) {
                    ++in_bay;
                }
            }
            std::printf("vehicles in the bay: %zu\n", in_bay);
            for (const std::string& fault : game.creation.faults())
                std::printf("game: %s\n", fault.c_str());
        }
        for (const std::string& line : host.log_texts()) {
            if (line.starts_with("parking: ")) std::printf("log: %s\n", line.c_str());
        }
        std::printf("end\n");
        std::fflush(stdout);
        ::_exit(done ? 0 : 3);
    }
    if (at_safe) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto frames_until = [&](const std::function<bool()>& done) {
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                game.thread.run_frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        auto frames_for = [&](int milliseconds) {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            frames_until([&] { return std::chrono::steady_clock::now() >= until; });
        };
        auto text_starts = [&](const std::string& start) {
            return [&world, start] { return live_prompt_text(world).starts_with(start); };
        };
        auto press = [&] { return world.prompts.press(world.prompts.live().back().handle); };
        if (mode == "safe-start") {
            frames_for(2000);
            std::printf("moves: %zu\n", world.safe_moves.size());
            write_cash(money_file, inventories.cash_in(kPayer, cash.wallet),
                       inventories.cash_in(kPayer, cash.stash));
            std::printf("end\n");
            std::fflush(stdout);
            ::_exit(0);
        }
        bool done = frames_until(text_starts("Open safe")) && press() &&
                    frames_until(text_starts("Up  Deposit"));
        if (done) kill_at("panel open");
        // Up counts once both keys were seen released with the panel open.
        frames_for(100);
        world.prompts.controls_down = {kUpControl};
        done = done && frames_until(text_starts("Review  Deposit $"));
        world.prompts.controls_down.clear();
        if (done) {
            // The deposit chosen, for the test's count of the cash moved.
            frames_for(50);
            std::printf(
                "amount: %s\n",
                live_prompt_text(world).substr(std::string("Review  Deposit $").size()).c_str());
            kill_at("amount chosen");
        }
        frames_for(600);
        done = done && press() && frames_until(text_starts("Confirm  Deposit $"));
        if (done) kill_at("review");
        frames_for(600);
        done = done && press() && frames_until([&] {
                   return host.wait_for_log(
                       [](const std::string& line) {
                           return line.starts_with("safe: confirmed wallet");
                       },
                       0);
               });
        if (done) kill_at("confirmed");
        for (const std::string& line : host.log_texts()) {
            if (line.starts_with("safe: ") || line.starts_with("fixtures: ")) {
                std::printf("log: %s\n", line.c_str());
            }
        }
        std::printf("end\n");
        std::fflush(stdout);
        ::_exit(done ? 0 : 3);
    }
    if (mode == "sell") {
        if (!testing_support::hand_worker_double_to(path, library.entry())) return 2;
        // The entrance of 14 Larkspur Rise, inside its lot outline.
        world.entities.player().position = {-1196.80f, -337.90f, 38.40f};
        game.thread.run_frames(2);
        host.set_key_down('H', true);
        game.thread.run_frames(2);
        host.set_key_down('H', false);
        game.thread.run_frames(2);
        namespace action = marrowick::editor_action;
        if (!testing_support::queue_editor_actions(
                {marrowick::EditorAction{action::kToggleSettings},
                 marrowick::EditorAction{action::kOpenConfirmation, 1},
                 marrowick::EditorAction{action::kConfirm, 1}})) {
            for (const std::string& line : host.log_texts())
                std::printf("log: %s\n", line.c_str());
            return 3;
        }
        // The sale, then the layout store's save on its own thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!host.has_logged("home: layout revision 1 saved") &&
               std::chrono::steady_clock::now() < deadline) {
            game.thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (const std::string& line : host.log_texts()) {
            if (line.starts_with("home: ")) std::printf("log: %s\n", line.c_str());
        }
        std::printf("end\n");
        std::fflush(stdout);
        ::_exit(host.has_logged("home: layout revision 1 saved") ? 0 : 3);
    }
    if (mode == "place") {
        if (!testing_support::hand_worker_double_to(path, library.entry())) return 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto frames_until = [&](const std::function<bool()>& done) {
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                game.thread.run_frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        auto logged = [&](const std::string& start) {
            return [&host, start] {
                for (const std::string& line : host.log_texts()) {
                    if (line.starts_with(start)) return true;
                }
                return false;
            };
        };
        auto tell_home_log = [&] {
            for (const std::string& line : host.log_texts()) {
                if (line.starts_with("home: ") || line.starts_with("furniture: ") ||
                    line.starts_with("making: ")) {
                    std::printf("log: %s\n", line.c_str());
                }
            }
            std::printf("end\n");
            std::fflush(stdout);
        };
        const sim::ShippedPlace& home = sim::shipped_place(kHome);
        const sim::Vector3 room = home.rooms.at(0);
        world.probes.patches.push_back(
            {room.x - 6, room.y - 6, room.x + 6, room.y + 6, room.z - 1});
        world.entities.player().position = {home.entrance.x, home.entrance.y - 30, home.entrance.z};
        game.thread.run_frames(2);
        world.walk_player_to(room, 3);
        game.thread.run_until([&] { return !world.is_player_walking(); }, 400);
        game.thread.run_frames(2);
        host.set_key_down('H', true);
        game.thread.run_frames(2);
        host.set_key_down('H', false);
        namespace action = marrowick::editor_action;
        uint64_t model = 0;
        const bool shelf_shown =
            frames_until(logged("home: opened 1a2b0001")) &&
            testing_support::queue_editor_actions(
                {marrowick::make_editor_action(action::kToggleShelf)}) &&
            frames_until([&] {
                std::shared_ptr<marrowick::EditorWindow> window =
                    testing_support::last_worker_window();
                if (!window) return false;
                std::lock_guard lock(window->mutex);
                if (!window->view || !window->view->third) return false;
                if (const auto* shelf = std::get_if<marrowick::ShelfView>(&*window->view->third)) {
                    if (shelf->shelf && !shelf->shelf->rows.empty()) {
                        model = shelf->shelf->rows[0].model;
                    }
                }
                return model != 0;
            });
        const bool placed = shelf_shown &&
                            testing_support::queue_editor_actions(
                                {marrowick::make_id_action(action::kPickDesign, model)}) &&
                            frames_until(logged("home: preview ")) &&
                            testing_support::queue_editor_actions(
                                {marrowick::make_editor_action(action::kPlace)}) &&
                            frames_until(logged("home: layout revision 1 saved"));
        tell_home_log();
        ::_exit(placed ? 0 : 3);
    }
    auto buy_address = sim::find_library_symbol(path, library.entry(), sim::kBuyListingSymbol);
    auto busy_address =
        sim::find_library_symbol(path, library.entry(), sim::kIsPurchaseUnderWaySymbol);
    if (!buy_address || !busy_address) return 2;
    const auto buy_listing = reinterpret_cast<BuyListing>(*buy_address);
    const auto is_purchase_under_way = reinterpret_cast<IsPurchaseUnderWay>(*busy_address);

    // Buys in the next tick and lets the game run until the purchase is no longer under way.
    auto buy = [&](marrowick::ReviewAnswer answer) -> std::optional<std::string> {
        std::optional<std::string> result;
        in_tick = [&] {
            auto bought = buy_listing(kHome, marrowick::PurchaseReview{}, answer);
            result = bought ? *bought : "error: " + bought.error();
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((!result || is_purchase_under_way()) &&
               std::chrono::steady_clock::now() < deadline) {
            game.thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (result) std::printf("result: %s\n", result->c_str());
        return is_purchase_under_way() ? std::nullopt : result;
    };

    if (mode == "buy") {
        if (!buy(marrowick::ReviewAnswer::None)) return 3;
        // The frames after the purchase, where the save request is seen.
        game.thread.run_frames(2);
    } else {
        const int64_t money_before = argc > 5 ? std::stoll(argv[5]) : money_at_start;
        auto first = buy(marrowick::ReviewAnswer::None);
        if (!first) return 3;
        if (first->starts_with("error: previous payment unconfirmed")) {
            // The player looks at the balance: was the price taken?
            const bool taken = inventories.find(kPayer, checking)->quantity < money_before;
            std::printf("review: the money was %s\n", taken ? "taken" : "not taken");
            if (!buy(taken ? marrowick::ReviewAnswer::Taken : marrowick::ReviewAnswer::NotTaken)) {
                return 3;
            }
            if (!taken && !buy(marrowick::ReviewAnswer::None)) return 3;
        }
    }
    // What the game keeps of the money, also when nothing was taken.
    write_money(money_file, inventories.find(kPayer, checking)->quantity);
    std::printf("end\n");
    std::fflush(stdout);
    // The library's threads and the game's patched code stay with the process: leave at once.
    ::_exit(0);
}
