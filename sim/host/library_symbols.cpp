/*
 * Turns a symbol's name into its address in the running process: the loader supplies the library's
 * base address, the file on disk the symbol's offset. The lookup walks the section headers to a
 * symbol table and its linked string table, reading through a bounds-checked file view, so a cut
 * file ends in no answer. The path must name the same build that is loaded, or the offsets do not
 * fit.
 */
#include "host/library_symbols.hpp"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace sim {
namespace {

// The file's bytes from `offset` on: only the parts that the lookup reads, since a library
// built with the sanitizers and debug information runs to hundreds of megabytes.
class FileBytes {
public:
    // Opening at the end makes tellg the file's size; a file that does not open keeps size 0.
    explicit FileBytes(const std::string& path) : in_(path, std::ios::binary | std::ios::ate) {
        if (in_) size_ = static_cast<uint64_t>(in_.tellg());
    }
    bool read(uint64_t offset, void* into, uint64_t count) {
        // Subtracting avoids the wrap that offset + count could have: size 100, offset 90 and
        // count 20 leave 10 bytes, so the read is refused.
        if (offset > size_ || size_ - offset < count) return false;
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(into), static_cast<std::streamsize>(count));
        return static_cast<bool>(in_);
    }
    template <class T>
    bool read(uint64_t offset, T& value) {
        return read(offset, &value, sizeof(T));
    }
    // A section's bytes, or none when the file is shorter.
    std::optional<std::vector<char>> section(const Elf64_Shdr& header) {
        if (header.sh_offset > size_ || size_ - header.sh_offset < header.sh_size) {
            return std::nullopt;
        }
        std::vector<char> bytes(header.sh_size);
        if (!read(header.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
        return bytes;
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

}  // namespace

std::optional<uintptr_t> find_library_symbol(const std::string& path, const void* exported,
                                             const std::string& name) {
    Dl_info info{};
    if (dladdr(exported, &info) == 0 || info.dli_fbase == nullptr) return std::nullopt;
    FileBytes file(path);
    Elf64_Ehdr header{};
    if (!file.read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        return std::nullopt;
    }
    for (uint16_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols{};
        if (!file.read(header.e_shoff + uint64_t{i} * header.e_shentsize, symbols)) break;
        // The entry size check also keeps the step of the loop below above zero.
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_entsize < sizeof(Elf64_Sym)) continue;
        Elf64_Shdr strings{};
        // A symbol table's sh_link is the section index of its string table.
        if (!file.read(header.e_shoff + uint64_t{symbols.sh_link} * header.e_shentsize, strings)) {
            break;
        }
        const auto table = file.section(symbols);
        const auto names = file.section(strings);
        if (!table || !names) break;
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= table->size(); at += symbols.sh_entsize) {
            Elf64_Sym symbol{};
            std::memcpy(&symbol, table->data() + at, sizeof symbol);
            if (symbol.st_value == 0 || symbol.st_name >= names->size()) continue;
            const char* text = names->data() + symbol.st_name;
            const size_t room = names->size() - symbol.st_name;
            // The length is bounded by the table's end and compared first, so a longer name that
            // merely begins with the wanted one does not match.
            if (strnlen(text, room) == name.size() &&
                name.compare(0, name.size(), text, name.size()) == 0) {
                // Base 0x7f0000000000 and value 0x1234 give 0x7f0000001234.
                return reinterpret_cast<uintptr_t>(info.dli_fbase) + symbol.st_value;
            }
        }
    }
    return std::nullopt;
}

}  // namespace sim
