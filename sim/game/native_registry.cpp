#include "game/native_registry.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "game/code_writer.hpp"

namespace sim {
namespace {

std::atomic<NativeRegistry*> current_registry{nullptr};

}  // namespace

NativeRegistry* NativeRegistry::current() {
    return current_registry.load();
}

NativeRegistry::NativeRegistry(GameImage& image) : image_(image) {
    current_registry.store(this);
}

NativeRegistry::~NativeRegistry() {
    NativeRegistry* self = this;
    current_registry.compare_exchange_strong(self, nullptr);
}

void NativeRegistry::add(uint64_t hash, const std::string& name, uint32_t argument_cells,
                         uint32_t result_cells, Handler handler) {
    std::lock_guard lock(mutex_);
    auto found = natives_.find(hash);
    if (found != natives_.end()) {
        found->second.name = name;
        found->second.argument_cells = argument_cells;
        found->second.result_cells = result_cells;
        found->second.handler = std::make_shared<const Handler>(std::move(handler));
        return;
    }
    // mov rdx, hash; jmp to the dispatcher
    const uint64_t offset = image_.alloc_stub(24, 8);
    CodeWriter code(image_, offset);
    code.bytes({0x48, 0xBA});
    image_.put<uint64_t>(code.offset(), hash);
    CodeWriter(image_, offset + 10).jump_to(reinterpret_cast<uint64_t>(&NativeRegistry::dispatch));
    natives_.emplace(hash, Native{name, argument_cells, result_cells, static_cast<uint32_t>(offset),
                                  std::make_shared<const Handler>(std::move(handler))});
    order_.push_back(hash);
}

void NativeRegistry::set_handler(uint64_t hash, Handler handler) {
    std::lock_guard lock(mutex_);
    auto found = natives_.find(hash);
    if (found == natives_.end()) throw std::out_of_range(fmt::format("no native {:016x}", hash));
    found->second.handler = std::make_shared<const Handler>(std::move(handler));
}

void NativeRegistry::remove(uint64_t hash) {
    std::lock_guard lock(mutex_);
    natives_.erase(hash);
    order_.erase(std::remove(order_.begin(), order_.end(), hash), order_.end());
}

uint32_t NativeRegistry::handler_offset(uint64_t hash) const {
    std::lock_guard lock(mutex_);
    return natives_.at(hash).offset;
}

void NativeRegistry::write_table(const std::string& folder, uint32_t build) const {
    std::lock_guard lock(mutex_);
    std::ofstream out(folder + "/natives.tsv", std::ios::binary);
    out << "# build " << build << "\n";
    out << "# hash\tname\thandler\targument cells\tresult cells\n";
    for (uint64_t hash : order_) {
        const Native& native = natives_.at(hash);
        out << fmt::format("{:016x}\t{}\t{:x}\t{}\t{}\n", hash, native.name, native.offset,
                           native.argument_cells, native.result_cells);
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

void NativeRegistry::dispatch(marrowick::NativeCall* call, uint64_t hash) {
    NativeRegistry* self = current();
    if (self == nullptr) return;
    std::shared_ptr<const Handler> handler;
    uint32_t result_cells = 0;
    {
        std::unique_lock lock(self->mutex_);
        auto found = self->natives_.find(hash);
        if (found == self->natives_.end()) return;
        const Native& native = found->second;
        result_cells = native.result_cells;
        if (call->argument_count != native.argument_cells ||
            call->result_capacity != marrowick::kResultArea) {
            self->layout_errors_.push_back(
                fmt::format("{}: {} argument cells and a result capacity of {}", native.name,
                            call->argument_count, call->result_capacity));
        }
        handler = native.handler;
    }
    NativeContext context{
        hash, {call->arguments, call->argument_count}, {call->results, marrowick::kResultArea}};
    if (handler && *handler) (*handler)(context);
    if (self->recording_) {
        std::lock_guard lock(self->mutex_);
        self->calls_.push_back(
            {hash, std::vector<uint64_t>(call->arguments, call->arguments + call->argument_count),
             std::vector<uint64_t>(call->results, call->results + result_cells)});
    }
}

}  // namespace sim
