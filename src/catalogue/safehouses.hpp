// The garages of safehouses.tsv, merged into the property table's rows.
// Threads: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "property_rows/property.hpp"
#include "settings/settings.hpp"

namespace marrowick {

inline constexpr std::string_view kSafehousesFileName = "safehouses.tsv";

// Validates each garage in file order and appends it, after removing every row of its key. A
// garage may replace only a place of the same key, kind 4 and item.
Status merge_safehouse_rows(std::vector<Property>& rows, const std::vector<Property>& garages);

// The property table's rows: a copy of the listing rows without the places of kind 5 and item
// 85E736E9, the garages of safehouses.tsv (unless there is no tables folder or the settings
// switch garages off), and the home prices by the settings.
Result<std::vector<Property>> read_safehouses(const std::vector<Property>& listing_rows,
                                              const std::optional<std::string>& tables_folder,
                                              const Settings& settings);

}  // namespace marrowick
