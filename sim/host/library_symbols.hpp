// The functions of a loaded library by their names in the library file's own symbol table
// (.symtab), which the library keeps but does not export: the library exports only its entry.
// The demo and the end-to-end tests use it to post a notice the way a feature of the library
// would, until a feature that posts one on its own is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// The address of `name` in the library loaded from `path`, found through one of its exports
// (`exported`, for the library's load address); none when the file has no symbol table or no
// such symbol.
std::optional<uintptr_t> find_library_symbol(const std::string& path, const void* exported,
                                             const std::string& name);

}  // namespace sim
