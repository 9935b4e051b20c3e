/*
 * Starts detached threads and lets each one look up its own name. The starter passes name and body
 * in one heap record; the new thread stores the name thread-locally before it runs the body, so
 * the body can already read it.
 */
#include "lib/threads.hpp"

#include <pthread.h>

#include <chrono>
#include <memory>
#include <thread>

#include "lib/files.hpp"

namespace marrowick {
namespace {

thread_local std::string thread_name;

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

void* run_thread(void* raw) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    thread_name = start->name;
    // Naming is a courtesy to debuggers; a refusal changes nothing.
    pthread_setname_np(pthread_self(), os_thread_name(start->name).c_str());
    try {
        start->body();
    } catch (...) {
        // A thread body reports its own failures; nothing may unwind out of the thread.
    }
    return nullptr;
}

}  // namespace

std::string os_thread_name(const std::string& name) {
    if (name.size() <= 15) return name;
    size_t cut = 15;
    // `name[cut]` is the first byte dropped; a continuation byte there means the cut splits a
    // character. With 14 ASCII bytes and then a two-byte character, the cut moves from 15 to 14.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

const std::string& current_thread_name() {
    return thread_name;
}

Status start_named_thread(std::string name, std::function<void()> body) {
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(body)});
    pthread_t thread;
    int error = pthread_create(&thread, nullptr, run_thread, start.get());
    if (error != 0) return fail(system_error_text(error));
    // Once the create succeeds the new thread owns the record and may already have freed it; after
    // a failure it is still freed here.
    start.release();
    pthread_detach(thread);
    return {};
}

std::unique_lock<std::mutex> hold_by_trying(std::mutex& mutex) {
    std::unique_lock lock(mutex, std::try_to_lock);
    while (!lock.owns_lock()) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        (void)lock.try_lock();
    }
    return lock;
}

}  // namespace marrowick
