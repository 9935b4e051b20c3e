// marrowick-owned.tsv in the save folder: the homes the player owns, one purchase row each
// (time, key, price, name), at most one "# credit" line with the home credit in dollars, and a
// "# retired" line for each home sold. The reads validate it; every change re-reads it, refuses
// when it is not the text this program last read or wrote there, keeps the text it replaces in
// marrowick-owned.bak and replaces the file atomically.
// Threads: any thread; the program's changes are the writer thread's (a purchase's row, a
// credit purchase, a home's sale).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

inline constexpr std::string_view kOwnedFileName = "marrowick-owned.tsv";
inline constexpr std::string_view kOwnedHeader = "# marrowick owned 1: time, key, price, name";

// What a purchase row says of one home: when it was bought (Unix seconds) and for how much.
struct OwnedReceipt {
    uint64_t time = 0;
    uint32_t price = 0;
    bool operator==(const OwnedReceipt&) const = default;
};

struct OwnedRecord {
    PropertyKey key = 0;
    uint64_t time = 0;
    uint32_t price = 0;
    bool operator==(const OwnedRecord&) const = default;
};

// A home paid from the home credit: its row is added and the price taken from the credit.
struct CreditPurchase {
    uint32_t price = 0;
    std::string name;
};
// A home sold for credit, with the receipt the seller saw: its row is retired and the sale
// credit added.
struct HomeSale {
    OwnedReceipt receipt;
};
using OwnershipChange = std::variant<CreditPurchase, HomeSale>;

// The keys of the purchase rows in file order, after validating the whole text.
Result<std::vector<PropertyKey>> parse_owned(std::string_view text);

// The credit of the first "# credit" line; 0 without one.
Result<uint32_t> parse_home_credit(std::string_view text);

// The receipt of the key's purchase row.
Result<OwnedReceipt> find_owned_receipt(std::string_view text, PropertyKey key);

// A record for every purchase row in file order, as the lenient readers take the text: its
// first line must be the header ("unknown owner file"; the last line feed is not required), a
// row without a readable key is "invalid owner", and each row has the receipt that
// `find_owned_receipt` finds for its key, or its failure. One pass, whatever the rows.
Result<std::vector<OwnedRecord>> parse_owned_records(std::string_view text);

// The time for a new row of the key: now, but after every retired purchase of the key.
Result<uint64_t> next_purchase_time(std::string_view text, PropertyKey key);

// The file's text, or none when it does not exist; a failure is "{}: {}" with the path.
Result<std::optional<std::string>> read_owned_text(const std::string& path);

// Replaces the file with the new text after the re-read and compare: it must still be the
// expected text (none: no file), and the text this program last read or wrote there. The old
// text goes to the backup first. A new text that would not read back is never written.
Status write_owned(const std::string& path, const std::optional<std::string>& expected,
                   const std::string& new_text);

// Builds and writes the changed file for a credit purchase or a sale.
Status commit_ownership_change(const std::string& path, PropertyKey key,
                               const OwnershipChange& change);

// The changes of the save folder's owned file. After a success the next `owned_keys` reads the
// file again; a failure leaves the file as it was.
// A home paid from checking or claimed for free. A row whose money is already taken asks for the
// file's lock again while another game holds it, for up to `lock_patience`, on the writer thread.
Status record_purchase(PropertyKey key, uint32_t price, std::string_view name,
                       Duration lock_patience = Duration::zero());
Status record_credit_purchase(PropertyKey key, uint32_t price, std::string_view name);
Status record_home_sale(PropertyKey key, uint64_t receipt_time, uint32_t receipt_price);

}  // namespace marrowick
