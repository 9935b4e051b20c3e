// The real libmarrowick.so, loaded with dlopen the way Wyndrel loads it.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_double.hpp"

namespace testing_support {

class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    uint8_t enter(sim::HostTable* host, sim::HostCallbacks* callbacks) const;
    // The library's one export.
    void* entry() const { return reinterpret_cast<void*>(entry_); }
    // A function or variable of the library by its name in the library's symbol table (the
    // library exports nothing but its entry); throws when the table has none, which fails the test.
    uintptr_t symbol_address(const char* name) const;
    template <class T>
    T symbol(const char* name) const {
        return reinterpret_cast<T>(symbol_address(name));
    }

private:
    std::string path_;
    void* handle_ = nullptr;
    using Entry = uint8_t (*)(sim::HostTable* host, sim::HostCallbacks* callbacks);
    Entry entry_ = nullptr;
};

// The path of the library that this build made.
std::string built_library_path();

}  // namespace testing_support
