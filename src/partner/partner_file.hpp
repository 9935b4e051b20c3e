// marrowick-partner.tsv: whether the partner visits, and at which owned home, and the flag that
// tells the partner's tick that the file was written.
// Threads: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "lib/watched_files.hpp"
#include "owned/owned_file.hpp"

namespace marrowick {

inline constexpr std::string_view kPartnerFileName = "marrowick-partner.tsv";

// One purchase of a home as the owned file gives it: its key, receipt time (Unix seconds) and
// price. A home sold and bought again has another receipt, and the stored choice no longer
// matches it.
using PartnerHome = OwnedRecord;

// No home: no visits.
struct PartnerPreference {
    std::optional<PartnerHome> home;
    bool operator==(const PartnerPreference&) const = default;
};

// The preference of a file's text: the header line, then "off" or a home's key (8 hexadecimal
// digits), purchase time and price separated by tabs; anything else is "damaged visit
// preference".
Result<PartnerPreference> parse_partner_preference(std::string_view text);

// The preference of a file; no file is no visits, a file that does not read fails as the read,
// one whose text breaks the format as `parse_partner_preference`.
Result<PartnerPreference> read_partner_preference(const std::string& path);

// What the companion page shows: the preference, the file it came from, and the owned homes
// with their receipts to compare it with.
struct PartnerFile {
    PartnerPreference preference;
    std::string path;
    std::vector<OwnedRecord> owned;
};

// The save folder's partner file and the owned homes, read strictly; the failure is the first
// met: the save folder's, the preference's, then the owned file's.
Result<PartnerFile> read_partner_file();

// The file's whole text for a preference.
std::string format_partner_preference(const PartnerPreference& preference);

// The save folder's partner file as the watcher reads it; the companion page's writer hands it
// each text it wrote.
WatchedFile& partner_preference_file();

// Raised (with release ordering) after the preference was written, so that the partner's
// tick reads it again; taking it clears it.
void raise_partner_changed();
bool take_partner_changed();

}  // namespace marrowick
