// The tables folder: the data folder, or the folder that marrowick-tables.txt in the data folder
// names (relative to the data folder, or absolute).
// Threads: any thread.
#pragma once

#include <string>

#include "lib/result.hpp"

namespace marrowick {

// The folder that the data tables are read from: the data folder when marrowick-tables.txt does
// not exist; else the folder its text names (byte-order marks and white space around it taken
// off). "{} names no folder" for a text that names none, "{} names {}, no folder" for a path
// that is no folder, and a failed read with the file's path.
Result<std::string> load_tables_folder(const std::string& data_folder);

}  // namespace marrowick
