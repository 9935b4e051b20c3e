/*
 * Holds one process-wide pointer that is borrowed, never freed here; release and acquire ordering
 * let a thread that sees the object see its earlier setup too.
 */
#include "lib/write_faults.hpp"

#include <atomic>

namespace marrowick {
namespace {

std::atomic<WriteFaults*> replaced_faults{nullptr};

}  // namespace

void replace_write_faults(WriteFaults* faults) {
    replaced_faults.store(faults, std::memory_order_release);
}

int injected_write_fault(WriteStep step, const std::string& target) {
    WriteFaults* faults = replaced_faults.load(std::memory_order_acquire);
    return faults == nullptr ? 0 : faults->fault_at(step, target);
}

}  // namespace marrowick
