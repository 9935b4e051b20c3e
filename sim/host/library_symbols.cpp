#include "host/library_symbols.hpp"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace sim {
namespace {

template <class T>
bool read_at(const std::vector<char>& file, uint64_t offset, T& value) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return true;
}

}  // namespace

std::optional<uintptr_t> find_library_symbol(const std::string& path, const void* exported,
                                             const std::string& name) {
    Dl_info info{};
    if (dladdr(exported, &info) == 0 || info.dli_fbase == nullptr) return std::nullopt;
    // Read in one piece: a library built with the sanitizers is some hundred megabytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> file;
    if (const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1; size > 0) {
        file.resize(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(file.data(), size)) file.clear();
    }
    Elf64_Ehdr header{};
    if (!read_at(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        return std::nullopt;
    }
    for (uint16_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols{};
        if (!read_at(file, header.e_shoff + uint64_t{i} * header.e_shentsize, symbols)) break;
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_entsize == 0) continue;
        Elf64_Shdr strings{};
        if (!read_at(file, header.e_shoff + uint64_t{symbols.sh_link} * header.e_shentsize,
                     strings)) {
            break;
        }
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += symbols.sh_entsize) {
            Elf64_Sym symbol{};
            if (!read_at(file, symbols.sh_offset + at, symbol)) break;
            if (symbol.st_value == 0 || symbol.st_name >= strings.sh_size) continue;
            const char* text = file.data() + strings.sh_offset + symbol.st_name;
            const size_t room = strings.sh_size - symbol.st_name;
            if (strnlen(text, room) == name.size() &&
                name.compare(0, name.size(), text, name.size()) == 0) {
                return reinterpret_cast<uintptr_t>(info.dli_fbase) + symbol.st_value;
            }
        }
    }
    return std::nullopt;
}

}  // namespace sim
