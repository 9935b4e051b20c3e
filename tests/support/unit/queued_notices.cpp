/*
 * Formats the notice queue as text; std::get_if gives null when a detail holds no string, which
 * selects the placeholder, and a key of 0x1a2b is padded to 00001a2b.
 */
#include "support/unit/queued_notices.hpp"

#include <fmt/format.h>

#include "notices/notice_queue.hpp"

namespace testing_support {

std::vector<std::string> queued_notice_lines() {
    std::vector<std::string> lines;
    for (const marrowick::Notice& notice : marrowick::queued_notices()) {
        const auto* detail = std::get_if<std::string>(&notice.detail);
        lines.push_back(fmt::format("{} {:08x}: {} / {}", marrowick::notice_kind_name(notice.kind),
                                    notice.key, notice.text, detail ? *detail : "(hint)"));
    }
    return lines;
}

}  // namespace testing_support
