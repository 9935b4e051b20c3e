// marrowick-owned.tsv: its reading and its changes.
//
// Sections:
//   1. Lines and fields
//   2. Reading a text
//   3. The re-read, compare, backup and write
//   4. The changes
#include "owned/owned_file.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "owned/owned_keys.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// ---- 1. Lines and fields -------------------------------------------------------------------

constexpr std::string_view kCreditPrefix = "# credit\t";
constexpr std::string_view kRetiredPrefix = "# retired\t";
// Reserved as no valid time: `next_purchase_time` adds 1 to a retired time, and this value would
// wrap to 0. Both readers of retired lines therefore refuse it.
constexpr uint64_t kNoTime = std::numeric_limits<uint64_t>::max();

// A key field: 1 to 8 hexadecimal digits after an optional "+".
std::optional<PropertyKey> parse_key_field(std::string_view text) {
    // Zero passes here; `parse_purchase_row` is the one that refuses it.
    auto key = parse_hex_digits(text, 8);
    if (!key) return std::nullopt;
    return static_cast<PropertyKey>(*key);
}

// Built with eight lowercase digits and the closing tab, so a plain prefix match finds the lines
// of exactly this key. Key 0x1a2b gives "# retired", a tab, "00001a2b" and a tab. `parse_retired`
// insists on the same spelling, otherwise a retired line could be valid and still be missed by
// this match.
std::string retired_prefix(PropertyKey key) {
    return fmt::format("{}{:08x}\t", kRetiredPrefix, key);
}

// The key of a purchase row, or none for a line that is not one or whose key cannot be read.
std::optional<PropertyKey> purchase_row_key(std::string_view line) {
    // Credit and retired lines start with '#' too, so they count as no purchase here.
    if (line.empty() || line.starts_with('#')) return std::nullopt;
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() < 2) return std::nullopt;
    return parse_key_field(fields[1]);
}

// One "# retired" line (after its prefix); the failure is the line's error text.
Result<PropertyKey> parse_retired(std::string_view rest,
                                  const std::unordered_set<PropertyKey>& earlier) {
    const size_t tab = rest.find('\t');
    if (tab == std::string_view::npos) return fail("damaged retired purchase");
    const std::string_view key_text = rest.substr(0, tab);
    auto key = parse_hex<uint32_t>(key_text);
    if (!key) return fail("invalid retired key");
    auto time = parse_decimal<uint64_t>(rest.substr(tab + 1));
    // Formatting the key again and comparing the text refuses short or uppercase spellings, which
    // `retired_prefix` would not match. `earlier` holds the retired keys met so far, so a key has
    // at most one retired line.
    if (key_text != fmt::format("{:08x}", *key) || *key == 0 || earlier.contains(*key) || !time ||
        *time == kNoTime) {
        return fail("invalid retired purchase");
    }
    return *key;
}

// One purchase row, numbered; the failure is the line's error text.
Result<PropertyKey> parse_purchase_row(std::string_view line, size_t number,
                                       const std::unordered_set<PropertyKey>& earlier) {
    const std::vector<std::string_view> fields = split(line, '\t');
    const std::optional<PropertyKey> key =
        fields.size() < 2 ? std::nullopt : parse_key_field(fields[1]);
    if (!key) return failf("line {}: no key", number);
    // Exactly four fields: time, key, price and name. A tab inside a name makes a fifth field and
    // fails the row. `earlier` holds the keys of purchase rows and not the retired ones, so a home
    // that was sold can be bought again.
    const bool valid = fields.size() == 4 && parse_decimal<uint64_t>(fields[0]) &&
                       parse_decimal<uint32_t>(fields[2]) && !is_blank(fields[3]) && *key != 0 &&
                       !earlier.contains(*key);
    if (!valid) return failf("line {}: invalid or duplicate receipt", number);
    return *key;
}

