// The start-up that runs once on the thread "Marrowick start": folders, log, the checks that
// keep Marrowick from running where it must not, the wait for the supported game build, the
// tables, and last the script tick.
// Threads: the start thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/result.hpp"

namespace marrowick {

void run_start_thread(const std::string& mod_folder);
void start_up(const std::string& mod_folder);

// The folder that the data tables are read from.
Result<std::string> load_tables_folder(const std::string& data_folder);

struct CodeView {
    std::array<uint8_t, 16> guid;
    uint32_t age;
};

// The first CodeView record among the image's debug directory entries.
std::optional<CodeView> read_codeview(uint64_t image_base, uint32_t location, uint32_t count);

// One look at the mapped image: its base when it is the supported build.
std::optional<uint64_t> find_known_image();

void log_handset_refusal();
std::string log_tick_installed();

}  // namespace marrowick
