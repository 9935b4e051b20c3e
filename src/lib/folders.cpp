#include "lib/folders.hpp"

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "lib/once_cell.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

OnceCell<std::string> recorded_save_folder;
OnceCell<std::string> data_dir_variable;

// Where this thread last looked for the save-folder variable in the process's environment, so
// that the question asked on every tick costs a look at one or two entries instead of a walk of
// every entry with a comparison of names. Found: the environment's array, the entry's index and
// its pointer. Absent: the array, its length and its last entry. The C library's setenv and
// putenv store a new entry pointer in place of an old one or append one at the end, and its
// unsetenv moves the later entries forward: none of them puts the variable in or changes it
// while all of these stay as they were.
struct VariableLook {
    char** environment = nullptr;
    const char* entry = nullptr;  // the "NAME=value" entry; null: the variable was absent
    size_t index = 0;
    size_t length = 0;
    const char* last = nullptr;
};
thread_local VariableLook variable_look;

bool names_variable(const char* entry, std::string_view name) {
    return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

// The variable's value, as getenv answers it. The array is never made shorter in memory, so the
// remembered index and length still lie inside it after an unsetenv.
const char* find_variable(std::string_view name) {
    char** const environment = environ;
    VariableLook& look = variable_look;
    if (environment != nullptr && environment == look.environment) {
        if (look.entry != nullptr) {
            if (environment[look.index] == look.entry) return look.entry + name.size() + 1;
        } else if (environment[look.length] == nullptr &&
                   (look.length == 0 || environment[look.length - 1] == look.last)) {
            return nullptr;
        }
    }
    look = VariableLook{environment, nullptr, 0, 0, nullptr};
    if (environment == nullptr) return nullptr;
    for (size_t at = 0; environment[at] != nullptr; ++at) {
        look.last = environment[at];
        look.length = at + 1;
        if (look.entry == nullptr && names_variable(environment[at], name)) {
            look.entry = environment[at];
            look.index = at;
        }
    }
    return look.entry != nullptr ? look.entry + name.size() + 1 : nullptr;
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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

// The components of a path one after the other: repeated separators, "." components and a
// trailing separator change nothing; a leading separator does. Nothing is copied.
class PathComponents {
public:
    explicit PathComponents(std::string_view path) : path_(path), at_(0) {}
    bool is_absolute() const { return path_.starts_with('/'); }
    // The next component, or none after the last.
    std::optional<std::string_view> next() {
        while (at_ <= path_.size()) {
            size_t end = path_.find('/', at_);
            if (end == std::string_view::npos) end = path_.size();
            const std::string_view component = path_.substr(at_, end - at_);
            at_ = end + 1;
            if (!component.empty() && component != ".") return component;
        }
        return std::nullopt;
    }

private:
    std::string_view path_;
    size_t at_;
};

}  // namespace

std::optional<std::string> find_running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path.string();
}

bool is_same_folder(std::string_view a, std::string_view b) {
    if (a == b) return true;  // the common case, asked at every tick, without the walk
    PathComponents first(a);
    PathComponents second(b);
    if (first.is_absolute() != second.is_absolute()) return false;
    while (true) {
        const std::optional<std::string_view> one = first.next();
        const std::optional<std::string_view> other = second.next();
        if (one != other) return false;
        if (!one) return true;
    }
}

bool is_same_folder(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return !a && !b;
    return is_same_folder(std::string_view(*a), std::string_view(*b));
}

bool is_same_folder(const std::optional<std::string>& a, std::optional<std::string_view> b) {
    if (!a || !b) return !a && !b;
    return is_same_folder(std::string_view(*a), *b);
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
        [] { return choose_data_dir_variable(find_running_executable()); });
}

std::optional<std::string> find_save_folder() {
    if (auto folder = find_save_folder_view()) return std::string(*folder);
    return std::nullopt;
}

std::optional<std::string_view> find_save_folder_view() {
    const char* value = find_variable(pick_data_dir_variable());
    if (value != nullptr && value[0] != '\0') return std::string_view(value);
    if (const std::string* folder = recorded_save_folder.get()) return std::string_view(*folder);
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
