/*
 * Hands the session id and save folder on by two routes, the process environment and a text file,
 * and reads the answering file back as raw text.
 */
#include "host/launcher.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

namespace sim {

Launcher::Launcher(std::string session) : session_(std::move(session)) {}

Launcher::~Launcher() {
    ::unsetenv("MARROWICK_SESSION");
    // Holds a name only once start_run has run.
    if (save_folder_variable_) ::unsetenv(save_folder_variable_->c_str());
}

void Launcher::start_run(const std::string& save_folder_variable, const std::string& save_folder) {
    ::setenv("MARROWICK_SESSION", session_.c_str(), 1);
    ::setenv(save_folder_variable.c_str(), save_folder.c_str(), 1);
    save_folder_variable_ = save_folder_variable;
}

void Launcher::leave_ticket(const std::string& data_folder, const std::string& save_folder,
                            const std::string& sample) const {
    std::ofstream(data_folder + "/return-home.boot", std::ios::binary | std::ios::trunc)
        << session_ << '\n'
        << save_folder << '\n'
        << sample << '\n';
}

std::optional<std::string> Launcher::read_stop_marker(const std::string& data_folder) const {
    std::ifstream file(data_folder + "/return-home.stop", std::ios::binary);
    if (!file) return std::nullopt;
    // An empty marker file gives an empty string, not none; the stream-buffer iterators keep white
    // space and line ends.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string sample_line(uint64_t character, uint32_t home, const Vector3& at) {
    // Character 0x1f and home 0xab at (1, 2.5, -3) give "1f 000000ab 1.0000 2.5000 -3.0000".
    return fmt::format("{:x} {:08x} {:.4f} {:.4f} {:.4f}", character, home, at.x, at.y, at.z);
}

}  // namespace sim
