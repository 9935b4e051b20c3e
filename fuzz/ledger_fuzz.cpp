// Reads arbitrary bytes as marrowick-ledger.tsv; a ledger that replays, its lines written again
// as the program writes them, replays to the same unfinished purchases, and every line it
// accepts reads back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ledger/purchase_ledger.hpp"
#include "lib/text.hpp"

namespace {

bool same_record(const marrowick::LedgerRecord& a, const marrowick::LedgerRecord& b) {
    return a.time == b.time && a.subject.save_set == b.subject.save_set &&
           a.subject.key == b.subject.key && a.subject.item == b.subject.item &&
           a.subject.price == b.subject.price && a.subject.payer == b.subject.payer &&
           a.event == b.event && a.transaction == b.transaction;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kSaveSet = "/games/one";
    auto open = marrowick::parse_purchase_ledger(text, kSaveSet);
    if (!open) return 0;
    std::string written = std::string(marrowick::kLedgerHeader) + "\n";
    const size_t header_end = text.find('\n') + 1;
    for (std::string_view line : marrowick::split_at_line_feeds(text.substr(header_end))) {
        if (line.empty()) continue;
        auto record = marrowick::parse_ledger_record(line);
        if (!record) std::abort();  // the replay accepted the whole file
        const std::string again = marrowick::format_ledger_line(*record);
        auto back =
            marrowick::parse_ledger_record(std::string_view(again).substr(0, again.size() - 1));
        if (!back || !same_record(*record, *back)) std::abort();
        written += again;
    }
    auto replayed = marrowick::parse_purchase_ledger(written, kSaveSet);
    if (!replayed || *replayed != *open) std::abort();
    return 0;
}
