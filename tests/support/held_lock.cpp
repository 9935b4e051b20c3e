/*
 * Forks a child that tries the lock and answers 'y' or 'n' through one pipe, then waits on a
 * second pipe until the destructor writes to it.
 */
#include "support/held_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

LockHeldElsewhere::LockHeldElsewhere(const std::string& lock_path) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    process_ = ::fork();
    if (process_ == 0) {
        const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK, 0666);
        // LOCK_NB turns a lock that is already taken into 'n' instead of a wait.
        const char answer = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        char go = 0;
        if (::write(ready[1], &answer, 1) != 1) _exit(1);
        (void)!::read(release[0], &go, 1);  // until the test lets go, or ends
        _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 0;
    // The parent's copy of the write end is closed, so a child that dies unanswered gives end of
    // file here.
    held_ = process_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
}

LockHeldElsewhere::~LockHeldElsewhere() {
    if (release_ >= 0) {
        (void)!::write(release_, "x", 1);
        ::close(release_);
    }
    if (process_ > 0) ::waitpid(process_, nullptr, 0);
}

}  // namespace testing_support