// Without a line end the whole text is the line, as `substr` accepts `npos` as a length. A '\r' is
// dropped so that a header ended by "\r\n" still compares equal.
std::string_view first_line_of(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// The text with its last line ends removed.
std::string_view without_trailing_line_ends(std::string_view text) {
    while (text.ends_with('\n') || text.ends_with('\r'))
        text.remove_suffix(1);
    return text;
}

// The changed text must read back as the change meant it, with these keys and this credit.
Status check_read_back(std::string_view text, const std::vector<PropertyKey>& keys,
                       uint32_t credit) {
    // Run on the text in memory before anything is written, so a change that damages the file is
    // stopped while the old file is still in place.
    auto read_keys = parse_owned(text);
    if (!read_keys) {
        return failf("the changed owner file would not read back: {}", read_keys.error());
    }
    auto read_credit = parse_home_credit(text);
    // The vectors are compared in order, so the caller must list the keys as their rows stand in
    // the file: a new purchase last, the others in their old order.
    if (*read_keys != keys || !read_credit || *read_credit != credit) {
        return fail("the changed owner file would not read back as written");
    }
    return {};
}

// A name that breaks its line would add lines of its own to the file.
Status append_purchase_row(std::string& text, uint64_t time, PropertyKey key, uint32_t price,
                           std::string_view name) {
    // Only line breaks are caught here. A tab or a blank name gets through and is refused by
    // `check_read_back`, which both callers run afterwards.
    if (name.find_first_of("\r\n") != std::string_view::npos) {
        return fail("the changed owner file would not read back as written");
    }
    fmt::format_to(std::back_inserter(text), "{}\t{:08x}\t{}\t{}\n", time, key, price, name);
    return {};
}

}  // namespace

// ---- 2. Reading a text ---------------------------------------------------------------------

Result<std::vector<PropertyKey>> parse_owned(std::string_view text) {
    // The final line end is required, so a file cut off in the middle of its last line is refused
    // instead of being read with a shortened row.
    if (first_line_of(text) != kOwnedHeader || !text.ends_with('\n')) {
        return fail("unknown or incomplete owner file");
    }
    // The amount is dropped; the call is there so that a damaged or repeated credit line fails the
    // whole read.
    if (auto credit = parse_home_credit(text); !credit) return fail(credit.error());
    std::vector<PropertyKey> keys;
    // Looked up in sets: a file of many rows is read in one pass.
    std::unordered_set<PropertyKey> row_keys;
    // Kept apart from `row_keys` because one key may have both a retired line and a current row:
    // sold once, then bought again.
    std::unordered_set<PropertyKey> retired;
    size_t number = 0;
    for (std::string_view line : lines_of(text)) {
        if (++number == 1 || line.empty() || line.starts_with(kCreditPrefix)) continue;
        if (line.starts_with(kRetiredPrefix)) {
            auto key = parse_retired(line.substr(kRetiredPrefix.size()), retired);
            if (!key) return fail(key.error());
            retired.insert(*key);
            continue;
        }
        auto key = parse_purchase_row(line, number, row_keys);
        if (!key) return fail(key.error());
        keys.push_back(*key);
        row_keys.insert(*key);
    }
    return keys;
}

// A text without a credit line has a credit of 0, while two credit lines are an error even if they
// agree.
Result<uint32_t> parse_home_credit(std::string_view text) {
    std::optional<uint32_t> credit;
    for (std::string_view line : lines_of(text)) {
        if (!line.starts_with(kCreditPrefix)) continue;
        if (credit) return fail("duplicate home credit");
        credit = parse_decimal<uint32_t>(line.substr(kCreditPrefix.size()));
        if (!credit) return fail("invalid home credit");
    }
    return credit.value_or(0);
}

