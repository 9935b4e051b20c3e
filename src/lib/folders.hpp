// The data folder, the save folder where the per-profile files live, and paths in them.
// Threads: any thread, but see `record_save_folder`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace marrowick {

// A name joined to a folder; an absolute name replaces the folder.
std::string join_path(std::string_view folder, std::string_view name);

// The mod folder's subfolder "Marrowick" when it holds a regular file natives.tsv, else the
// mod folder itself.
std::string find_data_folder(const std::string& mod_folder);

// Start-up records the save folder once, on the start thread; later calls change nothing.
void record_save_folder(std::string folder);

// The path of the running executable (the game's), or none when the system does not tell.
std::optional<std::string> find_running_executable();

// The environment variable that may name another save folder, chosen once per process.
const std::string& pick_data_dir_variable();

// The same choice for a given executable path (none when it could not be found).
std::string choose_data_dir_variable(const std::optional<std::string>& executable);

// The save folder: the save-folder variable's value when it is set and not empty, else the
// folder that start-up recorded, else none.
std::optional<std::string> find_save_folder();
// The same without a copy; the view lasts until the variable is set again.
std::optional<std::string_view> find_save_folder_view();

Result<std::string> make_save_path(std::string_view file_name);

// Whether two paths name one folder, compared component by component: repeated separators,
// "." components and a trailing separator change nothing.
bool is_same_folder(std::string_view a, std::string_view b);
// Two folders that may be absent: both absent, or both present and the same folder.
bool is_same_folder(const std::optional<std::string>& a, const std::optional<std::string>& b);
bool is_same_folder(const std::optional<std::string>& a, std::optional<std::string_view> b);

// The written form that two save-folder paths are compared by.
std::string normalise_path(std::string_view text);

}  // namespace marrowick
