// A lock held for a change of a record whose summary other code reads without the lock: the
// summary is published (an atomic store of the caller's) after the change and before the lock is
// let go, on every way out, so that a read without the lock answers as one under it would.
// Threads: any thread; the publishing runs on the locking thread, under the lock.
#pragma once

#include <mutex>
#include <utility>

namespace marrowick {

template <class Publish>
class PublishingLock {
public:
    PublishingLock(std::mutex& mutex, Publish publish)
        : lock_(mutex), publish_(std::move(publish)) {}
    // Runs before the members go, the lock last.
    ~PublishingLock() { publish_(); }
    PublishingLock(const PublishingLock&) = delete;
    PublishingLock& operator=(const PublishingLock&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
    Publish publish_;
};

}  // namespace marrowick
