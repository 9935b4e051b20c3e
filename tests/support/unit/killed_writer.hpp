// A writer killed with SIGKILL inside one of its writes: a child process runs the writer's
// cycle again and again, and once it has made some whole cycles it parks at the chosen step of
// a write of the chosen file (through the write faults of lib/write_faults.hpp) and is killed
// there; without a step it is killed wherever it is after those cycles. The caller then checks
// what the killed writer left.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lib/write_faults.hpp"

namespace testing_support {

struct WriterStop {
    std::optional<marrowick::WriteStep> step;  // none: wherever the writer is
    std::string target;                        // the file whose write it parks in
};

// Runs `cycle` in a child until it is killed as the stop says, after `cycles` whole cycles.
// A cycle that answers false ends the child with a failure, which this reports as a test
// failure; so does a stop that the child never reaches.
void kill_writer(const std::function<bool()>& cycle, const WriterStop& stop, int cycles);

}  // namespace testing_support
