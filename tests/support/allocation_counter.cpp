/*
 * Every form of operator new here ends in one of two allocators, plain or aligned, which count the
 * request, test it against the thread's limit and then take memory from malloc or posix_memalign.
 * Memory from either may be given to free, which is why all forms of operator delete share the
 * same single call. The counter and the limit are thread-local, so a test measures and restricts
 * only the thread it runs on.
 */
#include "support/allocation_counter.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so it is usable before any constructor runs.
thread_local uint64_t allocations = 0;
// No size can exceed the maximum, so nothing is refused until an AllocationLimit lowers it.
thread_local uint64_t largest_allowed = UINT64_MAX;

void* allocate(std::size_t size) {
    // Counted ahead of the limit test, so a refused request counts too, while retries in the loop
    // below do not count again.
    ++allocations;
    if (size > largest_allowed) throw std::bad_alloc();
    // malloc may answer null for zero bytes, which the loop would take for a lack of memory.
    if (size == 0) size = 1;
    while (true) {
        if (void* p = std::malloc(size)) return p;
        // An installed handler may free memory, so the request is tried again once it returns;
        // without a handler the loop ends in bad_alloc.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    ++allocations;
    if (size > largest_allowed) throw std::bad_alloc();
    auto align = static_cast<std::size_t>(alignment);
    // posix_memalign rejects alignments smaller than a pointer, so with 8-byte pointers an
    // alignment of 2 becomes 8.
    if (align < sizeof(void*)) align = sizeof(void*);
    if (size == 0) size = 1;
    while (true) {
        void* p = nullptr;
        if (::posix_memalign(&p, align, size) == 0) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

template <class Allocate>
void* allocate_nothrow(Allocate&& allocate_fn) noexcept {
    // The callers are noexcept, so a refusal by the limit or an exception from the new handler has
    // to become null here.
    try {
        return allocate_fn();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace testing_support {

uint64_t thread_allocations() {
    return allocations;
}

// The old limit is saved before the body overwrites it, so nested limits unwind in reverse order.
// An inner limit replaces the outer one, even when it is larger.
AllocationLimit::AllocationLimit(uint64_t largest) : previous_(largest_allowed) {
    largest_allowed = largest;
}

AllocationLimit::~AllocationLimit() {
    largest_allowed = previous_;
}

}  // namespace testing_support

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow([&] { return allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_nothrow([&] { return allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_nothrow([&] { return allocate_aligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_nothrow([&] { return allocate_aligned(size, alignment); });
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
