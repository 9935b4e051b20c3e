// A clock for unit tests: sleeping moves time on at once, so waits of minutes take no time.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "lib/clock.hpp"

namespace testing_support {

class FakeClock : public marrowick::ClockSource {
public:
    FakeClock() { marrowick::replace_clock(this); }
    ~FakeClock() override { marrowick::replace_clock(nullptr); }

    marrowick::Instant now() override {
        return marrowick::Instant(std::chrono::nanoseconds(nanos_.load()));
    }
    void sleep_for(marrowick::Duration duration) override {
        advance(duration);
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            hook = on_sleep_;
        }
        if (hook) hook();
    }
    void advance(marrowick::Duration duration) {
        nanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
    }
    double seconds() const { return static_cast<double>(nanos_.load() - kStart) / 1e9; }
    // The calendar moves on with the clock; it starts at 2026-01-01 00:00:00 UTC.
    marrowick::CalendarTime calendar_now() override {
        return marrowick::CalendarTime(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(calendar_start_.load() + (nanos_.load() - kStart))));
    }
    // Sets the calendar to these seconds since 1970 (negative: before 1970) from now on.
    void set_unix_seconds(int64_t seconds) {
        calendar_start_ = seconds * 1'000'000'000 - (nanos_.load() - kStart);
    }
    // Runs after every sleep, on the sleeping thread.
    void on_sleep(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        on_sleep_ = std::move(hook);
    }

private:
    static constexpr int64_t kStart = 1'000'000'000'000;
    std::atomic<int64_t> nanos_{kStart};
    std::atomic<int64_t> calendar_start_{int64_t{1'767'225'600} * 1'000'000'000};
    std::mutex mutex_;
    std::function<void()> on_sleep_;
};

}  // namespace testing_support
