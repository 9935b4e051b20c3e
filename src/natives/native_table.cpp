#include "natives/native_table.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "lib/text.hpp"
#include "natives/game_calls.hpp"
#include "natives/native_call.hpp"

namespace marrowick {
namespace {

// The loaded rows with an open-addressed index of them by hash. Every native call looks its row
// up: a probe or two of a flat table costs neither a map's division nor its walk of nodes, and
// a slot holds what the common call needs (the handler's address and the cell counts), so that
// the call reads one slot and not the row beside it.
class NativeTable {
public:
    struct Slot {
        uint64_t hash = 0;
        uint64_t address = 0;  // the handler's, in the loaded image
        uint32_t argument_cells = 0;
        uint32_t result_cells = 0;
        uint32_t row = kEmpty;
    };

    NativeTable(NativeRows by_hash, uint64_t image_base);
    // Defined here, so that the call path takes it inline.
    const Slot* find_slot(uint64_t hash) const {
        for (size_t at = first_slot(hash);; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.row == kEmpty) return nullptr;
            if (slot.hash == hash) return &slot;
        }
    }
    const NativeRow* find(uint64_t hash) const {
        const Slot* slot = find_slot(hash);
        return slot != nullptr ? &rows_[slot->row] : nullptr;
    }
    uint64_t image_base() const { return image_base_; }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    // The hash's first slot: a multiplication mixes every bit of it into the top bits.
    size_t first_slot(uint64_t hash) const {
        return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    std::vector<NativeRow> rows_;
    // A power of two at least twice the rows, so that every probe meets an empty slot.
    std::vector<Slot> slots_;
    size_t mask_ = 0;  // the slots less one
    unsigned shift_ = 0;
    uint64_t image_base_ = 0;
};

NativeTable::NativeTable(NativeRows by_hash, uint64_t image_base) : image_base_(image_base) {
    unsigned bits = 4;
    while ((size_t{1} << bits) < 2 * by_hash.size())
        ++bits;
    shift_ = 64 - bits;
    slots_.resize(size_t{1} << bits);
    mask_ = slots_.size() - 1;
    rows_.reserve(by_hash.size());
    for (auto& [hash, row] : by_hash) {
        size_t at = first_slot(hash);
        while (slots_[at].row != kEmpty)
            at = (at + 1) & mask_;
        slots_[at] = {hash, image_base + row.handler, row.argument_cells, row.result_cells,
                      static_cast<uint32_t>(rows_.size())};
        rows_.push_back(std::move(row));
    }
}

OnceCell<NativeTable> native_table;

// What a thread keeps for its native calls, in one thread-local record so that a call finds it
// with one look-up of the thread's storage: the in-script flag, and the 64 argument cells and
// 32 result cells that the game's handlers are given, each zero before a call. The areas are
// zeroed again after each call where the call wrote: the arguments passed and the 32 result
// cells, instead of all 96 cells before every call.
struct ThreadCalls {
    uint64_t arguments[kArgumentArea] = {};
    uint64_t results[kResultArea] = {};
    bool in_use = false;
    bool in_script = false;
};
thread_local ThreadCalls thread_calls;

// Copies a call's few cells (one to a dozen) with plain moves. The index is hidden from the
// compiler, which would otherwise make the loop a call of the library's copy, whose dispatch
// costs more than the cells it copies.
void copy_cells(const uint64_t* from, size_t count, uint64_t* to) {
    for (size_t cell = 0; cell < count; ++cell) {
        asm("" : "+r"(cell));
        to[cell] = from[cell];
    }
}

void zero_cells(uint64_t* cells, size_t count) {
    for (size_t cell = 0; cell < count; ++cell) {
        asm("" : "+r"(cell));
        cells[cell] = 0;
    }
}

// Zeroes a thread's result area with sixteen plain stores written out. The zero is hidden from
// the compiler, which would otherwise make them one string store, whose start-up costs more
// than the 256 bytes it stores.
template <size_t... Pair>
void store_zero_pairs(uint64_t* cells, std::index_sequence<Pair...>) {
    __m128i zero = _mm_setzero_si128();
    asm("" : "+x"(zero));
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 2 * Pair), zero), ...);
}

void zero_result_area(uint64_t* cells) {
    store_zero_pairs(cells, std::make_index_sequence<kResultArea / 2>());
}

