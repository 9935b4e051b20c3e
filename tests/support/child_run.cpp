/*
 * Forks child processes for tests and collects their answers through pipes. One function replaces
 * the child by another program and gathers all its output; the other runs the same work in both
 * processes and compares nothing itself, leaving both answers to the caller.
 */
#include "support/child_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

ChildRun run_child(const std::string& program, const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe(out) != 0) return {-1, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        std::vector<char*> argv;
        std::string path = program;
        argv.push_back(path.data());
        // execv wants pointers to writable characters, so the constant arguments are copied; the
        // copies must outlive the call.
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ChildRun run;
    char buffer[4096];
    ssize_t n;
    // Reading goes on until the write ends are closed, and only then is the child waited for.
    // Waiting first could hang once a talkative child had filled the pipe.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    ::waitpid(child, &run.status, 0);
    return run;
}

TwoGames run_here_and_in_a_child(const std::function<std::string(bool in_child)>& work) {
    TwoGames games;
    int told[2];
    if (::pipe(told) != 0) return {"no pipe", "", false};
    const pid_t other = ::fork();
    if (other < 0) return {"no fork", "", false};
    if (other == 0) {
        const std::string failure = work(true);
        (void)!::write(told[1], failure.data(), failure.size());
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(told[1]);
    games.here = work(false);
    games.child.assign(512, '\0');
    // Blocks until the child writes its failure or ends; a child without a failure gives no bytes.
    const ssize_t read = ::read(told[0], games.child.data(), games.child.size());
    games.child.resize(static_cast<size_t>(read > 0 ? read : 0));
    ::close(told[0]);
    int status = -1;
    // Tells a child killed by a signal from one that succeeded, since both may leave an empty
    // text.
    games.child_exited_cleanly =
        ::waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return games;
}

std::string name_of_step(std::string step) {
    for (char& c : step) {
        if (c == ' ') c = '_';
    }
    return step;
}

}  // namespace testing_support
