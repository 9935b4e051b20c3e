// The start-up that runs once on the thread "Marrowick start": folders, log, the checks that
// keep Marrowick from running where it must not, the wait for the supported game build, the
// tables, and last the script tick.
// Threads: the start thread.
#pragma once

#include <string>

namespace marrowick {

void run_start_thread(const std::string& mod_folder);
void start_up(const std::string& mod_folder);

void log_handset_refusal();
std::string log_tick_installed();

}  // namespace marrowick
