// Runs a piece of work for the host and keeps every exception from unwinding into it.
// Threads: any thread; the host callbacks run their work through it.
#pragma once

#include <exception>
#include <string_view>

#include "lib/log.hpp"

namespace marrowick {

template <class R, class Work>
R run_guarded(std::string_view label, R fallback, Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        try {
            logf("wyndrel: {} panicked", label);
        } catch (...) {
        }
        return fallback;
    }
}

template <class Work>
void run_guarded(std::string_view label, Work&& work) noexcept {
    run_guarded(label, 0, [&] {
        work();
        return 0;
    });
}

}  // namespace marrowick
