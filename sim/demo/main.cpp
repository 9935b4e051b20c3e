// The demo: the simulated game with Marrowick loaded into it the way Wyndrel loads it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/game_image.hpp"
#include "host/host_double.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::string library = argc > 1 ? argv[1] : MARROWICK_LIBRARY_PATH;

    std::string root_pattern = (fs::temp_directory_path() / "marrowick-demo-XXXXXX").string();
    if (mkdtemp(root_pattern.data()) == nullptr) {
        std::perror("marrowick-demo: no temporary folder");
        return 1;
    }
    const fs::path root = root_pattern;
    const fs::path mod_folder = root / "mods" / "Marrowick";
    const fs::path save_folder = root / "profile";
    fs::create_directories(mod_folder);

    std::printf("The simulated game maps its image; Wyndrel loads %s\n", library.c_str());
    sim::GameImage image;
    sim::HostDouble host;
    host.set_mod_folder(mod_folder.string());
    host.set_save_folder(save_folder.string());
    host.set_near_region(image.near_region(), image.near_region_size());
    host.set_image_base(image.address());

    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "marrowick-demo: %s\n", dlerror());
        return 1;
    }
    using Entry = uint8_t (*)(sim::HostTable*, sim::HostCallbacks*);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "wyndrel_mod_entry"));
    if (entry == nullptr) {
        std::fprintf(stderr, "marrowick-demo: the library has no wyndrel_mod_entry\n");
        return 1;
    }
    const uint8_t started = entry(&host.table(), &host.callbacks());
    std::printf("wyndrel_mod_entry answered %u\n", started);
    if (!started) return 1;

    bool settled = host.wait_for_log(
        [](const std::string& line) {
            return line.rfind("handset:", 0) == 0 || line.rfind("Marrowick stopped", 0) == 0;
        },
        30.0);
    std::printf("\nWyndrel's log received:\n");
    for (const auto& record : host.log()) {
        std::printf("  [level %u] %s\n", record.level, record.text.c_str());
    }
    std::printf("\nmarrowick.log lies at %s\n", (mod_folder / "marrowick.log").c_str());
    std::printf("the owner's records lie in %s\n", save_folder.c_str());
    return settled ? 0 : 1;
}
