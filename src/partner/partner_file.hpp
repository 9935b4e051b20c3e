// marrowick-partner.tsv: whether the partner visits, and at which owned home.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/result.hpp"

namespace marrowick {

inline constexpr std::string_view kPartnerFileName = "marrowick-partner.tsv";

// One purchase of a home: its key, receipt time (Unix seconds) and price. A home sold and bought
// again has another receipt, and the stored choice no longer matches it.
struct PartnerHome {
    uint32_t key = 0;
    uint64_t time = 0;
    uint32_t price = 0;
    bool operator==(const PartnerHome&) const = default;
};

// No home: no visits.
struct PartnerPreference {
    std::optional<PartnerHome> home;
    bool operator==(const PartnerPreference&) const = default;
};

// The preference of a file; no file is no visits, anything but the two lines of the format is
// "damaged visit preference".
Result<PartnerPreference> read_partner_preference(const std::string& path);

}  // namespace marrowick
