// Counts the heap allocations of the calling thread. Linking allocation_counter.cpp replaces the
// global operator new and delete of the whole test program; the counting costs a thread-local
// increment and changes nothing else.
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

}  // namespace testing_support
