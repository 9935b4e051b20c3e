// The directory's records refresh: a new snapshot of what the open directory shows, built on
// the script thread when the directory opens and after each command that changes files,
// ownership or settings.
//
// Until the listings are built, a snapshot holds the settings, whether the owned file reads,
// and the buyer's funds; it lists no home or garage.
// Threads: the script thread only (natives).
#pragma once

#include "directory/model/directory_records.hpp"

namespace marrowick {

DirectoryRecordsHandle refresh_directory_records();

}  // namespace marrowick
