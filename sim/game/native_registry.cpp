/*
 * Holds the natives the double offers and answers the game's calls to them. Each added native gets
 * a stub in the image that loads its hash and jumps to dispatch, which finds the handler, checks
 * the layout of the call, runs the handler and records the call if recording is on. Changes are
 * made to natives_ under mutex_; the dispatcher instead reads an Index, a finished hash table that
 * is replaced as a whole and not altered once published. The stubs carry no registry pointer, so
 * calls go to the registry that current() names.
 */
#include "game/native_registry.hpp"

#include <pthread.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "game/call_timing.hpp"
#include "game/code_writer.hpp"

namespace sim {
namespace {

std::atomic<NativeRegistry*> current_registry{nullptr};

}  // namespace

NativeRegistry* NativeRegistry::current() {
    return current_registry.load();
}

// The registry made last becomes the current one, and stubs of an earlier one then reach it too.
NativeRegistry::NativeRegistry(GameImage& image) : image_(image) {
    current_registry.store(this);
}

NativeRegistry::~NativeRegistry() {
    // Only a registry that is still current clears the pointer and stops the timing, so destroying
    // an older one leaves its successor working.
    NativeRegistry* self = this;
    if (current_registry.compare_exchange_strong(self, nullptr))
        call_timing::routines_on.store(false);
}

// A float lies in the low 32 bits of its 64-bit cell and the upper half is ignored: a cell of
// 0x3F800000 gives 1.0.
float NativeContext::float_argument(size_t index) const {
    const auto bits = static_cast<uint32_t>(arguments[index]);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The shared pointer keeps the handler usable after a later change replaces it; an unknown hash
// gives null.
std::shared_ptr<const NativeRegistry::Handler> NativeRegistry::handler_of(uint64_t hash) const {
    std::lock_guard lock(mutex_);
    auto found = natives_.find(hash);
    return found == natives_.end() ? nullptr : found->second.handler;
}

void NativeRegistry::add(const NativeDef& native, Handler handler) {
    add(native.hash, native.name, native.argument_cells, native.result_cells, std::move(handler));
}

void NativeRegistry::add(uint64_t hash, const std::string& name, uint32_t argument_cells,
                         uint32_t result_cells, Handler handler) {
    std::lock_guard lock(mutex_);
    auto found = natives_.find(hash);
    // A known hash keeps its stub and its place in order_, so an offset handed out earlier still
    // leads to the native; only its description and handler change.
    if (found != natives_.end()) {
        found->second.name = name;
        found->second.argument_cells = argument_cells;
        found->second.result_cells = result_cells;
        found->second.handler = std::make_shared<const Handler>(std::move(handler));
        renew_index_locked();
        return;
    }
    // mov rdx, hash; jmp to the dispatcher
    const uint64_t offset = image_.alloc_stub(24, 8);
    // The call context arrives in rcx, the first argument register of the Windows x64 convention,
    // and stays there; rdx is the second, which dispatch takes as `hash`. Being a jump, it lets
    // dispatch return straight to the stub's caller.
    CodeWriter(image_, offset)
        .mov_imm64(Reg::rdx, hash)
        .jmp_abs(reinterpret_cast<uint64_t>(&NativeRegistry::dispatch));
    natives_.emplace(hash, Native{name, argument_cells, result_cells, static_cast<uint32_t>(offset),
                                  std::make_shared<const Handler>(std::move(handler))});
    order_.push_back(hash);
    renew_index_locked();
}

void NativeRegistry::set_handler(uint64_t hash, Handler handler) {
    std::lock_guard lock(mutex_);
    auto found = natives_.find(hash);
    if (found == natives_.end()) throw std::out_of_range(fmt::format("no native {:016x}", hash));
    found->second.handler = std::make_shared<const Handler>(std::move(handler));
    renew_index_locked();
}

// An unknown hash is no error. The stub's code stays in the image, and a call through it finds no
// entry and returns with the result cells untouched.
void NativeRegistry::remove(uint64_t hash) {
    std::lock_guard lock(mutex_);
    natives_.erase(hash);
    order_.erase(std::remove(order_.begin(), order_.end(), hash), order_.end());
    renew_index_locked();
}

// Gives the offset to report for this hash in place of its stub's. It may come before the native
// is added, and needs no new index because the index holds no offsets.
void NativeRegistry::place_handler(uint64_t hash, uint32_t offset) {
    std::lock_guard lock(mutex_);
    placed_handlers_[hash] = offset;
}

uint32_t NativeRegistry::handler_offset(uint64_t hash) const {
    std::lock_guard lock(mutex_);
    return handler_offset_locked(hash);
}

// The caller holds mutex_. A placed offset wins; without one, an unknown hash throws from at().
uint32_t NativeRegistry::handler_offset_locked(uint64_t hash) const {
    auto placed = placed_handlers_.find(hash);
    return placed != placed_handlers_.end() ? placed->second : natives_.at(hash).offset;
}

void NativeRegistry::write_table(const std::string& folder, uint32_t build) const {
    std::lock_guard lock(mutex_);
    std::ofstream out(folder + "/natives.tsv", std::ios::binary);
    out << "# build " << build << "\n";
    out << "# hash\tname\thandler\targument cells\tresult cells\n";
    // order_ gives the rows in the order the natives were first added, which natives_ is not
    // relied on for.
    for (uint64_t hash : order_) {
        const Native& native = natives_.at(hash);
        out << fmt::format("{:016x}\t{}\t{:x}\t{}\t{}\n", hash, native.name,
                           handler_offset_locked(hash), native.argument_cells, native.result_cells);
    }
}

std::vector<NativeCallRecord> NativeRegistry::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<NativeCallRecord> NativeRegistry::calls_of(uint64_t hash) const {
    std::lock_guard lock(mutex_);
    std::vector<NativeCallRecord> found;
    for (const auto& call : calls_) {
        if (call.hash == hash) found.push_back(call);
    }
    return found;
}

void NativeRegistry::clear_calls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void NativeRegistry::set_recording(bool on) {
    recording_ = on;
}

std::vector<std::string> NativeRegistry::layout_errors() const {
    std::lock_guard lock(mutex_);
    return layout_errors_;
}

namespace {

template <class T>
T context_field(const uint8_t* call, uint64_t position) {
    T value;
    std::memcpy(&value, call + position, sizeof value);
    return value;
}

bool all_zero(const uint64_t* cells, size_t from, size_t to) {
    return std::all_of(cells + from, cells + to, [](uint64_t cell) { return cell == 0; });
}

}  // namespace

void NativeRegistry::dispatch(const uint8_t* call, uint64_t hash) {
    NativeRegistry* self = current();
    // After the registry is gone a stub may still be called; the call then does nothing.
    if (self == nullptr) return;
    if (self->timing_.load(std::memory_order_relaxed)) {
        // Tested before the timer starts: a native called while another timed call is under way is
        // not counted as an outermost one.
        if (call_timing::calls_under_way == 0) ++call_timing::outermost_natives;
        CallTimer timer;
        dispatch_to(self, call, hash);
        const uint64_t took = timer.stop();
        self->timed_calls_.fetch_add(1, std::memory_order_relaxed);
        self->timed_nanoseconds_.fetch_add(took, std::memory_order_relaxed);
        return;
    }
    dispatch_to(self, call, hash);
}

void NativeRegistry::set_timing(bool on) {
    timing_.store(on);
    call_timing::routines_on.store(on);
}

namespace {

// The slot where a hash's search starts: the natives' hashes are the game's, any 64 bits.
size_t first_slot(uint64_t hash, size_t slots) {
    // `slots` must be a power of two for the mask to work. The bits are taken from 32 upward
    // because the low bits of a product depend only on the low bits of the hash.
    return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

}  // namespace

const NativeRegistry::IndexEntry* NativeRegistry::Index::find(uint64_t hash) const {
    // Steps from slot to slot, around the end, until the hash or a free slot turns up. It ends for
    // unknown hashes because make_index_locked leaves at least half of the slots free.
    for (size_t at = first_slot(hash, slots.size());; at = (at + 1) & (slots.size() - 1)) {
        const IndexEntry& entry = slots[at];
        if (entry.handler == nullptr) return nullptr;
        if (entry.hash == hash) return &entry;
    }
}

// The caller holds mutex_. Until the first dispatch there is no index, so natives added during
// setup do not each build one.
void NativeRegistry::renew_index_locked() {
    // Made here once the dispatcher has had one, so that a change between two ticks makes it on
    // the changing thread, not in the next tick.
    if (!indexes_.empty()) (void)make_index_locked();
}

const NativeRegistry::Index& NativeRegistry::current_index() {
    // The usual path takes no lock; the acquire pairs with the release in make_index_locked, so
    // the slots are seen filled. The second look, under the lock, keeps two threads from both
    // building the first index.
    if (const Index* index = index_.load(std::memory_order_acquire)) return *index;
    std::lock_guard lock(mutex_);
    if (const Index* index = index_.load(std::memory_order_acquire)) return *index;
    return *make_index_locked();
}

const NativeRegistry::Index* NativeRegistry::make_index_locked() {
    auto made = std::make_unique<Index>();
    size_t slots = 16;
    // At least twice as many slots as natives: 8 fit in 16, while 20 go from 16 over 32 to 64.
    while (slots < 2 * natives_.size())
        slots *= 2;
    made->slots.resize(slots);
    made->handlers.reserve(natives_.size());
    for (const auto& [hash, native] : natives_) {
        size_t at = first_slot(hash, slots);
        while (made->slots[at].handler != nullptr)
            at = (at + 1) & (slots - 1);
        // The handler's address also marks the slot as taken. It is never null here, even for an
        // empty function, since it points to the shared Handler object.
        made->slots[at] = {hash, native.argument_cells, native.result_cells, native.handler.get()};
        made->handlers.push_back(native.handler);
    }
    const Index* index = made.get();
    // Earlier indexes stay in the list, because a dispatcher on another thread may still be using
    // one, or running a handler that only it keeps alive.
    indexes_.push_back(std::move(made));
    index_.store(index, std::memory_order_release);
    return index;
}

void NativeRegistry::dispatch_to(NativeRegistry* self, const uint8_t* call, uint64_t hash) {
    auto* arguments = context_field<uint64_t*>(call, call_context::kArguments);
    auto* results = context_field<uint64_t*>(call, call_context::kResults);
    const auto argument_count = context_field<uint32_t>(call, call_context::kArgumentCount);
    const auto result_capacity = context_field<uint32_t>(call, call_context::kResultCapacity);
    // The natives as they were at the last change, found without the lock: the handlers that a
    // change replaced stay alive with the index that names them.
    const IndexEntry* native = self->current_index().find(hash);
    if (native == nullptr) return;
    // The index holds no names, so the name is looked up under the lock; a native removed in the
    // meantime is shown by its hash.
    const auto layout_error = [&](const std::string& what) {
        std::lock_guard lock(self->mutex_);
        auto named = self->natives_.find(hash);
        self->layout_errors_.push_back(fmt::format(
            "{}: {}",
            named != self->natives_.end() ? named->second.name : fmt::format("{:016x}", hash),
            what));
    };
    // With wrong counts the cells cannot be relied on, so the handler does not run and nothing is
    // recorded but the error.
    if (argument_count != native->argument_cells || result_capacity != call_context::kResultCells) {
        layout_error(fmt::format("{} argument cells and a result capacity of {}", argument_count,
                                 result_capacity));
        return;
    }
    // The game's areas: 64 argument cells and 32 result cells, zeroed before each call.
    if (!all_zero(arguments, argument_count, call_context::kArgumentCells) ||
        !all_zero(results, 0, call_context::kResultCells)) {
        // Unlike wrong counts, this is only noted and the handler still runs. For a native of 3
        // argument cells, cells 3 to 63 and all 32 result cells were looked at.
        layout_error("the cells around the call are not zero");
    }
    NativeContext context{hash, {arguments, argument_count}, {results, call_context::kResultCells}};
    // No lock is held here, so a handler may call the registry, even to replace itself. A native
    // added with an empty handler leaves its results at what they were.
    if (*native->handler) (*native->handler)(context);
    if (self->recording_) {
        char thread[16] = {};
        pthread_getname_np(pthread_self(), thread, sizeof thread);
        const uint32_t result_cells = native->result_cells;
        std::lock_guard lock(self->mutex_);
        // Copied after the handler has run, so the record has the results it wrote, cut to the
        // native's own result cells.
        self->calls_.push_back({hash, std::vector<uint64_t>(arguments, arguments + argument_count),
                                std::vector<uint64_t>(results, results + result_cells), thread});
    }
}

}  // namespace sim
