// A clock for unit tests: sleeping moves time on at once, so waits of minutes take no time.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "lib/clock.hpp"

namespace testing_support {

class FakeClock : public marrowick::ClockSource {
public:
    FakeClock() { marrowick::replace_clock(this); }
    // A thread paused on this clock goes on, under the system's clock, before the clock goes.
    ~FakeClock() override {
        marrowick::replace_clock(nullptr);
        std::unique_lock lock(pause_mutex_);
        closing_ = true;
        moved_.notify_all();
        moved_.wait(lock, [&] { return paused_ == 0; });
    }

    marrowick::Instant now() override {
        return marrowick::Instant(std::chrono::nanoseconds(nanos_.load()));
    }
    void sleep_for(marrowick::Duration duration) override {
        if (held_.load()) {
            // Time stands still: the sleeper only gives way for a moment of the system's time.
            std::this_thread::sleep_for(
                std::min<marrowick::Duration>(duration, std::chrono::milliseconds(1)));
        } else {
            advance(duration);
        }
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            hook = on_sleep_;
        }
        if (hook) hook();
    }
    // Holds the thread until the time has been moved past the pause's end by others.
    void pause_for(marrowick::Duration duration) override {
        const int64_t until =
            nanos_.load() + std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
        std::unique_lock lock(pause_mutex_);
        ++paused_;
        moved_.wait(lock, [&] { return closing_ || nanos_.load() >= until; });
        --paused_;
        if (closing_) moved_.notify_all();
    }
    // The threads in `pause_for` now.
    int paused_threads() {
        std::lock_guard lock(pause_mutex_);
        return paused_;
    }
    void advance(marrowick::Duration duration) {
        nanos_ += std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
        std::lock_guard lock(pause_mutex_);
        moved_.notify_all();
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
    // While held, sleeping moves time on no more: only the test's own `advance` does, so a
    // thread that waits in a loop cannot push the clock past the deadlines of another's step.
    void hold_time_in_sleeps(bool held) { held_ = held; }
    // Runs after every sleep, on the sleeping thread.
    void on_sleep(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        on_sleep_ = std::move(hook);
    }

private:
    static constexpr int64_t kStart = 1'000'000'000'000;
    std::atomic<int64_t> nanos_{kStart};
    std::atomic<int64_t> calendar_start_{int64_t{1'767'225'600} * 1'000'000'000};
    std::atomic<bool> held_{false};
    std::mutex mutex_;
    std::function<void()> on_sleep_;
    std::mutex pause_mutex_;
    std::condition_variable moved_;
    int paused_ = 0;
    bool closing_ = false;
};

}  // namespace testing_support
