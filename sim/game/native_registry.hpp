// The game's natives in the double: each has a hash, a name, its argument and result cells and
// a C++ handler, and a small stub in the image at its handler offset that jumps into one
// dispatcher in the game's calling convention. The registry writes natives.tsv from itself.
//
// Adding a native:
//   1. Give it a row in sim/game/game_build.hpp (section 6): its hash, the name natives.tsv
//      gives it, its argument and result cells, as the game has them.
//   2. Register a handler, before the mod's native table is written:
//          natives.add(native::kEntityRoom, [](NativeContext& call) {
//              call.results[0] = ...;
//          });
//      A world native registers through `add_native` (game/world/world_natives.hpp), which also
//      refuses calls with too few argument cells.
//   3. The handler reads the mod's cells from `call.arguments` and answers in `call.results`.
//      A place of the mod's memory that a cell names is read with `read_mod_memory`
//      (game/world/mod_memory.hpp), never by touching the address. Answers carry noise where
//      the mod must not look: `word_answer`, `bool_answer`, `byte_answer` (world_natives.hpp).
//   4. A test reads the calls in order from `calls()` or `calls_of(hash)`, each with the name of
//      the thread that made it.
//
// The dispatcher decodes the call context from its raw bytes at the double's own positions
// (game_build.hpp), never through the library's layout.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/game_build.hpp"
#include "game/game_image.hpp"

namespace sim {

// What a handler sees of one call: exactly the cells the mod passed.
struct NativeContext {
    uint64_t hash;
    std::span<uint64_t> arguments;  // the argument count the mod gave
    std::span<uint64_t> results;    // the whole result area the mod gave
    float float_argument(size_t index) const;
    template <class T>
    T* pointer_argument(size_t index) const {
        return reinterpret_cast<T*>(arguments[index]);
    }
};

struct NativeCallRecord {
    uint64_t hash;
    std::vector<uint64_t> arguments;
    std::vector<uint64_t>
        results;         // the first result cells after the handler, as many as registered
    std::string thread;  // the calling thread's name as the system keeps it
};

class NativeRegistry {
public:
    using Handler = std::function<void(NativeContext&)>;

    explicit NativeRegistry(GameImage& image);
    ~NativeRegistry();
    NativeRegistry(const NativeRegistry&) = delete;
    NativeRegistry& operator=(const NativeRegistry&) = delete;

    // Registers a native of the catalogue (or replaces its handler).
    void add(const NativeDef& native, Handler handler);
    // Registers a native under any name and cells (or replaces its handler and cells); a test
    // takes this to give the mod a row that does not fit its calls.
    void add(uint64_t hash, const std::string& name, uint32_t argument_cells, uint32_t result_cells,
             Handler handler);
    void set_handler(uint64_t hash, Handler handler);
    // The native's handler as registered now (none for a native without one), for a part of the
    // double that answers the same native in its own case and leaves the others to it.
    std::shared_ptr<const Handler> handler_of(uint64_t hash) const;
    // Leaves a native out of natives.tsv (its stub stays, as a build without it would).
    void remove(uint64_t hash);
    // The native's handler is the game's own code at this offset, which reaches `dispatch`
    // itself (its stub stays unused); natives.tsv names that offset.
    void place_handler(uint64_t hash, uint32_t offset);
    uint32_t handler_offset(uint64_t hash) const;

    // natives.tsv in the folder, first line "# build <stamp>".
    void write_table(const std::string& folder, uint32_t build = kTimeStampDecimal) const;

    // Every call, in order (recording can be switched off to keep the dispatch allocation-free).
    std::vector<NativeCallRecord> calls() const;
    std::vector<NativeCallRecord> calls_of(uint64_t hash) const;
    void clear_calls();
    void set_recording(bool on);
    // The calls dispatched so far and the time they took from the dispatcher's entry to its
    // end (the game's share of a tick), counted while timing is on (game/call_timing.hpp; the
    // game's routines that the mod calls outside the dispatch are timed with them, on each
    // calling thread).
    void set_timing(bool on);
    uint64_t timed_calls() const { return timed_calls_.load(); }
    uint64_t timed_nanoseconds() const { return timed_nanoseconds_.load(); }
    // Calls whose context did not have the registered cell counts, the result capacity of 32,
    // or zeroed cells beyond the arguments and in the result area.
    std::vector<std::string> layout_errors() const;

    static NativeRegistry* current();
    // The stub's target: the call context's address (rcx) and the native's hash (rdx).
    static void __attribute__((ms_abi)) dispatch(const uint8_t* call, uint64_t hash);

private:
    struct Native {
        std::string name;
        uint32_t argument_cells;
        uint32_t result_cells;
        uint32_t offset;
        std::shared_ptr<const Handler> handler;
    };

    // What the dispatcher needs of the natives, as they were when it was made: an open-addressed
    // table by hash, read without the lock. It keeps the handlers it names alive.
    struct IndexEntry {
        uint64_t hash = 0;
        uint32_t argument_cells = 0;
        uint32_t result_cells = 0;
        const Handler* handler = nullptr;  // null: an empty slot
    };
    struct Index {
        std::vector<IndexEntry> slots;  // a power of two, at most half of them used
        std::vector<std::shared_ptr<const Handler>> handlers;
        const IndexEntry* find(uint64_t hash) const;
    };

    uint32_t handler_offset_locked(uint64_t hash) const;
    // The index of the natives as they are now: made by the first dispatch, then again by each
    // change of the natives.
    const Index& current_index();
    const Index* make_index_locked();
    void renew_index_locked();
    static void dispatch_to(NativeRegistry* self, const uint8_t* call, uint64_t hash);

    GameImage& image_;
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, Native> natives_;
    // The index the dispatcher reads, null until the first dispatch. Every index made stays until
    // the registry ends (under the lock), since a dispatch on another thread may still be reading
    // one that a change replaced.
    std::atomic<const Index*> index_{nullptr};
    std::vector<std::unique_ptr<const Index>> indexes_;
    std::vector<uint64_t> order_;
    std::unordered_map<uint64_t, uint32_t> placed_handlers_;
    std::vector<NativeCallRecord> calls_;
    std::vector<std::string> layout_errors_;
    std::atomic<bool> recording_{true};
    std::atomic<bool> timing_{false};
    std::atomic<uint64_t> timed_calls_{0};
    std::atomic<uint64_t> timed_nanoseconds_{0};
};

}  // namespace sim
