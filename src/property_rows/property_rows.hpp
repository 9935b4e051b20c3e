// The eight-column row format of catalogue.tsv, listings.tsv and safehouses.tsv (and of the
// rows of a home pack): key, kind, item, x, y, z, price and name, separated by single tabs.
// Threads: any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The headers, each the first line of its file; which one a text is read with decides the rule
// on kind and item and the source of its rows.
inline constexpr std::string_view kCatalogueHeader = "# marrowick catalogue 2";
inline constexpr std::string_view kListingsHeader = "# marrowick listings 1";
inline constexpr std::string_view kSafehousesHeader = "# marrowick safehouses 1";

// Read with the catalogue header: places of any kind and item. With the listings header: homes
// of kind 5 and item 0 whose names hold a character that is not white space and no control
// character. With the safehouses header: garages of kind 4 whose item is neither 0 nor
// FFFFFFFF. The first bad row is the failure ("line {}: {}"); there are no partial results.
Result<std::vector<Property>> parse_property_rows(std::string_view text, std::string_view header);

// The rows of a whole home pack, read as a listings file whose lines keep the pack's numbers;
// the pack's own first line is passed over, and the names are left to the pack's own checks.
Result<std::vector<Property>> parse_pack_rows(std::string_view text);

// The rows of folder/file name; a missing file gives no rows. A read failure is "{}: {}" with
// the full path, a parse failure "{}: {}" with the file name alone.
Result<std::vector<Property>> read_property_file(const std::string& folder,
                                                 std::string_view file_name,
                                                 std::string_view header);

}  // namespace marrowick
