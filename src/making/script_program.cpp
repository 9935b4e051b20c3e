#include "making/script_program.hpp"

#include <algorithm>
#include <array>

#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"

namespace marrowick {
namespace {

// Records are read this many at a time: a range may hold 200000 of them.
constexpr uint32_t kRecordsPerRead = 64;

bool is_in_image(uint64_t address, uint64_t image_base) {
    return address >= image_base && address - image_base < kKnownBuild.image_size;
}

struct RangeRecords {
    uint64_t records = 0;
    uint32_t first = 0;
    uint32_t end = 0;
};

// The place of the first record of the type among the range's records; none when there is
// none or when any of the records cannot be read.
std::optional<uint32_t> find_in_range(const RangeRecords& range, uint64_t task_type) {
    const uint32_t count = range.end - range.first;
    std::optional<uint32_t> found;
    std::array<TaskTypeRecord, kRecordsPerRead> chunk;
    for (uint32_t at = 0; at < count; at += kRecordsPerRead) {
        const uint32_t n = std::min(kRecordsPerRead, count - at);
        if (!read_game_memory(range.records + uint64_t{at} * sizeof(TaskTypeRecord), chunk.data(),
                              uint64_t{n} * sizeof(TaskTypeRecord))) {
            return std::nullopt;
        }
        for (uint32_t i = 0; i < n && !found; ++i) {
            if (chunk[i].type == task_type) found = at + i;
        }
    }
    return found;
}

}  // namespace

std::optional<ScriptContextFound> find_script_context(uint64_t thread_block, uint64_t image_base) {
    if (thread_block == 0) return std::nullopt;
    auto context = read_game_u64(thread_block + kBlockScriptContext);
    if (!context || *context == 0) return std::nullopt;
    auto table = read_game_u64(*context);
    if (!table || !is_in_image(*table, image_base)) return std::nullopt;
    auto routine = read_game_u64(*table + kContextProgramEntry);
    if (!routine || !is_in_image(*routine, image_base)) return std::nullopt;
    return ScriptContextFound{*context, *routine};
}

std::optional<uint32_t> find_task_token(uint64_t program, uint64_t task_type) {
    if (program == 0) return std::nullopt;
    auto count = read_game_u32(program + kProgramRangeCount);
    if (!count || *count < 1 || *count > kMostTypeRanges) return std::nullopt;
    auto table = read_game_u64(program + kProgramRangeTable);
    if (!table) return std::nullopt;
    std::array<TypeRangeEntry, kMostTypeRanges> entries;
    if (!read_game_memory(*table, entries.data(), *count * sizeof(TypeRangeEntry))) {
        return std::nullopt;
    }
    // Every range is read before any is searched: a range that cannot be read ends the look.
    std::array<RangeRecords, kMostTypeRanges> ranges;
    for (uint32_t i = 0; i < *count; ++i) {
        auto records = read_game_u64(entries[i].range + kRangeRecords);
        if (!records) return std::nullopt;
        ranges[i] = {*records, entries[i].first, entries[i].end};
    }
    for (uint32_t i = 0; i < *count; ++i) {
        const RangeRecords& range = ranges[i];
        if (range.records == 0 || range.end <= range.first ||
            range.end - range.first > kMostRangeRecords) {
            continue;
        }
        if (auto place = find_in_range(range, task_type)) return range.first + *place;
    }
    return std::nullopt;
}

}  // namespace marrowick
