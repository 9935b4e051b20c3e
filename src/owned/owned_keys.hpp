// What every feature asks of the owned file: which keys are owned (cached for under a second),
// whether one key is owned, the receipts and records, the home credit, and the owned homes
// near a point.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "catalogue/packs/property.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "owned/owned_file.hpp"

namespace marrowick {

// The keys of the purchase rows in file order; none when the file does not exist. A read is
// kept for under one second per save folder; the program's own writes drop it.
Result<std::vector<PropertyKey>> owned_keys();

// `owned_keys` without Key Lento while it is unavailable.
Result<std::vector<PropertyKey>> visible_owned_keys();

// Drops the kept read: the next `owned_keys` reads the file again.
void forget_owned_keys();

// The keys of the file at the path, read afresh; no file gives none, a parse failure is
// "{}: {}" with the path.
Result<std::vector<PropertyKey>> read_owned_keys(const std::string& path);

// Whether the key has a purchase row, read afresh (no file: false).
Result<bool> is_key_owned(PropertyKey key);

// The receipt of the key's row; "Key Lento unavailable" for Key Lento while it is.
Result<OwnedReceipt> read_owned_receipt(PropertyKey key);

// A record for every purchase row in file order; the file must exist and begin with the
// header, and each row must have its receipt.
Result<std::vector<OwnedRecord>> read_owned_records();

// A record for every owned key after the full validation; none when the file does not exist.
Result<std::vector<OwnedRecord>> read_owned_records_strict();

// The home credit in dollars; 0 without a file or a credit line.
Result<uint32_t> read_home_credit();

// Copies of the owned homes' rows of the property table within the radius (metres, straight
// line), nearest first; rows at the same distance keep their table order.
Result<std::vector<Property>> find_owned_properties_near(Vector3 point, float radius);

}  // namespace marrowick
