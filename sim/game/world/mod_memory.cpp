#include "game/world/mod_memory.hpp"

#include <sys/uio.h>
#include <unistd.h>

namespace sim {

bool read_mod_memory(uint64_t address, void* destination, size_t length) {
    if (length == 0) return true;
    iovec local{destination, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(length);
}

bool write_mod_memory(uint64_t address, const void* source, size_t length) {
    if (length == 0) return true;
    iovec local{const_cast<void*>(source), length};
    iovec remote{reinterpret_cast<void*>(address), length};
    return process_vm_writev(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(length);
}

}  // namespace sim
