// Counts the heap allocations of the calling thread, and makes large ones fail where a test asks
// for it. Linking allocation_counter.cpp replaces the global operator new and delete of the whole
// test program; the counting costs a thread-local increment and changes nothing else.
#pragma once

#include <cstdint>

namespace testing_support {

// Allocations through operator new made by this thread since it started.
uint64_t thread_allocations();

// The allocations made by this thread since the counter was made.
class AllocationCounter {
public:
    AllocationCounter() : start_(thread_allocations()) {}
    uint64_t count() const { return thread_allocations() - start_; }

private:
    uint64_t start_;
};

// While it lives, every allocation through operator new of more than `largest` bytes made by
// this thread throws std::bad_alloc, as under a memory limit.
class AllocationLimit {
public:
    explicit AllocationLimit(uint64_t largest);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    uint64_t previous_;
};

}  // namespace testing_support
