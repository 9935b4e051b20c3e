/*
 * Reads extra homes from the packs folder and joins them to the rows the caller already holds. The
 * .tsv files are sorted and taken one at a time: the first line is checked against the file name,
 * the rows are parsed, and each home is tested against everything accepted so far. The growing row
 * vector is what links the packs, since one pack's homes are appended before the next pack is
 * checked. When a later pack fails, the homes of the packs before it stay in that vector.
 */
#include "property_rows/home_packs.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "lib/files.hpp"
#include "lib/log.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "property_rows/property_rows.hpp"

namespace marrowick {
namespace {

constexpr size_t kMostHomes = 32;
constexpr float kEntranceSpacingSquared = 100.0f;  // 10 m

bool is_valid_home(const Property& home, uint32_t pack_id) {
    // The low half numbers the home within its pack: pack e001 may hold keys e0010001 to e001ffff,
    // while e0010000 is refused.
    return (home.key >> 16) == pack_id && (home.key & 0xFFFF) != 0 && has_sale_price(home) &&
           has_world_position(home) && is_shown_name(home.name);
}

bool is_too_close(const Property& a, const Property& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    // Squared lengths are compared, so no root is needed, and the bound itself is allowed: offsets
    // of 6, 8 and 0 m give 36 + 64 = 100, which is not too close.
    return dx * dx + dy * dy + dz * dz < kEntranceSpacingSquared;
}

bool clashes(const Property& home, const Property& other) {
    return home.key == other.key || is_too_close(home, other);
}

// The first line without its line break; none when the text holds no line break.
std::optional<std::string_view> first_line_of(std::string_view text) {
    const size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, line_end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// The pack id from the first line's seven words.
Result<uint32_t> parse_pack_header(std::string_view name, std::string_view first_line) {
    const std::vector<std::string_view> words = split_words(first_line);
    if (words.size() != 7 || words[0] != "#" || words[1] != "marrowick" || words[2] != "homes" ||
        words[3] != "1" || words[6] != "core=1") {
        return fail("expected homes 1 for core=1");
    }
    auto id = parse_hex<uint32_t>(words[4]);
    if (!id) return fail("invalid pack id");
    auto revision = parse_decimal<uint32_t>(words[5]);
    // Comparing the word with the id written back admits one spelling only, so E001 fails where
    // e001 passes. The upper limit efff also keeps every pack key below kSpecialPropertyKey.
    if (name != words[4] || words[4] != fmt::format("{:04x}", *id) || *id < 0xe000 ||
        *id > 0xefff || !revision || *revision == 0) {
        return fail("check pack filename, id and revision");
    }
    return *id;
}

}  // namespace

Result<std::vector<Property>> parse_home_pack(std::string_view name, std::string_view text,
                                              const std::vector<Property>& listed) {
    const std::optional<std::string_view> first_line = first_line_of(text);
    if (!first_line) return fail("missing pack header");
    auto id = parse_pack_header(name, *first_line);
    if (!id) return fail(id.error());

    auto homes = parse_pack_rows(text);
    if (!homes) return fail(homes.error());
    if (homes->empty() || homes->size() > kMostHomes) return fail("expected 1 to 32 homes");
    for (size_t index = 0; index < homes->size(); ++index) {
        const Property& home = (*homes)[index];
        if (!is_valid_home(home, *id)) return failf("invalid home {:08x}", home.key);
        // The search within the pack ends before the home itself, which would otherwise clash with
        // its own key. The third home is compared with the first two, so a failure names the later
        // home of a pair.
        const auto earlier = homes->begin() + static_cast<std::ptrdiff_t>(index);
        const auto clash = [&](const Property& other) { return clashes(home, other); };
        if (std::any_of(listed.begin(), listed.end(), clash) ||
            std::any_of(homes->begin(), earlier, clash)) {
            return failf("duplicate key or entrance within 10 m of {:08x}", home.key);
        }
    }
    return homes;
}

Result<size_t> load_listing_packs(const std::string& tables_folder, std::vector<Property>& rows) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(tables_folder) / "packs";
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) return size_t{0};
        return failf("packs: {}", system_error_text(error.value()));
    }
    std::vector<fs::path> paths;
    for (fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) return fail(system_error_text(error.value()));
        paths.push_back(entries->path());
    }
    // An iterator that fails to advance becomes the end iterator, so the loop stops as it does
    // after the last entry; only the error code tells the two apart.
    if (error) return fail(system_error_text(error.value()));
    // Directory order is unspecified. Sorting makes it repeatable which of two clashing packs is
    // refused and in what order the homes are appended.
    std::sort(paths.begin(), paths.end());

    size_t added = 0;
    for (const fs::path& path : paths) {
        if (ascii_lower(path.extension().string()) != ".tsv") continue;
        const std::string name = path.stem().string();
        if (!is_valid_utf8(name)) return fail("invalid pack filename");
        auto text = read_text_file_if_present(path.string(), FileKind::Table);
        if (text && !*text) text = fail(system_error_text(ENOENT));  // gone since the listing
        if (!text) return failf("packs/{}", name_file_in(path.filename().string(), text.error()));
        auto homes = parse_home_pack(name, **text, rows);
        if (!homes) return failf("packs/{}: {}", name, homes.error());
        logf("packs: {}", first_line_of(**text).value_or(""));
        added += homes->size();
        rows.insert(rows.end(), homes->begin(), homes->end());
    }
    return added;
}

}  // namespace marrowick
