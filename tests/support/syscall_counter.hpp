// Counts the system calls of one thread exactly. The thread puts itself under a filter of the
// kernel that hands each of its system calls to a supervisor thread, which counts it while the
// count is switched on and lets it go on unchanged; calls made inside the C library (a mutex
// that waits, malloc's own mappings) are counted as well as the program's own.
//
// The filter stays on the thread for the rest of its life, and on every thread that it starts
// afterwards (whose calls are let go uncounted); its calls then each take a round trip to the
// supervisor, so only a thread that a test or a benchmark owns is watched, never the main
// thread (the leak check's tracer starts from there at the process's end, and suspends the
// supervisor before its own calls are answered). The supervisor lives for the rest of the process.
// Threads: `watch_calling_thread` on the thread to watch; the counter's reads any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class SyscallCounter {
public:
    // Puts the calling thread under the filter; false (with the reason in `failure`) when the
    // kernel refuses it.
    bool watch_calling_thread();
    const std::string& failure() const { return failure_; }

    // Counting on and off; calls made while it is off are let go uncounted.
    void start();
    void stop();
    // The calls counted so far, and the numbers of the calls in the order they were counted
    // (the first 256).
    uint64_t count() const;
    std::vector<long> numbers() const;
    // The first argument of each of those calls (a futex's word, a file's descriptor).
    std::vector<uint64_t> first_arguments() const;
    void reset();

    // What the thread and its supervisor share.
    struct Shared;

private:
    Shared* shared_ = nullptr;  // lives for the rest of the process
    std::string failure_;
};

// The name of a system call number ("openat", "futex", ...) for messages, or its number.
std::string syscall_name(long number);

}  // namespace testing_support
