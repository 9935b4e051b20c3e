// What every feature asks of the owned file: which keys are owned and their receipts (held in
// memory), whether one key is owned, the records, the home credit, and the owned homes near a
// point.
//
// The owned keys are one shared, read-only read of the file per save folder, replaced whole:
// by the program's own writes at once, and for edits from outside by the watcher thread
// "Marrowick owned keys", which looks at the file's stamp (identity, size, times) twice a
// second and reads it again when the stamp changed. A read that no look has confirmed for a
// second is looked at again by the asker itself, so that without the watcher (or behind a late
// one) `owned_keys` still answers what the file held at most a second ago. The script thread's
// answer while the read is confirmed makes no system call and allocates nothing; the read is
// published through an atomic pointer, and no lock is held across the file's reads but the
// one that keeps two reads of the file from publishing out of order.
// Threads: any thread; `run_owned_keys_watcher` is the watcher thread's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "owned/owned_file.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// One read of an owned file: the keys of its purchase rows in file order, the same sorted for
// lookups, the receipt of each row in the order of `sorted` (none when the read found no file,
// and for keys that no file gave), and its home credit.
struct OwnedFileKeys {
    std::vector<PropertyKey> keys;
    std::vector<PropertyKey> sorted;
    std::optional<std::vector<OwnedReceipt>> receipts;
    uint32_t credit = 0;
};

// The owned keys as a reader gets them: the shared read, with Key Lento left out when asked
// for without it. Copying one copies a pointer.
class OwnedKeys {
public:
    OwnedKeys() = default;
    OwnedKeys(std::shared_ptr<const OwnedFileKeys> read, bool without_special_key)
        : read_(std::move(read)), without_special_key_(without_special_key) {}

    // Keys that no file gave (a test's, a caller's own list), in this order.
    static OwnedKeys of(std::vector<PropertyKey> keys, uint32_t credit = 0);

    bool contains(PropertyKey key) const;
    bool empty() const;
    // The keys in file order (a copy, for the few that need a list).
    std::vector<PropertyKey> list() const;
    // The same appended to the caller's list, whose storage it keeps.
    void append_to(std::vector<PropertyKey>& keys) const;
    // The same read without Key Lento.
    OwnedKeys without_special_key() const;
    // The home credit of the same read, in dollars.
    uint32_t home_credit() const;
    // Whether both hold the same read with Key Lento left out alike: then every answer above
    // is the same. Two reads of an unchanged file are different reads.
    bool is_same_read(const OwnedKeys& other) const {
        return read_ == other.read_ && without_special_key_ == other.without_special_key_;
    }

private:
    std::shared_ptr<const OwnedFileKeys> read_;
    bool without_special_key_ = false;
};

// The keys of the purchase rows; none when the file does not exist. What the file held at most
// a second ago; the program's own writes are seen at once.
Result<OwnedKeys> owned_keys();

// `owned_keys` without Key Lento while it is unavailable.
Result<OwnedKeys> visible_owned_keys();

// Drops the kept read: the next `owned_keys` reads the file again.
void forget_owned_keys();

// After the program wrote this text to the owned file at the path: the kept read of that path
// becomes the text's, without reading the file again. Another path drops the kept read.
void note_owned_file_written(const std::string& path, std::string_view text);

// One look of the watcher: the file of the kept read looked at, and read again when its stamp
// changed (or its read had failed). Nothing without a kept read.
void look_at_owned_file();

// Starts the watcher thread "Marrowick owned keys", which looks at the file twice a second for
// the rest of the process; the failure is the system's text. At most one runs.
Status start_owned_keys_watcher();

// How many looks the watcher and the askers have finished, for tests.
uint64_t owned_file_looks();

// The keys of the file at the path, read afresh; no file gives none, a parse failure is
// "{}: {}" with the path.
Result<std::vector<PropertyKey>> read_owned_keys(const std::string& path);

// Whether the key has a purchase row, read afresh (no file: false).
Result<bool> is_key_owned(PropertyKey key);

// The receipt of the key's row; "Key Lento unavailable" for Key Lento while it is. Answered
// from the kept read, as fresh as `owned_keys`; a file that does not read (or does not pass the
// full validation) is read afresh, and answered as the lenient readers take it.
Result<OwnedReceipt> read_owned_receipt(PropertyKey key);

// The same read afresh from the file, for the checks that must see an edit from outside at
// once.
Result<OwnedReceipt> read_owned_receipt_afresh(PropertyKey key);

// A record for every purchase row in file order; the file must exist and begin with the
// header, and each row must have its receipt.
Result<std::vector<OwnedRecord>> read_owned_records();

// A record for every owned key after the full validation; none when the file does not exist.
Result<std::vector<OwnedRecord>> read_owned_records_strict();

// The home credit in dollars, read afresh; 0 without a file or a credit line.
Result<uint32_t> read_home_credit();

// Copies of the owned homes' rows of the property table within the radius (metres, straight
// line), nearest first; rows at the same distance keep their table order.
Result<std::vector<Property>> find_owned_properties_near(Vector3 point, float radius);

// The same into the caller's list: its first `count` rows are set, the rows beyond are left as
// they were, so that a caller who asks again and again keeps the rows' storage and allocates only
// when more places or longer names come than before. The script thread only (its scratch list is
// its own).
Status copy_owned_properties_near(Vector3 point, float radius, std::vector<Property>& found,
                                  size_t& count);

}  // namespace marrowick
