// One home, garage or place as the catalogue's files give it and every table holds it.
// Threads: any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/text.hpp"

namespace marrowick {

// Names a home, garage or place; every file writes it as 8 hexadecimal digits.
using PropertyKey = uint32_t;

// Key Lento, the fire-damaged home: no table file may use its key.
inline constexpr PropertyKey kSpecialPropertyKey = 0xFFB7ABC1;

// Where a row came from, and so how it is owned: a home through marrowick-owned.tsv, a garage
// or a place through its game item.
enum class PropertySource : uint32_t {
    Home = 0,    // listings.tsv, a home pack, or Key Lento
    Garage = 1,  // safehouses.tsv
    Place = 2,   // catalogue.tsv
};

struct Property {
    std::string name;
    std::optional<uint32_t> price;  // dollars; none when the price column is empty
    PropertySource source = PropertySource::Home;
    uint32_t kind = 0;  // the kind column of a garage (always 4) or a place; 0 for a home
    PropertyKey key = 0;
    uint32_t item = 0;  // the game's inventory item of a garage or place; 0 for a home
    float x = 0;        // the world position in metres; a home's or garage's entrance
    float y = 0;
    float z = 0;
    bool operator==(const Property&) const = default;
};

// The checks that garages and pack homes share.

// A price from 1 to 2147483647 dollars.
inline bool has_sale_price(const Property& row) {
    return row.price && *row.price >= 1 && *row.price <= 2147483647;
}

// x, y and z are finite and below 100000 m in magnitude.
inline bool has_world_position(const Property& row) {
    const auto near = [](float value) { return std::isfinite(value) && std::fabs(value) < 1e5f; };
    return near(row.x) && near(row.y) && near(row.z);
}

// At most 64 bytes, a character that is not white space, and no control character.
inline bool is_shown_name(std::string_view name) {
    return name.size() <= 64 && !is_blank(name) && !has_control_character(name);
}

}  // namespace marrowick
