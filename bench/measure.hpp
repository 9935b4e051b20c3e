// The benchmarks' measure: a subject and its baseline timed one after the other in each
// iteration, so that their ratio comes from one run on one machine.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace marrowick {

inline double seconds_of(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The subject's and the baseline's mean time of one iteration, in seconds.
struct Measured {
    double subject = 0;
    double baseline = 0;
};

// The benchmark's time is the subject's (manual time), and the counters give the baseline's
// time and the ratio.
template <class Subject, class Baseline>
Measured measure_against(benchmark::State& state, const std::string& baseline_name, Subject subject,
                         Baseline baseline) {
    using Clock = std::chrono::steady_clock;
    double subject_total = 0;
    double baseline_total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        subject();
        const auto t1 = Clock::now();
        baseline();
        const auto t2 = Clock::now();
        state.SetIterationTime(seconds_of(t1 - t0));
        subject_total += seconds_of(t1 - t0);
        baseline_total += seconds_of(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[baseline_name + "_ms"] = baseline_total / n * 1e3;
    state.counters["ratio"] = baseline_total > 0 ? subject_total / baseline_total : 0;
    if (n == 0) return {};
    return {subject_total / n, baseline_total / n};
}

}  // namespace marrowick
