/*
 * Proves ownership of a home by its purchase receipt and of a garage by its item's guid, then
 * folds either proof into one 64-bit key. Both public checks share one switch and differ only in
 * the reader they pass for homes.
 */
#include "listings/listing_checks.hpp"

#include <cstring>

#include "inventory/item_ownership.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {
namespace {

constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325;
constexpr uint64_t kFnvPrime = 0x100000001b3;
constexpr uint64_t kGarageReceiptBit = uint64_t{1} << 63;

uint64_t receipt_word(const ItemGuid& guid, size_t at) {
    uint64_t word = 0;
    // Copied rather than cast, since the guid's bytes need not be aligned for a 64-bit read;
    // offsets 0 and 8 together cover sixteen bytes.
    std::memcpy(&word, guid.data() + at, sizeof word);
    return word;
}

Result<ListingOwnership> check_owned_by(const Property& row,
                                        Result<OwnedReceipt> (*read_receipt)(PropertyKey)) {
    switch (row.source) {
        case PropertySource::Home: {
            // Only homes use the reader passed in; a garage is looked up the same way by both
            // checks.
            auto receipt = read_receipt(row.key);
            if (!receipt) return fail(receipt.error());
            return ListingOwnership{row.source, receipt->time, receipt->price};
        }
        case PropertySource::Garage: {
            auto guid = is_garage_owned(row.item);
            if (!guid) return fail(guid.error());
            return ListingOwnership{row.source, receipt_word(*guid, 0), receipt_word(*guid, 8)};
        }
        case PropertySource::Place:
            break;
    }
    return fail("Not a listing");
}

}  // namespace

Result<ListingOwnership> check_listing_owned(const Property& row) {
    return check_owned_by(row, read_owned_receipt_afresh);
}

Result<ListingOwnership> check_listing_owned_kept(const Property& row) {
    return check_owned_by(row, read_owned_receipt);
}

uint64_t owner_receipt_key(const ListingOwnership& proof) {
    if (proof.source != PropertySource::Garage) return proof.first;
    uint8_t bytes[16];
    // Undoes the copy made by receipt_word, so the hash runs over the bytes in their stored order.
    std::memcpy(bytes, &proof.first, 8);
    std::memcpy(bytes + 8, &proof.second, 8);
    uint64_t hash = kFnvOffsetBasis;
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= kFnvPrime;
    }
    return hash | kGarageReceiptBit;
}

}  // namespace marrowick