// Every call that does not take the thread's own areas: the failures, each named, and a call
// made while another is under way on the thread (none does so today), which takes zeroed areas
// of its own. Apart from the common path, whose frame stays small.
[[gnu::noinline]] Status call_native_otherwise(const NativeTable* table, uint64_t hash,
                                               std::span<const uint64_t> arguments,
                                               std::span<uint64_t> results) {
    if (table == nullptr) return fail("no native table is loaded");
    const NativeRow* found = table->find(hash);
    if (found == nullptr) return failf("no native {:016X} in this build", hash);
    const NativeRow& row = *found;
    if (!thread_calls.in_script) return failf("{} called outside the script tick", row.name);
    if (arguments.size() != row.argument_cells || results.size() > row.result_cells) {
        return failf("{} takes {} argument cells and gives {}, not {} and {}", row.name,
                     row.argument_cells, row.result_cells, arguments.size(), results.size());
    }
    uint64_t argument_area[kArgumentArea] = {};
    uint64_t result_area[kResultArea] = {};
    std::copy(arguments.begin(), arguments.end(), argument_area);
    NativeCall call{argument_area, result_area, static_cast<uint32_t>(arguments.size()),
                    kResultArea};
    call_native_handler(table->image_base() + row.handler, &call);
    std::copy_n(result_area, results.size(), results.begin());
    return {};
}

Result<uint32_t> parse_first_line(std::string_view line) {
    const std::string_view kPrefix = "# build ";
    if (line.size() < 8 || !line.starts_with(kPrefix)) {
        return fail("the first line is not `# build <PE timestamp>`");
    }
    auto stamp = parse_decimal<uint32_t>(trim(line.substr(kPrefix.size())));
    if (!stamp) return fail("the first line is not `# build <PE timestamp>`");
    return *stamp;
}

// One row; the failure is the field's text.
Result<std::pair<uint64_t, NativeRow>> parse_row(std::string_view line) {
    std::vector<std::string_view> fields = split(line, '\t');
    auto field = [&](size_t index) -> std::optional<std::string_view> {
        if (index >= fields.size()) return std::nullopt;
        return fields[index];
    };
    auto hash_text = field(0);
    if (!hash_text) return fail("no hash");
    auto hash = parse_hex<uint64_t>(*hash_text);
    if (!hash) return fail("hash");
    auto name = field(1);
    if (!name) return fail("no name");
    auto handler_text = field(2);
    if (!handler_text) return fail("no handler");
    auto handler = parse_hex<uint32_t>(*handler_text);
    if (!handler) return fail("handler");
    auto arguments_text = field(3);
    if (!arguments_text) return fail("no argument cells");
    auto arguments = parse_decimal<uint32_t>(*arguments_text);
    if (!arguments) return fail("argument cells");
    auto results_text = field(4);
    if (!results_text) return fail("no result cells");
    auto results = parse_decimal<uint32_t>(*results_text);
    if (!results) return fail("result cells");
    if (*arguments > kArgumentArea || *results > kResultArea) {
        return fail("more cells than a call carries");
    }
    // The first call through such a handler would take the game down.
    if (*handler >= kKnownBuild.image_size) {
        return failf("handler {:X} is beyond the end of the game image", *handler);
    }
    return std::pair{*hash, NativeRow{std::string(*name), *handler, *arguments, *results}};
}

Result<size_t> read_native_table(const std::string& data_folder, uint64_t image_base) {
    const std::string path = join_path(data_folder, "natives.tsv");
    auto text = read_file(path, FileKind::Table);
    if (!text) return fail(name_file_in(path, text.error()));
    auto rows = parse_native_table(*text);
    if (!rows) return fail(rows.error());
    const size_t count = rows->size();
    if (!native_table.set(NativeTable(std::move(*rows), image_base))) {
        return fail("the table is already loaded");
    }
    return count;
}

}  // namespace

Result<NativeRows> parse_native_table(std::string_view text) {
    const TextLines lines = lines_of(text);
    const TextLines::Iterator first = lines.begin();
    auto stamp = parse_first_line(first == std::default_sentinel ? std::string_view() : *first);
    if (!stamp) return fail(stamp.error());
    if (*stamp != kKnownBuild.time_stamp) {
        return failf("made for build {}, the game is build {}", *stamp, kKnownBuild.time_stamp);
    }
    NativeRows rows;
    size_t number = 0;
    for (std::string_view line : lines) {
        if (++number == 1 || line.empty() || line.front() == '#') continue;
        auto row = parse_row(line);
        if (!row) return failf("line {}: {}", number, row.error());
        rows.insert_or_assign(row->first, std::move(row->second));
    }
    return rows;
}

Result<size_t> load_native_table(const std::string& data_folder, uint64_t image_base) {
    auto loaded =
        catch_no_memory("natives.tsv", [&] { return read_native_table(data_folder, image_base); });
    if (loaded) {
        logf("natives: {} from natives.tsv", *loaded);
    } else {
        logf("natives: none ({}); the tick runs, natives are not found", loaded.error());
    }
    return loaded;
}

