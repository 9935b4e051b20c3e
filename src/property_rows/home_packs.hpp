// Home packs: the .tsv files of the folder "packs" in the tables folder, each a first line of
// seven words ("# marrowick homes 1 <pack id> <revision> core=1") and 1 to 32 homes in the
// listings format, keyed by the pack id in their upper 16 bits.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The homes of one pack file named `name` (without its extension), checked against the rows
// already listed; the failure carries no name.
Result<std::vector<Property>> parse_home_pack(std::string_view name, std::string_view text,
                                              const std::vector<Property>& listed);

// Appends the homes of every pack, in path order, to the rows and answers how many it added;
// logs "packs: {}" with the first line of each pack taken. The first bad pack fails the whole
// load ("packs/{}: {}" with its name); a missing packs folder adds nothing.
Result<size_t> load_listing_packs(const std::string& tables_folder, std::vector<Property>& rows);

}  // namespace marrowick
