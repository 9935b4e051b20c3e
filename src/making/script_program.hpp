// What the creation hook reads of the game's script machinery: from the calling game thread's
// block its script context, from the context its program, and from the program's type ranges
// the token of a task type. The game lays out the records; the fields that are not named
// belong to the game. Every read goes through the safe reads of game memory.
// Threads: any thread (the creation hook runs on a game thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace marrowick {

// One entry of a program's type range table.
struct TypeRangeEntry {
    uint64_t range;  // 0, the address of an object whose +48 holds the range's records
    uint64_t game_08;
    uint32_t first;  // 16, the index of the range's first record
    uint32_t end;    // 20, the index after its last
};

static_assert(sizeof(TypeRangeEntry) == 24);
static_assert(offsetof(TypeRangeEntry, range) == 0);
static_assert(offsetof(TypeRangeEntry, first) == 16);
static_assert(offsetof(TypeRangeEntry, end) == 20);

inline constexpr uint64_t kRangeRecords = 48;

// One record of a type range.
struct TaskTypeRecord {
    uint8_t game_00[16];
    uint64_t type;  // 16, the task type's hash
    uint8_t game_18[112];
};

static_assert(sizeof(TaskTypeRecord) == 136);
static_assert(offsetof(TaskTypeRecord, type) == 16);

// A script context that the game can ask for its program: the context's address and the
// routine (its function table's fifth entry) that answers the program.
struct ScriptContextFound {
    uint64_t context;
    uint64_t program_routine;
};

// The script context of a game thread block, when the block's pointer to it is not 0 and both
// its function table and that table's fifth entry lie inside the game image.
std::optional<ScriptContextFound> find_script_context(uint64_t thread_block, uint64_t image_base);

// The token of a task type in a script program: the first index of the first range (in order)
// whose records hold the type, plus its place among them. None for a null program, a number of
// ranges outside 1 to 64, a range table or range that cannot be read, or no such record.
// Ranges without records, with end <= first or with more than 200000 records are passed over,
// as are ranges whose records cannot all be read.
std::optional<uint32_t> find_task_token(uint64_t program, uint64_t task_type);

}  // namespace marrowick
