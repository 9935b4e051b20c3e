// The unit test binary's main. The library keeps its state in one-time cells that a test fills
// once for the rest of the process (the native table, the script hook, the log file), so every
// test runs in a process of its own: run without a filter, or with one that selects several
// tests, the binary runs itself once per test, a few at a time, and sums up. With a filter
// that names one test (as ctest runs it), with --gtest_list_tests, or with
// MARROWICK_UNIT_ONE_PROCESS=1 in the environment, the tests run in this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr const char* kOneProcess = "MARROWICK_UNIT_ONE_PROCESS";

struct Child {
    std::string test;
    pid_t pid = -1;
    int out = -1;  // the read end of the child's stdout and stderr
    std::string output;
    std::chrono::steady_clock::time_point started;
};

bool names_one_test(std::string_view filter) {
    return !filter.empty() && filter.find_first_of("*?:-") == std::string_view::npos;
}

// Starts this binary with the arguments; its stdout and stderr go to the child's pipe.
Child start(const std::string& test, const std::vector<std::string>& arguments) {
    Child child;
    child.test = test;
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    child.started = std::chrono::steady_clock::now();
    child.pid = ::fork();
    if (child.pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child.pid == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::dup2(pipe_ends[1], STDERR_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        ::setenv(kOneProcess, "1", 1);
        ::execv("/proc/self/exe", argv.data());
        std::perror("execv /proc/self/exe");
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    child.out = pipe_ends[0];
    return child;
}

// Reads what the child writes until it closes its end, then answers its exit status.
int finish(Child& child) {
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(child.out, buffer, sizeof buffer);
        if (n > 0) {
            child.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(child.out);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The tests that the arguments select, as "Suite.Name".
std::vector<std::string> list_tests(std::vector<std::string> arguments) {
    arguments.push_back("--gtest_list_tests");
    Child lister = start("", arguments);
    const int status = finish(lister);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "listing the tests failed:\n%s", lister.output.c_str());
        std::exit(2);
    }
    std::vector<std::string> tests;
    std::string suite;
    size_t start_of_line = 0;
    const std::string& text = lister.output;
    while (start_of_line < text.size()) {
        size_t end = text.find('\n', start_of_line);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start_of_line, end - start_of_line);
        start_of_line = end + 1;
        if (line.empty()) continue;
        const bool indented = line.starts_with("  ");
        std::string_view word = line.substr(line.find_first_not_of(' '));
        word = word.substr(0, word.find_first_of(" \t#"));
        if (!indented) {
            suite = std::string(word);
        } else if (!suite.empty()) {
            tests.push_back(suite + std::string(word));
        }
    }
    return tests;
}

int run_each_in_a_process(int argc, char** argv) {
    // The child's arguments: this binary's own, less a filter and an output file, which each
    // child would overwrite.
    std::vector<std::string> arguments{argv[0]};
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument.starts_with("--gtest_output")) continue;
        arguments.emplace_back(argument);
    }
    std::vector<std::string> tests = list_tests(arguments);
    std::erase_if(arguments, [](const std::string& a) { return a.starts_with("--gtest_filter"); });
    if (!GTEST_FLAG_GET(also_run_disabled_tests)) {
        std::erase_if(tests, [](const std::string& t) {
            return t.starts_with("DISABLED_") || t.find(".DISABLED_") != std::string::npos;
        });
    }

    const char* jobs_text = std::getenv("MARROWICK_UNIT_JOBS");
    const unsigned most = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const size_t jobs = jobs_text != nullptr && std::atoi(jobs_text) > 0
                            ? static_cast<size_t>(std::atoi(jobs_text))
                            : most;
    std::printf("[==========] %zu tests, each in a process of its own, %zu at a time.\n",
                tests.size(), jobs);
    std::fflush(stdout);

    std::vector<std::string> failed;
    std::vector<Child> running;
    size_t next = 0;
    while (next < tests.size() || !running.empty()) {
        while (next < tests.size() && running.size() < jobs) {
            std::vector<std::string> child_arguments = arguments;
            child_arguments.push_back("--gtest_filter=" + tests[next]);
            running.push_back(start(tests[next], child_arguments));
            ++next;
        }
        std::vector<pollfd> watched;
        for (const Child& child : running)
            watched.push_back({child.out, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
            std::perror("poll");
            return 2;
        }
        for (size_t at = 0; at < running.size();) {
            Child& child = running[at];
            if (watched[at].revents == 0) {
                ++at;
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(child.out, buffer, sizeof buffer);
            if (n > 0) {
                child.output.append(buffer, static_cast<size_t>(n));
                ++at;
                continue;
            }
            if (n < 0 && errno == EINTR) {
                ++at;
                continue;
            }
            const int status = finish(child);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - child.started);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                std::printf("[       OK ] %s (%lld ms)\n", child.test.c_str(),
                            static_cast<long long>(took.count()));
            } else {
                std::printf("%s", child.output.c_str());
                if (WIFSIGNALED(status)) {
                    std::printf("[  FAILED  ] %s (killed by signal %d)\n", child.test.c_str(),
                                WTERMSIG(status));
                } else {
                    std::printf("[  FAILED  ] %s (%lld ms)\n", child.test.c_str(),
                                static_cast<long long>(took.count()));
                }
                failed.push_back(child.test);
            }
            std::fflush(stdout);
            // Swap in the last watched entry with its child, so that both stay paired.
            watched[at] = watched.back();
            watched.pop_back();
            running[at] = std::move(running.back());
            running.pop_back();
        }
    }

    std::printf("[==========] %zu tests ran.\n", tests.size());
    std::printf("[  PASSED  ] %zu tests.\n", tests.size() - failed.size());
    if (!failed.empty()) {
        std::sort(failed.begin(), failed.end());
        std::printf("[  FAILED  ] %zu tests, listed below:\n", failed.size());
        for (const std::string& test : failed)
            std::printf("[  FAILED  ] %s\n", test.c_str());
    }
    return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // InitGoogleTest takes its own flags out of argv; the children get all of them again.
    std::vector<char*> original(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    const char* one_process = std::getenv(kOneProcess);
    if ((one_process != nullptr && std::string_view(one_process) == "1") ||
        GTEST_FLAG_GET(list_tests) || names_one_test(GTEST_FLAG_GET(filter))) {
        return RUN_ALL_TESTS();
    }
    return run_each_in_a_process(static_cast<int>(original.size()), original.data());
}