bool call_native_of_any_cells(uint64_t hash, std::span<const uint64_t> arguments,
                              std::span<uint64_t> results) {
    // On the thread's own areas, which are zero everywhere a call did not leave cells behind.
    // Nothing here builds a text.
    const NativeTable* table = native_table.get();
    const NativeTable::Slot* row = table != nullptr ? table->find_slot(hash) : nullptr;
    ThreadCalls& calls = thread_calls;
    if (row == nullptr || !calls.in_script || calls.in_use ||
        arguments.size() != row->argument_cells || results.size() > row->result_cells)
        [[unlikely]] {
        return false;
    }
    calls.in_use = true;
    // The areas' addresses taken once and hidden from the compiler, which would otherwise work
    // them out of the thread's storage again for every cell.
    uint64_t* argument_area = calls.arguments;
    uint64_t* result_area = calls.results;
    asm("" : "+r"(argument_area), "+r"(result_area));
    copy_cells(arguments.data(), arguments.size(), argument_area);
    NativeCall call{argument_area, result_area, static_cast<uint32_t>(arguments.size()),
                    kResultArea};
    call_native_handler(row->address, &call);
    copy_cells(result_area, results.size(), results.data());
    // Zeroed again for the next call: the argument cells written here, and the whole result
    // area, where a handler may write past its row's cells.
    zero_cells(argument_area, arguments.size());
    zero_result_area(result_area);
    calls.in_use = false;
    return true;
}

template <uint32_t Arguments, uint32_t Results>
bool call_native_cells(uint64_t hash, const uint64_t* arguments, uint64_t* results) {
    static_assert(Arguments <= kMostShortArguments && Results <= kMostShortResults);
    const NativeTable* table = native_table.get();
    const NativeTable::Slot* row = table != nullptr ? table->find_slot(hash) : nullptr;
    ThreadCalls& calls = thread_calls;
    if (row == nullptr || !calls.in_script || calls.in_use || row->argument_cells != Arguments ||
        row->result_cells < Results) [[unlikely]] {
        return false;
    }
    calls.in_use = true;
    for (uint32_t cell = 0; cell < Arguments; ++cell)
        calls.arguments[cell] = arguments[cell];
    NativeCall call{calls.arguments, calls.results, Arguments, kResultArea};
    call_native_handler(row->address, &call);
    ThreadCalls& after = thread_calls;
    for (uint32_t cell = 0; cell < Results; ++cell)
        results[cell] = after.results[cell];
    // Zeroed again for the next call: the argument cells written here, and the whole result
    // area, where a handler may write past its row's cells.
    for (uint32_t cell = 0; cell < Arguments; ++cell)
        after.arguments[cell] = 0;
    zero_result_area(after.results);
    after.in_use = false;
    return true;
}

// Every count of the short way, made here once.
#define MARROWICK_CELLS_OF(ARGUMENTS)                                                    \
    template bool call_native_cells<ARGUMENTS, 0>(uint64_t, const uint64_t*, uint64_t*); \
    template bool call_native_cells<ARGUMENTS, 1>(uint64_t, const uint64_t*, uint64_t*); \
    template bool call_native_cells<ARGUMENTS, 2>(uint64_t, const uint64_t*, uint64_t*); \
    template bool call_native_cells<ARGUMENTS, 3>(uint64_t, const uint64_t*, uint64_t*);
MARROWICK_CELLS_OF(0)
MARROWICK_CELLS_OF(1)
MARROWICK_CELLS_OF(2)
MARROWICK_CELLS_OF(3)
#undef MARROWICK_CELLS_OF
static_assert(kMostShortArguments == 3 && kMostShortResults == 3);

Status call_native_naming_the_fault(uint64_t hash, std::span<const uint64_t> arguments,
                                    std::span<uint64_t> results) {
    return call_native_otherwise(native_table.get(), hash, arguments, results);
}

std::optional<uint32_t> find_native_result_cells(uint64_t hash) {
    const NativeTable* table = native_table.get();
    if (table == nullptr) return std::nullopt;
    const NativeRow* found = table->find(hash);
    if (found == nullptr) return std::nullopt;
    return found->result_cells;
}

std::optional<uint64_t> find_native_handler(uint64_t hash) {
    const NativeTable* table = native_table.get();
    if (table == nullptr) return std::nullopt;
    const NativeTable::Slot* found = table->find_slot(hash);
    if (found == nullptr) return std::nullopt;
    return found->address;
}

bool in_script_flag() {
    return thread_calls.in_script;
}

InScriptScope::InScriptScope() : previous_(thread_calls.in_script) {
    thread_calls.in_script = true;
}

InScriptScope::~InScriptScope() {
    thread_calls.in_script = previous_;
}

}  // namespace marrowick
