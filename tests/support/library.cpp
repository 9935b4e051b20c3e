/*
 * Loads the built library, finds its entry function by name and gives tests the addresses of its
 * other symbols. Failures are thrown as runtime errors, so a constructed object has a usable
 * entry.
 */
#include "support/library.hpp"

#include <dlfcn.h>

#include <stdexcept>

#include "host/library_symbols.hpp"

namespace testing_support {

std::string built_library_path() {
#ifdef MARROWICK_LIBRARY
    return MARROWICK_LIBRARY;
#else
    throw std::runtime_error("this test program was not built with the library's path");
#endif
}

LoadedLibrary::LoadedLibrary(const std::string& path) : path_(path) {
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // rather than a later call; RTLD_LOCAL keeps its names from libraries loaded afterwards.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
    entry_ = reinterpret_cast<Entry>(dlsym(handle_, "wyndrel_mod_entry"));
    if (entry_ == nullptr) throw std::runtime_error("no wyndrel_mod_entry in " + path);
}

// The library stays mapped: its threads and the game's patched code may still run in it.
LoadedLibrary::~LoadedLibrary() = default;

uintptr_t LoadedLibrary::symbol_address(const char* name) const {
    const std::optional<uintptr_t> address = sim::find_library_symbol(path_, entry(), name);
    if (!address)
        throw std::runtime_error(std::string("the library's symbol table has no ") + name);
    return *address;
}

uint8_t LoadedLibrary::enter(sim::HostTable* host, sim::HostCallbacks* callbacks) const {
    return entry_(host, callbacks);
}

}  // namespace testing_support
