#include "support/syscall_counter.hpp"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

namespace testing_support {

// What the watched thread and the supervisor share: written without locks and without
// allocation, since the supervisor must never wait for anything the watched thread may hold.
struct SyscallCounter::Shared {
    std::atomic<int> listener{-1};
    std::atomic<long> thread_id{0};
    std::atomic<bool> counting{false};
    std::atomic<uint64_t> count{0};
    std::array<std::atomic<long>, 256> numbers{};
};

namespace {

void supervise(SyscallCounter::Shared* shared);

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
    shared->thread_id.store(::gettid());
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        failure_ = std::string("no_new_privs: ") + std::strerror(errno);
        return false;
    }
    const long listener =
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    if (listener < 0) {
        failure_ = std::string("seccomp: ") + std::strerror(errno);
        return false;
    }
    shared->listener.store(static_cast<int>(listener));
    shared_ = shared;
    return true;
}

void SyscallCounter::start() {
    if (shared_ != nullptr) shared_->counting.store(true);
}

void SyscallCounter::stop() {
    if (shared_ != nullptr) shared_->counting.store(false);
}

uint64_t SyscallCounter::count() const {
    return shared_ == nullptr ? 0 : shared_->count.load();
}

std::vector<long> SyscallCounter::numbers() const {
    std::vector<long> numbers;
    if (shared_ == nullptr) return numbers;
    const uint64_t counted = std::min<uint64_t>(shared_->count.load(), shared_->numbers.size());
    for (uint64_t i = 0; i < counted; ++i)
        numbers.push_back(shared_->numbers[i].load());
    return numbers;
}

void SyscallCounter::reset() {
    if (shared_ != nullptr) shared_->count.store(0);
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

namespace {

void supervise(SyscallCounter::Shared* shared) {
    int listener = -1;
    while ((listener = shared->listener.load()) < 0)
        std::this_thread::yield();
    const long watched = shared->thread_id.load();
    while (true) {
        seccomp_notif request;
        std::memset(&request, 0, sizeof request);
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            if (errno == EINTR || errno == ENOENT) continue;
            return;
        }
        if (static_cast<long>(request.pid) == watched && shared->counting.load()) {
            const uint64_t index = shared->count.fetch_add(1);
            if (index < shared->numbers.size()) shared->numbers[index].store(request.data.nr);
        }
        seccomp_notif_resp response;
        std::memset(&response, 0, sizeof response);
        response.id = request.id;
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        // A call whose thread went meanwhile (ENOENT) needs no answer.
        (void)::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
}

}  // namespace

}  // namespace testing_support
