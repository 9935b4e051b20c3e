// Reads arbitrary bytes as marrowick-owned.tsv: the full validation, the home credit and the
// lenient records must agree on a text they all accept, and a row appended as a purchase
// writes it must read back with its key last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "owned/owned_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto records = marrowick::parse_owned_records(text);
    (void)marrowick::parse_home_credit(text);
    auto keys = marrowick::parse_owned(text);
    if (!keys) return 0;
    // A text that passes the full validation has a record for each key, in order, with the
    // receipt that the key's own search finds.
    if (!records || records->size() != keys->size()) std::abort();
    for (size_t index = 0; index < keys->size(); ++index) {
        const marrowick::OwnedRecord& record = (*records)[index];
        auto receipt = marrowick::find_owned_receipt(text, (*keys)[index]);
        if (record.key != (*keys)[index] || !receipt || receipt->time != record.time ||
            receipt->price != record.price) {
            std::abort();
        }
    }
    if (!marrowick::parse_home_credit(text)) std::abort();
    // A purchase of a key not yet owned appends its row after the last line.
    const uint32_t key = 0x7fff0001;
    for (uint32_t owned : *keys) {
        if (owned == key) return 0;
    }
    std::string bought = text;
    while (bought.ends_with('\n') || bought.ends_with('\r'))
        bought.pop_back();
    bought += fmt::format("\n1\t{:08x}\t5\tA home\n", key);
    auto after = marrowick::parse_owned(bought);
    if (!after || after->size() != keys->size() + 1 || after->back() != key) std::abort();
    return 0;
}
