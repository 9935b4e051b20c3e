// Whether a home or garage of the property table is owned, and by which ownership: a home by its
// row of the owned file (when it was bought, for how much), a garage by the receipt item that one
// of the protagonists holds. That ownership names the place in the files that keep a place's
// edits, so that what was saved for an earlier ownership of the same home is never taken for
// this one's.
// Threads: the script thread only (natives).
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "catalogue/packs/property.hpp"
#include "lib/result.hpp"

namespace marrowick {

// A home's purchase row: its time (Unix seconds) and the price paid.
struct HomeReceipt {
    uint64_t time = 0;
    uint32_t price = 0;
    bool operator==(const HomeReceipt&) const = default;
};

// The GUID of a garage's receipt item.
struct GarageReceipt {
    std::array<uint8_t, 16> guid{};
    bool operator==(const GarageReceipt&) const = default;
};

// The ownership of one owned place. Two are the same place when they are of one kind and equal.
using PlaceIdentity = std::variant<HomeReceipt, GarageReceipt>;

// A home answers its purchase row (`read_owned_receipt`), a garage the GUID of its receipt item
// (`is_garage_owned`), a place of the catalogue "Not a listing"; every failure is its text.
Result<PlaceIdentity> check_listing_owned(const Property& row);

}  // namespace marrowick
