// A program run as a child process, with what it wrote to its standard output and error.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ChildRun {
    int status = 0;  // as waitpid gives it
    std::string output;
};

// Runs `program` with the arguments and waits for it: its standard output and error go into
// one text, in the order written.
ChildRun run_child(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace testing_support
