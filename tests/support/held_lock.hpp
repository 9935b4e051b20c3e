// Another process that holds the exclusive lock of a lock file, as another game on the same
// profile does while it writes the state file beside it.
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

class LockHeldElsewhere {
public:
    // Starts the process and waits until it holds the lock of `lock_path` (created when
    // missing) or failed to take it.
    explicit LockHeldElsewhere(const std::string& lock_path);
    // Lets the process release the lock and end, and waits for it.
    ~LockHeldElsewhere();
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    bool held() const { return held_; }

private:
    pid_t process_ = -1;
    int release_ = -1;  // the pipe's end that lets the process go
    bool held_ = false;
};

}  // namespace testing_support
