// The read of a counted entity list of 4096 entries (the most an entity set hands out), as a
// ratio against one read of the same bytes through the same reader: the host's game-memory
// reader, and the process's own memory file that serves when the host offers none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench_world.hpp"
#include "lib/game_lists.hpp"
#include "lib/game_memory.hpp"

namespace {

constexpr uint32_t kEntries = 4096;

// The list's image offset: count at +8, element size at +16, the entries from +40.
uint64_t list_of_4096() {
    static const uint64_t list = [] {
        sim::GameImage& image = bench::bench_world().game.image;
        const uint64_t offset = image.alloc_data(40 + 16 * kEntries);
        image.put<uint32_t>(offset + 8, kEntries);
        image.put<uint32_t>(offset + 16, 16);
        for (uint64_t i = 0; i < kEntries; ++i) {
            image.put<uint64_t>(offset + 40 + 16 * i, 0x10000 + i);
            image.put<uint64_t>(offset + 48 + 16 * i, i);
        }
        return image.address(offset);
    }();
    return list;
}

void read_list_against_one_read(benchmark::State& state) {
    const uint64_t list = list_of_4096();
    std::vector<uint8_t> bytes(16 * kEntries);
    bench::compare(
        state,
        [&] {
            auto entries = marrowick::read_game_entity_list(list, "a set's entities", kEntries);
            if (!entries || entries->size() != kEntries) std::abort();
            benchmark::DoNotOptimize(entries->data());
        },
        [&] {
            if (!marrowick::read_game_memory(list + 40, bytes.data(), bytes.size())) std::abort();
            benchmark::DoNotOptimize(bytes.data());
        },
        4);
}

void EntityListThroughTheHostsReader(benchmark::State& state) {
    read_list_against_one_read(state);
}
BENCHMARK(EntityListThroughTheHostsReader);

void EntityListThroughTheMemoryFile(benchmark::State& state) {
    sim::HostDouble& host = bench::bench_world().host;
    const marrowick::HostReadMemoryFn reader = host.table().read_memory;
    host.table().read_memory = nullptr;
    read_list_against_one_read(state);
    host.table().read_memory = reader;
}
BENCHMARK(EntityListThroughTheMemoryFile);

}  // namespace
