#include "lib/state_files.hpp"

#include <filesystem>
#include <map>
#include <mutex>

namespace marrowick {
namespace {

struct KnownTexts {
    std::mutex mutex;
    std::map<std::string, std::optional<std::string>> by_path;
};

KnownTexts& known_texts() {
    static auto* texts = new KnownTexts();
    return *texts;
}

}  // namespace

void remember_state_text(const std::string& path, std::optional<std::string> text) {
    KnownTexts& known = known_texts();
    std::lock_guard lock(known.mutex);
    known.by_path.insert_or_assign(path, std::move(text));
}

bool is_last_known_state_text(const std::string& path, const std::optional<std::string>& text) {
    KnownTexts& known = known_texts();
    std::lock_guard lock(known.mutex);
    auto found = known.by_path.find(path);
    return found == known.by_path.end() || found->second == text;
}

std::string backup_path_for(const std::string& path) {
    return std::filesystem::path(path).replace_extension("bak").string();
}

}  // namespace marrowick
