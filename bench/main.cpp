// The one entry of the benchmark program.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