// The scan goes on to the end after a match, so a second row of the key or a later row without a
// readable key still fails the call. Other keys' rows need only a readable key; their time and
// price are not looked at.
Result<OwnedReceipt> find_owned_receipt(std::string_view text, PropertyKey key) {
    std::optional<OwnedReceipt> found;
    for (std::string_view line : lines_of(text)) {
        if (line.empty() || line.starts_with('#')) continue;
        const std::vector<std::string_view> fields = split(line, '\t');
        const std::optional<PropertyKey> row_key =
            fields.size() < 2 ? std::nullopt : parse_key_field(fields[1]);
        if (!row_key) return fail("invalid owner");
        if (*row_key != key) continue;
        if (found) return fail("duplicate receipt");
        auto time = parse_decimal<uint64_t>(fields[0]);
        if (!time) return fail("invalid date");
        auto price = fields.size() > 2 ? parse_decimal<uint32_t>(fields[2]) : std::nullopt;
        if (!price) return fail("invalid price");
        found = OwnedReceipt{*time, *price};
    }
    if (!found) return fail("no current purchase");
    return *found;
}

// Gives for every row what `find_owned_receipt` would give for its key, without scanning the text
// again per key. The first pass notes the line numbers of the rows that would end such a scan, the
// second reads the values and applies them. One failing row fails the whole result.
Result<std::vector<OwnedRecord>> parse_owned_records(std::string_view text) {
    TextLines::Iterator line = lines_of(text).begin();
    if (line == std::default_sentinel || *line != kOwnedHeader) return fail("unknown owner file");
    // Where each key's rows are and where the first row without a readable key is: the answer
    // of `find_owned_receipt` for a key is the first of these met in file order.
    struct RowsOfKey {
        size_t first = 0;
        std::optional<size_t> second;
    };
    std::unordered_map<PropertyKey, RowsOfKey> rows;
    std::optional<size_t> first_unreadable;
    size_t number = 0;
    for (std::string_view each : lines_of(text)) {
        ++number;
        if (each.empty() || each.starts_with('#')) continue;
        const std::optional<PropertyKey> key = purchase_row_key(each);
        if (!key) {
            if (!first_unreadable) first_unreadable = number;
            continue;
        }
        // `try_emplace` leaves an existing entry alone, so `fresh` is false from the key's second
        // row on.
        auto [found, fresh] = rows.try_emplace(*key, RowsOfKey{number, std::nullopt});
        if (!fresh && !found->second.second) found->second.second = number;
    }

    std::vector<OwnedRecord> records;
    number = 0;
    for (std::string_view each : lines_of(text)) {
        ++number;
        if (each.empty() || each.starts_with('#')) continue;
        const std::optional<PropertyKey> key = purchase_row_key(each);
        // The first row of a key, as every row after the first of its key ended the read.
        if (!key) return fail("invalid owner");
        const std::vector<std::string_view> fields = split(each, '\t');
        // Time and price are read before the checks on later rows, because `find_owned_receipt`
        // also meets the bad value of the first row before it gets to those.
        auto time = parse_decimal<uint64_t>(fields[0]);
        if (!time) return fail("invalid date");
        auto price = fields.size() > 2 ? parse_decimal<uint32_t>(fields[2]) : std::nullopt;
        if (!price) return fail("invalid price");
        const RowsOfKey& of_key = rows.at(*key);
        if (first_unreadable && (!of_key.second || *first_unreadable < *of_key.second)) {
            return fail("invalid owner");
        }
        if (of_key.second) return fail("duplicate receipt");
        records.push_back({*key, *time, *price});
    }
    return records;
}

// The current time, or one second past the key's retired time if that is later. A home bought
// again after the clock went back so gets a receipt time that differs from the one sold: with 1000
// retired, a clock of 900 gives 1001 and a clock of 5000 gives 5000.
Result<uint64_t> next_purchase_time(std::string_view text, PropertyKey key) {
    auto now = unix_seconds();
    if (!now) return fail(now.error());
    uint64_t time = *now;
    const std::string prefix = retired_prefix(key);
    for (std::string_view line : lines_of(text)) {
        if (!line.starts_with(prefix)) continue;
        auto retired = parse_decimal<uint64_t>(line.substr(prefix.size()));
        if (!retired || *retired == kNoTime) return fail("invalid retired purchase");
        time = std::max(time, *retired + 1);
    }
    return time;
}

