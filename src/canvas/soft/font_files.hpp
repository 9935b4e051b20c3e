// Where the font files of the system are: the folders searched and the map from a lower-cased
// file name to the first file found under that name.
// Threads: any thread; the folders are searched once, on first use.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace marrowick {

using FontFileMap = std::unordered_map<std::string, std::string>;

// /usr/share/fonts, /usr/local/share/fonts, $HOME/.local/share/fonts, $HOME/.fonts,
// $XDG_DATA_HOME/fonts and %SystemRoot%/Fonts, leaving out those whose variable is unset or
// empty.
std::vector<std::string> default_font_folders();

// The folders that the font file map is built from: the default ones, or the replacement.
std::vector<std::string> font_folders();

// Replaces the folders searched; only a call before the map is first built has an effect
// (false after it).
bool replace_font_folders(std::vector<std::string> folders);

// Records every file of the folder and, down to five levels below a listed folder (depth 0),
// of its subfolders, in the order the system lists them; a name already recorded keeps its
// file. Folders that cannot be read are passed over.
void walk_font_folder(const std::string& folder, int depth, FontFileMap& map);

// The map made by walking each folder in turn.
FontFileMap build_font_file_map(const std::vector<std::string>& folders);

// The process's map, built on first use from `font_folders` and never refreshed.
const FontFileMap& find_system_fonts();

}  // namespace marrowick
