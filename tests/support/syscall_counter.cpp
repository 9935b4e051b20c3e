#include "support/syscall_counter.hpp"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

namespace testing_support {

// What the watched thread and the supervisor share, read and written only through the atomic
// builtins below. The supervisor runs no sanitizer's code and calls nothing in the C library: the
// watched thread may make a system call while it holds a lock of the runtime (a sanitizer's
// global reset maps its shadow afresh with every one of its locks held), and that call waits
// for the supervisor, which must then never wait for one of those locks itself.
struct SyscallCounter::Shared {
    int listener = -1;
    long thread_id = 0;
    bool counting = false;
    uint64_t count = 0;
    long numbers[256] = {};
    uint64_t first_arguments[256] = {};
};

namespace {

template <class T>
T load(const T& cell) {
    return __atomic_load_n(&cell, __ATOMIC_SEQ_CST);
}

template <class T>
void store(T& cell, T value) {
    __atomic_store_n(&cell, value, __ATOMIC_SEQ_CST);
}

// The supervisor's system calls, made directly: the C library's wrappers are a sanitizer's
// interceptors in the sanitized builds.
#define MARROWICK_UNWATCHED __attribute__((no_sanitize("address", "thread", "undefined")))

MARROWICK_UNWATCHED long raw_call(long number, long first = 0, long second = 0, long third = 0) {
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(first), "S"(second), "d"(third)
                 : "rcx", "r11", "memory");
    return result;
}

MARROWICK_UNWATCHED void clear(void* record, std::size_t size) {
    auto* bytes = static_cast<volatile unsigned char*>(record);  // never made a call of memset
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

MARROWICK_UNWATCHED void supervise(SyscallCounter::Shared* shared) {
    int listener = -1;
    while ((listener = __atomic_load_n(&shared->listener, __ATOMIC_SEQ_CST)) < 0)
        raw_call(SYS_sched_yield);
    const long watched = __atomic_load_n(&shared->thread_id, __ATOMIC_SEQ_CST);
    while (true) {
        seccomp_notif request;
        clear(&request, sizeof request);
        const long received =
            raw_call(SYS_ioctl, listener, static_cast<long>(SECCOMP_IOCTL_NOTIF_RECV),
                     reinterpret_cast<long>(&request));
        if (received != 0) {
            if (received == -EINTR || received == -ENOENT) continue;
            return;
        }
        if (static_cast<long>(request.pid) == watched &&
            __atomic_load_n(&shared->counting, __ATOMIC_SEQ_CST)) {
            const uint64_t index = __atomic_fetch_add(&shared->count, 1, __ATOMIC_SEQ_CST);
            if (index < std::size(shared->numbers)) {
                __atomic_store_n(&shared->numbers[index], static_cast<long>(request.data.nr),
                                 __ATOMIC_SEQ_CST);
                __atomic_store_n(&shared->first_arguments[index],
                                 static_cast<uint64_t>(request.data.args[0]), __ATOMIC_SEQ_CST);
            }
        }
        seccomp_notif_resp response;
        clear(&response, sizeof response);
        response.id = request.id;
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        // A call whose thread went meanwhile (ENOENT) needs no answer.
        (void)raw_call(SYS_ioctl, listener, static_cast<long>(SECCOMP_IOCTL_NOTIF_SEND),
                       reinterpret_cast<long>(&response));
    }
}

// Puts the calling thread under the filter and hands the supervisor its listener, with nothing
// between the two that could make a system call: from the filter on, each call of the thread
// waits for the supervisor, which answers only once it has the listener (an instrumented store
// may call into a sanitizer's runtime, which maps memory now and then). The listener, or the
// negated error.
MARROWICK_UNWATCHED long install_filter(SyscallCounter::Shared* shared, sock_fprog* program) {
    const long listener =
        raw_call(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER,
                 reinterpret_cast<long>(program));
    if (listener >= 0)
        __atomic_store_n(&shared->listener, static_cast<int>(listener), __ATOMIC_SEQ_CST);
    return listener;
}

#undef MARROWICK_UNWATCHED

}  // namespace

bool SyscallCounter::watch_calling_thread() {
    if (shared_ != nullptr) {
        failure_ = "a counter watches one thread";
        return false;
    }
    auto* shared = new Shared();  // reachable from the supervisor for the rest of the process
    // Started before the filter, so that its own calls are never filtered.
    std::thread(supervise, shared).detach();

    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Asked before the filter: from the filter on, every call waits for the supervisor, which
    // starts answering once it has the listener.
    store(shared->thread_id, static_cast<long>(::gettid()));
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        failure_ = std::string("no_new_privs: ") + std::strerror(errno);
        return false;
    }
    const long listener = install_filter(shared, &program);
    if (listener < 0) {
        failure_ = std::string("seccomp: ") + std::strerror(static_cast<int>(-listener));
        return false;
    }
    shared_ = shared;
    return true;
}

