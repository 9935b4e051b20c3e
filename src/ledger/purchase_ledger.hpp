// marrowick-ledger.tsv in the save folder: the append-only record of every money step of a
// purchase. A line is written before the game is asked to move money or an item, and another
// once the game confirmed it, so that after a crash or a closed game the purchases of the
// current save set that were left unfinished, and whether their money was taken, can be told
// from the file alone.
// Threads: `open_purchase_ledger` and `set_ledger_path` the start thread, before the tick;
// `append_ledger_event` the writer thread for a purchase's lines (lib/writer.hpp) and the script
// thread for the closing line of an entry whose item is held; the rest the script thread; the
// texts any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

inline constexpr std::string_view kLedgerFileName = "marrowick-ledger.tsv";
inline constexpr std::string_view kLedgerHeader =
    "# marrowick ledger 2: time, save set, key, item, price, paying inventory, event, "
    "transaction";

enum class PurchaseEvent : uint8_t {
    AskedToPay,  // the game was asked to spend the price; the money is not known to be taken
    Paid,        // the money was seen taken, or the player said so in a review
    NotPaid,     // the player said in a review that the money was not taken
    AskedToAdd,  // the game was asked to add the property's item; the money was taken
    Added,       // the purchase is complete
    NotAdded,    // the money was taken but the ownership could not be confirmed
};

// The event as the file writes it ("asked to pay", "paid", ...).
std::string_view purchase_event_text(PurchaseEvent event);

// The state of a key's unfinished purchase, numbered as the purchase review passes it.
enum class MoneyState : uint32_t { MoneyNotTaken = 0, MoneyTaken = 1 };

struct UnfinishedPurchase {
    MoneyState money_taken = MoneyState::MoneyNotTaken;
    uint32_t item = 0;
    uint32_t price = 0;
    uint64_t payer = 0;  // the paying inventory of its last line
    bool operator==(const UnfinishedPurchase&) const = default;
};

// The unfinished purchases of one save set by key; a key that is absent has nothing open.
using UnfinishedPurchases = std::map<PropertyKey, UnfinishedPurchase>;

// What every line of one purchase repeats: its save set, key, item, price and payer.
struct LedgerSubject {
    std::string save_set;
    PropertyKey key = 0;
    uint32_t item = 0;
    uint32_t price = 0;
    uint64_t payer = 0;  // the paying inventory
};

// One line of the file.
struct LedgerRecord {
    uint64_t time = 0;  // Unix seconds; 0 for a clock before 1970
    LedgerSubject subject;
    PurchaseEvent event = PurchaseEvent::AskedToPay;
    std::optional<uint32_t> transaction;  // the game's request id, only for "asked to add"
};

// The line of a record, with its line feed.
std::string format_ledger_line(const LedgerRecord& record);

// One line without its line end, checked field by field: "incomplete purchase record",
// "invalid purchase key", "invalid purchase item", "invalid purchase price", "invalid purchase
// record" or "unknown purchase event".
Result<LedgerRecord> parse_ledger_record(std::string_view line);

// The replay of a whole file for one save set: the header (and its line end) first, a line
// feed last ("unknown or incomplete purchase ledger"), every line checked, also those of other
// save sets, which open or close nothing.
Result<UnfinishedPurchases> parse_purchase_ledger(std::string_view text, std::string_view save_set);

// The profile that ledger lines belong to: the save-folder variable's value when it is set,
// UTF-8 and not empty, else the folder of the running game, else "unknown".
std::string current_save_set();

// Equal after `normalise_path`.
bool is_same_save_set(std::string_view a, std::string_view b);

// Whether the lines of the save set read back: a tab or a line feed in its text would split
// the line's fields.
bool can_record_save_set(std::string_view save_set);

// Start-up's step: a missing (or empty) ledger gets its header through the atomic write; then
// the file is read and replayed, which checks it. "cannot start purchase ledger: {}" for a
// failed read or write, or the replay's text.
Status open_purchase_ledger(const std::string& save_folder);

// Records the path of the save folder's ledger; the first call wins.
void set_ledger_path(const std::string& save_folder);

// The recorded path, or none.
const std::string* ledger_path();

// The unfinished purchases of the current save set: "no ledger", "cannot read purchase ledger:
// {}" or the replay's text.
Result<UnfinishedPurchases> read_purchase_ledger();

// The ledger open for the appends of one purchase; closed when it goes.
class LedgerFile {
public:
    LedgerFile() = default;
    LedgerFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~LedgerFile();
    LedgerFile(LedgerFile&& other) noexcept;
    LedgerFile& operator=(LedgerFile&& other) noexcept;
    LedgerFile(const LedgerFile&) = delete;
    LedgerFile& operator=(const LedgerFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    void close();

private:
    int fd_ = -1;
    std::string path_;
};

struct LedgerUpdate {
    LedgerFile file;
    std::optional<UnfinishedPurchase> entry;  // the key's unfinished purchase
};

// Opens the existing ledger for reading and appending (it is never created here), reads and
// replays it and gives the key's entry with the file: "no ledger", "cannot update purchase
// ledger: {}" or the replay's text, the file closed then.
Result<LedgerUpdate> open_ledger_for_update(PropertyKey key);

// Appends one line with one write and flushes it to disk. A failed or short write or flush
// cuts the file back to its length before, so that the file always replays; the failure is
// logged with the line ("buy: ledger write failed ({}), check: {}") and answered as "cannot
// save payment history: {}". A line that would not read back is never written.
Status append_ledger_event(LedgerFile& file, const LedgerSubject& subject, PurchaseEvent event,
                           std::optional<uint32_t> transaction = std::nullopt);

}  // namespace marrowick