// A missing file is a success that holds no text; callers must tell it from a failed read and
// decide what it means for them.
Result<std::optional<std::string>> read_owned_text(const std::string& path) {
    auto text = read_text_file_if_present(path, FileKind::StateFile);
    if (!text) return fail(name_file_in(path, text.error()));
    return text;
}

// ---- 3. The re-read, compare, backup and write ---------------------------------------------

namespace {

// `write_owned` under the owned file's lock, which the caller holds.
Status write_owned_locked(const std::string& path, const std::optional<std::string>& expected,
                          const std::string& new_text) {
    // What is written must read back: a row that the reader refuses would stop every later
    // start-up.
    if (auto readable = parse_owned(new_text); !readable) {
        return failf("the changed owner file would not read back: {}", readable.error());
    }
    auto current = read_owned_text(path);
    if (!current) return fail(current.error());
    // The change was built from `expected`: the file must still hold it. What the program read
    // there before the change began does not matter; the change read the file afresh.
    if (current->has_value() != expected.has_value() || (expected && **current != *expected)) {
        return fail("owner file changed");
    }
    // The backup comes before the replacement, and its failure ends the write with the owned file
    // untouched. A file that is written for the first time has nothing to back up.
    if (expected) {
        if (Status saved = write_file_atomically(backup_path_for(path), *expected); !saved) {
            return saved;
        }
    }
    if (Status written = write_file_atomically(path, new_text); !written) return written;
    // Reached only after a successful write, so a failed one is not noted as the file's new
    // content.
    note_owned_file_written(path, new_text);
    return {};
}

}  // namespace

// For callers that do not hold the lock. The changes below take it before their first read and
// call `write_owned_locked` directly.
Status write_owned(const std::string& path, const std::optional<std::string>& expected,
                   const std::string& new_text) {
    auto lock = lock_state_file(path);
    if (!lock) return fail(lock.error());
    return write_owned_locked(path, expected, new_text);
}

// ---- 4. The changes ------------------------------------------------------------------------

Status commit_ownership_change(const std::string& path, PropertyKey key,
                               const OwnershipChange& change) {
    // Held from the read to the rename: another game on this profile neither changes the file
    // in between nor has its change replaced by this one.
    auto lock = lock_state_file(path);
    if (!lock) return fail(lock.error());
    auto read = read_owned_text(path);
    if (!read) return fail(read.error());
    // A missing file is an error here, unlike in `record_purchase`: there is neither credit to
    // spend nor a home to sell.
    if (!*read) return fail(system_error_text(ENOENT));
    const std::string& old_text = **read;
    auto keys = parse_owned(old_text);
    if (!keys) return fail(keys.error());
    auto credit = parse_home_credit(old_text);
    if (!credit) return fail(credit.error());

    // Null for a credit purchase; the `else` branch below relies on it being set for a sale.
    const auto* sale = std::get_if<HomeSale>(&change);
    const std::string retired = retired_prefix(key);
    std::string text;
    for (std::string_view line : lines_of(old_text)) {
        // The credit line goes because a new one is added at the end, and two would not read back.
        // A sale also drops the key's older retired line, as it adds a newer one. A purchase keeps
        // that line, so the time of the last sale stays on record.
        if (line.starts_with(kCreditPrefix) || purchase_row_key(line) == key ||
            (sale != nullptr && line.starts_with(retired))) {
            continue;
        }
        text += line;
        text += '\n';
    }

    uint32_t new_credit = 0;
    std::vector<PropertyKey> new_keys = *keys;
    if (const auto* purchase = std::get_if<CreditPurchase>(&change)) {
        // Tested on the keys of the old text, since the loop above has already left out any row of
        // this key.
        if (std::find(keys->begin(), keys->end(), key) != keys->end()) {
            return fail("already owned");
        }
        new_keys.push_back(key);
        auto time = next_purchase_time(old_text, key);
        if (!time) return fail(time.error());
        if (Status appended =
                append_purchase_row(text, *time, key, purchase->price, purchase->name);
            !appended) {
            return appended;
        }
        // Must come before the subtraction, which would wrap in unsigned arithmetic. A price equal
        // to the credit is allowed and leaves 0.
        if (*credit < purchase->price) return fail("home credit changed");
        new_credit = *credit - purchase->price;
    } else {
        auto receipt = find_owned_receipt(old_text, key);
        if (!receipt) return fail(receipt.error());
        // Both time and price must match what the caller saw. If the home was sold and bought
        // again in the meantime, the new receipt differs and the sale is refused.
        if (*receipt != sale->receipt) return fail("ownership changed");
        std::erase(new_keys, key);
        // Keeps the time of the receipt, not of the sale; `next_purchase_time` starts the key's
        // next purchase after it.
        fmt::format_to(std::back_inserter(text), "{}{}\n", retired, receipt->time);
        const uint64_t percent = read_settings()->sale_credit_percent;
        // Worked out in 64 bits, because price times percent can exceed 32 bits well before the
        // result does. The division rounds down: a price of 999 at 50 percent adds 499. A total
        // above 4294967295 fails the sale instead of being cut short.
        const uint64_t total = uint64_t{*credit} + uint64_t{receipt->price} * percent / 100;
        if (total > std::numeric_limits<uint32_t>::max()) return fail("credit limit reached");
        new_credit = static_cast<uint32_t>(total);
    }
    fmt::format_to(std::back_inserter(text), "{}{}\n", kCreditPrefix, new_credit);
    if (Status readable = check_read_back(text, new_keys, new_credit); !readable) return readable;
    // The old text goes along as the expected one, so the file is read and compared once more just
    // before the write.
    return write_owned_locked(path, old_text, text);
}

