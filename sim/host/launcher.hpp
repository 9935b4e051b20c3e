// The game's launcher as the return home sees it: it starts a run with the launch's id in the
// environment variable MARROWICK_SESSION and the save folder in the save-folder variable, and
// leaves the boot ticket "return-home.boot" in the mod's data folder; after the run it reads
// the stop marker "return-home.stop" that the mod kept there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/world/cells.hpp"

namespace sim {

class Launcher {
public:
    explicit Launcher(std::string session = "0123456789abcdefABCDEF0123456789");
    // Takes both variables out of the environment again.
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Sets MARROWICK_SESSION to the session id, and the save-folder variable (its name as the
    // mod chooses it for the game's executable) to the folder.
    void start_run(const std::string& save_folder_variable, const std::string& save_folder);
    // The ticket's three lines: the session id, the save folder and the sample's line ("-" for
    // none), each ended by a line feed.
    void leave_ticket(const std::string& data_folder, const std::string& save_folder,
                      const std::string& sample) const;
    // The marker's whole text; none when there is none.
    std::optional<std::string> read_stop_marker(const std::string& data_folder) const;

    const std::string& session() const { return session_; }

private:
    std::string session_;
    std::optional<std::string> save_folder_variable_;
};

// A sample as the marker and the ticket write it: the character in hexadecimal, the home as 8
// hexadecimal digits, the three coordinates with 4 decimals.
std::string sample_line(uint64_t character, uint32_t home, const Vector3& at);

}  // namespace sim
