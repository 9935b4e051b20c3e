// Where the for-sale signs stand: signs.tsv of the tables folder, read at start-up into one
// shared list behind a reader-writer lock and found there by key, else a fixed spot beside each
// home's entrance; and
// which properties are for sale here, with a sign and a prompt.
// Threads: `load_signs_table` the start thread; the rest any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "owned/owned_keys.hpp"
#include "property_rows/property.hpp"
#include "sale_sign/sale_sign.hpp"

namespace marrowick {

inline constexpr std::string_view kSignsHeader = "# marrowick signs 1";

// The rows of a whole signs.tsv text in file order; the failure is "missing signs header",
// "invalid sign at line {}" or "duplicate sign for {:08x}".
Result<std::vector<SaleSign>> parse_signs_table(std::string_view text);

// Start-up: replaces the table with signs.tsv of the tables folder (a missing file gives no
// rows) and sets `properties_changed`. "{} custom sign positions", or the failure, which leaves
// the table as it was.
Result<std::string> load_signs_table(const std::string& tables_folder);

// The sign of a listed home (a listing, a pack home or Key Lento): its row of the table, else
// beside its entrance, 0.655 m lower on x and 0.9 m lower on z, heading 0. None for a garage
// or a place.
std::optional<SaleSign> sale_sign_position(const Property& property);

// A listed home with a price (0 counts) that the offers table offers and that is not owned.
bool is_for_sale_here(const Property& property, const OwnedKeys& owned);

}  // namespace marrowick
