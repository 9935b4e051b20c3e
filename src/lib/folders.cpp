#include "lib/folders.hpp"

#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "lib/once_cell.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

OnceCell<std::string> recorded_save_folder;
OnceCell<std::string> data_dir_variable;

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path.string();
}

// Unicode lower case through the C library's UTF-8 character tables, without touching the
// process's own locale.
char32_t lower_code_point(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (utf8 == locale_t{}) return c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8));
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The components of a path: repeated separators, "." components and a trailing separator
// change nothing; a leading separator does.
std::pair<bool, std::vector<std::string_view>> path_components(std::string_view path) {
    std::vector<std::string_view> components;
    const bool absolute = path.starts_with('/');
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (!component.empty() && component != ".") components.push_back(component);
        start = end + 1;
    }
    return {absolute, std::move(components)};
}

}  // namespace

bool is_same_folder(std::string_view a, std::string_view b) {
    return path_components(a) == path_components(b);
}

bool is_same_folder(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return !a && !b;
    return is_same_folder(std::string_view(*a), std::string_view(*b));
}

std::string join_path(std::string_view folder, std::string_view name) {
    return (std::filesystem::path(folder) / std::filesystem::path(name)).string();
}

std::string find_data_folder(const std::string& mod_folder) {
    std::string nested = join_path(mod_folder, "Marrowick");
    if (is_regular_file(join_path(nested, "natives.tsv"))) return nested;
    return mod_folder;
}

void record_save_folder(std::string folder) {
    recorded_save_folder.set(std::move(folder));
}

std::string choose_data_dir_variable(const std::optional<std::string>& executable) {
    if (!executable) return "VUNT_DATA_DIR";
    std::string name = std::filesystem::path(*executable).filename().string();
    std::string lowered;
    for (char c : name)
        lowered.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
    return lowered == "pellmar-amd.exe" ? "TROSK_DATA_DIR" : "VUNT_DATA_DIR";
}

const std::string& pick_data_dir_variable() {
    return data_dir_variable.get_or_init(
        [] { return choose_data_dir_variable(running_executable()); });
}

std::optional<std::string> find_save_folder() {
    const char* value = std::getenv(pick_data_dir_variable().c_str());
    if (value != nullptr && value[0] != '\0') return std::string(value);
    if (const std::string* folder = recorded_save_folder.get()) return *folder;
    return std::nullopt;
}

Result<std::string> make_save_path(std::string_view file_name) {
    auto folder = find_save_folder();
    if (!folder) return fail("the launcher names no save folder: what the owner has is not known");
    return join_path(*folder, file_name);
}

std::string normalise_path(std::string_view text) {
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t start = at;
        char32_t c = next_code_point(text, at);
        if (c == 0xFFFD && at - start != 3) {
            out.append(text.substr(start, at - start));  // bytes that are not UTF-8 stay
            continue;
        }
        if (c == '/') c = '\\';
        append_utf8(out, lower_code_point(c));
    }
    return out;
}

}  // namespace marrowick
