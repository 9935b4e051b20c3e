// Key Lento, the fire-damaged home: whether it may be listed now, and its row.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "property_rows/property.hpp"

namespace marrowick {

inline constexpr uint32_t kSpecialListedPrice = 75000;

// True while Key Lento may be listed and its key counts as owned; false at start. Only its
// tick changes it.
bool special_property_available();
// Sets the flag and answers its value before.
bool exchange_special_property_available(bool available);

// Inserts the Key Lento row with the price just before the first garage (at the end when there
// is none).
void make_special_property_entry(std::vector<Property>& rows, uint32_t price);

// The key list without Key Lento while it is unavailable.
std::vector<PropertyKey> drop_unavailable_special_key(std::vector<PropertyKey> keys);

}  // namespace marrowick
