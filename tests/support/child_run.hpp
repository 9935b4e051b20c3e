// A program run as a child process, with what it wrote to its standard output and error.
#pragma once

#include <functional>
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

// What two games running at once answered: each its failure, empty when it had none.
struct TwoGames {
    std::string here;
    std::string child;  // sent back through a pipe (its first 512 bytes)
    bool child_exited_cleanly = false;
};

// Two games at once on one profile: `work(true)` in a forked child process and `work(false)` in
// this one, at the same time; the child's answer comes back when it ends.
TwoGames run_here_and_in_a_child(const std::function<std::string(bool in_child)>& work);

// The name of a test that kills its child at a step named by a text: the text, its spaces as
// underscores ("owned file in place" gives owned_file_in_place).
std::string name_of_step(std::string step);

}  // namespace testing_support
