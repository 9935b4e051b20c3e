#include "game/world/mod_memory.hpp"

#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace sim {
namespace {

// The process id, asked of the system once and again in a forked child (which reads and writes
// its own memory): the C library makes a system call of every getpid.
std::atomic<pid_t> known_process{0};

// Constant-initialised, so a count costs a thread-local increment and nothing else.
thread_local uint64_t system_calls_on_this_thread = 0;

pid_t own_process() {
    static const bool forgotten_at_fork = [] {
        return pthread_atfork(nullptr, nullptr, [] { known_process.store(0); }) == 0;
    }();
    (void)forgotten_at_fork;
    pid_t process = known_process.load(std::memory_order_relaxed);
    if (process == 0) {
        process = getpid();
        known_process.store(process, std::memory_order_relaxed);
    }
    return process;
}

}  // namespace

uint64_t mod_memory_system_calls_on_this_thread() {
    return system_calls_on_this_thread;
}

bool read_mod_memory(uint64_t address, void* destination, size_t length) {
    if (length == 0) return true;
    ++system_calls_on_this_thread;
    return read_process_memory(address, destination, length);
}

bool read_process_memory(uint64_t address, void* destination, size_t length) {
    if (length == 0) return true;
    iovec local{destination, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    return process_vm_readv(own_process(), &local, 1, &remote, 1, 0) ==
           static_cast<ssize_t>(length);
}

bool write_mod_memory(uint64_t address, const void* source, size_t length) {
    if (length == 0) return true;
    ++system_calls_on_this_thread;
    iovec local{const_cast<void*>(source), length};
    iovec remote{reinterpret_cast<void*>(address), length};
    return process_vm_writev(own_process(), &local, 1, &remote, 1, 0) ==
           static_cast<ssize_t>(length);
}

}  // namespace sim
