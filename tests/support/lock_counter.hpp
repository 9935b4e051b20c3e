// Counts the pthread_mutex_lock calls of the calling thread while its count is switched on (each
// std::mutex lock is one). Linking lock_counter.cpp interposes pthread_mutex_lock for the whole
// program: each call goes on to the one that the program would have called without it (the C
// library's, found with dlsym(RTLD_NEXT)), after a thread-local check and, while counting, an
// increment. The support library leaves it out: only the programs that count locks link it, and
// none under ThreadSanitizer, whose own pthread_mutex_lock it would stand in front of.
//
// Threads: any thread; each thread's count and switch are its own.
#pragma once

#include <cstdint>

namespace testing_support {

// The calls counted on this thread so far.
uint64_t thread_mutex_locks();

// Switches the count of this thread's calls on or off (off when the thread starts).
void count_thread_mutex_locks(bool on);

}  // namespace testing_support
