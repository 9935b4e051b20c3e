// A simulated game with its host: the image double, the host double over it, and the mod,
// save and data folders of one player.
#pragma once

#include <memory>
#include <string>

#include "game/game_image.hpp"
#include "host/host_double.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

struct GameFixture {
    explicit GameFixture(const sim::ImageOptions& options = {});

    TempDir root;
    std::string mod_folder;
    std::string save_folder;
    std::unique_ptr<sim::GameImage> image;
    sim::HostDouble host;

    // The lines that end a start-up run.
    bool wait_for_start_up_end(double seconds = 20.0) const;
};

// Whether a log line is one of the lines after which start-up starts nothing more.
bool is_start_up_end(const std::string& line);

}  // namespace testing_support
