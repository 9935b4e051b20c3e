// Reads arbitrary text as doors.tsv: every record it accepts holds what the checks allow, and
// every refusal names the first line or a line of the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doors/doors_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto records = marrowick::parse_doors_text(text);
    if (!records) {
        if (!records.error().starts_with("line ") &&
            records.error() != "the first line is not `# marrowick doors 1`") {
            __builtin_trap();
        }
        return 0;
    }
    for (const marrowick::DoorRecord& record : *records) {
        if (record.open_ratio == 0 || !(std::fabs(record.open_ratio) <= 1)) __builtin_trap();
        if (record.reach) {
            if (!record.position || !marrowick::check_door_reach(record.reach->open_within,
                                                                 record.reach->shut_beyond)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