void SyscallCounter::start() {
    if (shared_ != nullptr) store(shared_->counting, true);
}

void SyscallCounter::stop() {
    if (shared_ != nullptr) store(shared_->counting, false);
}

uint64_t SyscallCounter::count() const {
    return shared_ == nullptr ? 0 : load(shared_->count);
}

std::vector<long> SyscallCounter::numbers() const {
    std::vector<long> numbers;
    if (shared_ == nullptr) return numbers;
    const uint64_t counted = std::min<uint64_t>(load(shared_->count), std::size(shared_->numbers));
    for (uint64_t i = 0; i < counted; ++i)
        numbers.push_back(load(shared_->numbers[i]));
    return numbers;
}

std::vector<uint64_t> SyscallCounter::first_arguments() const {
    std::vector<uint64_t> arguments;
    if (shared_ == nullptr) return arguments;
    const uint64_t counted =
        std::min<uint64_t>(load(shared_->count), std::size(shared_->first_arguments));
    for (uint64_t i = 0; i < counted; ++i)
        arguments.push_back(load(shared_->first_arguments[i]));
    return arguments;
}

void SyscallCounter::reset() {
    if (shared_ != nullptr) store(shared_->count, uint64_t{0});
}

std::string syscall_name(long number) {
    struct Named {
        long number;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {SYS_read, "read"},
        {SYS_write, "write"},
        {SYS_open, "open"},
        {SYS_openat, "openat"},
        {SYS_close, "close"},
        {SYS_stat, "stat"},
        {SYS_fstat, "fstat"},
        {SYS_lstat, "lstat"},
        {SYS_newfstatat, "newfstatat"},
        {SYS_statx, "statx"},
        {SYS_lseek, "lseek"},
        {SYS_mmap, "mmap"},
        {SYS_munmap, "munmap"},
        {SYS_brk, "brk"},
        {SYS_futex, "futex"},
        {SYS_fsync, "fsync"},
        {SYS_fdatasync, "fdatasync"},
        {SYS_flock, "flock"},
        {SYS_ftruncate, "ftruncate"},
        {SYS_rename, "rename"},
        {SYS_renameat2, "renameat2"},
        {SYS_unlink, "unlink"},
        {SYS_readlink, "readlink"},
        {SYS_getdents64, "getdents64"},
        {SYS_clock_nanosleep, "clock_nanosleep"},
        {SYS_getpid, "getpid"},
        {SYS_gettid, "gettid"},
        {SYS_process_vm_readv, "process_vm_readv"},
        {SYS_clone, "clone"},
        {SYS_clone3, "clone3"},
        {SYS_madvise, "madvise"},
        {SYS_mprotect, "mprotect"},
    };
    for (const Named& named : kNames) {
        if (named.number == number) return named.name;
    }
    return std::to_string(number);
}

}  // namespace testing_support