// Adds a purchase without touching the credit, and starts the file if there is none. The caller's
// patience goes to the lock, and a lock that is not obtained fails the purchase before anything is
// read.
Status record_purchase(PropertyKey key, uint32_t price, std::string_view name,
                       Duration lock_patience) {
    auto path = make_save_path(kOwnedFileName);
    if (!path) return fail(path.error());
    auto lock = lock_state_file_within(*path, lock_patience);
    if (!lock) return fail(lock.error());
    auto read = read_owned_text(*path);
    if (!read) return fail(read.error());
    // A missing file is treated as one that holds just the header, so the checks below need no
    // case of their own.
    const std::string old_text = read->value_or(fmt::format("{}\n", kOwnedHeader));
    auto keys = parse_owned(old_text);
    if (!keys) return fail(keys.error());
    if (std::find(keys->begin(), keys->end(), key) != keys->end()) return fail("already owned");
    auto time = next_purchase_time(old_text, key);
    if (!time) return fail(time.error());
    // Blank lines at the end are dropped and one line end is put back, so the new row starts on a
    // line of its own right after the last one.
    std::string text(without_trailing_line_ends(old_text));
    text += '\n';
    if (Status appended = append_purchase_row(text, *time, key, price, name); !appended) {
        return appended;
    }
    keys->push_back(key);
    // The credit is expected to read back unchanged, as the old lines are kept as they were.
    auto credit = parse_home_credit(old_text);
    if (!credit) return fail(credit.error());
    if (Status readable = check_read_back(text, *keys, *credit); !readable) return readable;
    // Passes `*read` and not `old_text`: for a missing file it is empty, so the write checks that
    // the file is still absent and makes no backup of the header made up above.
    return write_owned_locked(*path, *read, text);
}

Status record_credit_purchase(PropertyKey key, uint32_t price, std::string_view name) {
    auto path = make_save_path(kOwnedFileName);
    if (!path) return fail(path.error());
    return commit_ownership_change(*path, key, CreditPurchase{price, std::string(name)});
}

// Time and price identify the receipt the caller means to sell; they are compared with the row in
// the file, and the credit is worked out from that row.
Status record_home_sale(PropertyKey key, uint64_t receipt_time, uint32_t receipt_price) {
    auto path = make_save_path(kOwnedFileName);
    if (!path) return fail(path.error());
    return commit_ownership_change(*path, key, HomeSale{{receipt_time, receipt_price}});
}

}  // namespace marrowick
