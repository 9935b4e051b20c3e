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

// The name of a test that kills its child at a step named by a text: the text, its spaces as
// underscores ("owned file in place" gives owned_file_in_place).
std::string name_of_step(std::string step);

}  // namespace testing_support
