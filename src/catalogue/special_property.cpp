/*
 * Keeps the flag that says whether Key Lento is available, and builds its row. The flag and the
 * tables are separate: changing one doesn't update the other.
 */
#include "catalogue/special_property.hpp"

#include <algorithm>
#include <atomic>

namespace marrowick {
namespace {

std::atomic<bool> available{false};

}  // namespace

bool special_property_available() {
    return available.load(std::memory_order_acquire);
}

bool exchange_special_property_available(bool value) {
    return available.exchange(value, std::memory_order_acq_rel);
}

void make_special_property_entry(std::vector<Property>& rows, uint32_t price) {
    // Doesn't look for an existing row. Callers make sure there is none, by erasing it first or by
    // refusing files that use the key.
    Property entry;
    entry.name = "Key Lento";
    entry.price = price;
    entry.source = PropertySource::Home;
    entry.key = kSpecialPropertyKey;
    entry.x = -2352.7f;
    entry.y = -5522.4f;
    entry.z = 7.0f;
    const auto first_garage = std::find_if(rows.begin(), rows.end(), [](const Property& row) {
        return row.source == PropertySource::Garage;
    });
    rows.insert(first_garage, std::move(entry));
}

std::vector<PropertyKey> drop_unavailable_special_key(std::vector<PropertyKey> keys) {
    if (!special_property_available()) std::erase(keys, kSpecialPropertyKey);
    return keys;
}

}  // namespace marrowick
