/*
 * Turns the stored visit choice into text and back, reads it together with the owned homes, and
 * carries the signal that makes the partner's tick read the choice again. The parser accepts the
 * two-line layout that the formatter writes and refuses other layouts as damaged. The shared state
 * is one atomic flag and one watched file, so callers need no lock here.
 */
#include "partner/partner_file.hpp"

#include <atomic>
#include <vector>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kHeader = "# marrowick partner 1";

constinit std::atomic<bool> partner_changed{false};

// Registered with the watcher for the whole process, never destroyed.
WatchedFile& kPartnerFile = *new WatchedFile(std::string(kPartnerFileName));

std::optional<PartnerHome> parse_home_line(std::string_view line) {
    const std::vector<std::string_view> fields = split(line, '\t');
    // The key must fill all eight digits, as `{:08x}` writes it: 0x1a2b is stored as 00001a2b, and
    // the short form 1a2b is refused.
    if (fields.size() != 3 || fields[0].size() != 8) return std::nullopt;
    auto key = parse_hex<uint32_t>(fields[0]);
    auto time = parse_decimal<uint64_t>(fields[1]);
    auto price = parse_decimal<uint32_t>(fields[2]);
    if (!key || !time || !price) return std::nullopt;
    return PartnerHome{*key, *time, *price};
}

}  // namespace

Result<PartnerPreference> parse_partner_preference(std::string_view text) {
    // Exactly two lines: the header and the choice.
    std::string_view lines[2];
    size_t count = 0;
    for (std::string_view line : lines_of(text)) {
        // A third line is refused before it is stored, which also keeps the index within the two
        // entries of `lines`.
        if (count == 2) return fail("damaged visit preference");
        lines[count++] = line;
    }
    if (count != 2 || lines[0] != kHeader) return fail("damaged visit preference");
    if (lines[1] == "off") return PartnerPreference{};
    auto home = parse_home_line(lines[1]);
    if (!home) return fail("damaged visit preference");
    return PartnerPreference{*home};
}

Result<PartnerPreference> read_partner_preference(const std::string& path) {
    auto text = read_text_file_if_present(path, FileKind::StateFile);
    if (!text) return fail(text.error());
    if (!*text) return PartnerPreference{};
    return parse_partner_preference(**text);
}

Result<PartnerFile> read_partner_file() {
    auto path = make_save_path(kPartnerFileName);
    if (!path) return fail(path.error());
    auto preference = read_partner_preference(*path);
    if (!preference) return fail(preference.error());
    auto owned = read_owned_records_strict();
    if (!owned) return fail(owned.error());
    return PartnerFile{std::move(*preference), std::move(*path), std::move(*owned)};
}

std::string format_partner_preference(const PartnerPreference& preference) {
    if (!preference.home) return fmt::format("{}\noff\n", kHeader);
    return fmt::format("{}\n{:08x}\t{}\t{}\n", kHeader, preference.home->key, preference.home->time,
                       preference.home->price);
}

WatchedFile& partner_preference_file() {
    return kPartnerFile;
}

void raise_partner_changed() {
    partner_changed.store(true, std::memory_order_release);
}

bool take_partner_changed() {
    // Reading and clearing are one step, so a raise that lands just after the exchange stays up
    // for the next call instead of being lost.
    return partner_changed.exchange(false, std::memory_order_acquire);
}

}  // namespace marrowick
