#include "presets/preset_choices.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "interiors/interior_pool.hpp"
#include "interiors/set_switches.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "lib/text_files.hpp"
#include "placing/placed_objects.hpp"
#include "placing/preset_pieces.hpp"
#include "presets/presets_table.hpp"
#include "presets/presets_tick.hpp"

namespace marrowick {
namespace {

// The choice of a line that is neither a comment nor blank: the key of its second column, read
// between the tabs without trimming, and the name of its third, trimmed; none when the line is
// no choice.
std::optional<std::pair<PropertyKey, std::string_view>> parse_choice_line(std::string_view line) {
    const std::vector<std::string_view> columns = split(line, '\t');
    if (columns.size() < 3) return std::nullopt;
    const std::optional<PropertyKey> key = parse_hex<uint32_t>(columns[1]);
    const std::string_view name = trim(columns[2]);
    if (!key || name.empty()) return std::nullopt;
    return std::pair{*key, name};
}

bool is_passed_over(std::string_view line) {
    return line.starts_with('#') || is_blank(line);
}

// The bad lines of the choices file that were last logged, so that each is logged once.
struct LoggedBadLines {
    std::mutex mutex;
    std::string path;
    std::vector<BadChoiceLine> lines;
};

LoggedBadLines& logged_bad_lines() {
    static auto* logged = new LoggedBadLines();
    return *logged;
}

// Logs the bad lines that the last read of the file did not find.
void log_new_bad_lines(const std::string& path, std::vector<BadChoiceLine> lines) {
    LoggedBadLines& logged = logged_bad_lines();
    std::vector<size_t> new_lines;
    {
        std::lock_guard lock(logged.mutex);
        if (logged.path == path && logged.lines == lines) return;
        for (const BadChoiceLine& line : lines) {
            const bool seen =
                logged.path == path &&
                std::find(logged.lines.begin(), logged.lines.end(), line) != logged.lines.end();
            if (!seen) new_lines.push_back(line.number);
        }
        logged.path = path;
        logged.lines = std::move(lines);
    }
    for (size_t number : new_lines)
        logf("presets: {} line {}: not a time, a key and a preset; passed over", path, number);
}

// The rows of the place leave the file, under its lock; the choices as they were read come
// back, or none when the file names no look for the place.
Result<std::optional<PresetChoices>> remove_rows_of(const std::string& path, PropertyKey key) {
    // Held from the read to the rename, so that another game on this profile neither changes the
    // file in between nor has its change replaced unseen.
    auto lock = lock_state_file(path);
    if (!lock) return fail(lock.error());
    auto text = read_text_file_if_present(path, FileKind::StateFile);
    if (!text) return fail(name_file_in(path, text.error()));
    if (!*text) return std::optional<PresetChoices>();
    PresetChoiceLines read = parse_preset_choices(**text);
    log_new_bad_lines(path, std::move(read.bad_lines));
    PresetChoices& choices = read.choices;
    if (!choices.contains(key)) return std::optional<PresetChoices>();
    const std::string rewritten = remove_preset_choice(**text, key);
    // The rows come from outside the program: one written since the read is not replaced.
    auto again = read_text_file_if_present(path, FileKind::StateFile);
    if (!again) return fail(again.error());
    if (*again != *text)
        return failf("{} changed on disk since it was read: not overwritten", path);
    if (Status written = write_file_atomically(path, rewritten); !written) {
        return fail(written.error());
    }
    return std::optional<PresetChoices>(std::move(choices));
}

// The sets of the interior that the place's looks govern, back as the interior was found.
Status restore_governed_sets(std::span<const Preset> presets, PropertyKey key, uint32_t interior,
                             const InteriorSets& sets) {
    const std::optional<std::vector<uint32_t>> found = note_interior_sets(interior, sets.active);
    if (!found) return {};
    for (uint32_t hash : find_governed_sets(presets, key, interior)) {
        const bool defined = std::any_of(sets.defined.begin(), sets.defined.end(),
                                         [&](const DefinedSet& set) { return set.hash == hash; });
        if (!defined) continue;
        const bool on_when_found = std::binary_search(found->begin(), found->end(), hash);
        const bool active =
            std::find(sets.active.begin(), sets.active.end(), hash) != sets.active.end();
        if (active == on_when_found) continue;
        if (Status switched = switch_entity_set(interior, hash, on_when_found); !switched) {
            return switched;
        }
    }
    return {};
}

}  // namespace

PresetChoiceLines parse_preset_choices(std::string_view text) {
    PresetChoiceLines read;
    size_t number = 0;
    for (std::string_view line : lines_of(text)) {
        ++number;
        if (is_passed_over(line)) continue;
        const auto choice = parse_choice_line(line);
        if (!choice) {
            read.bad_lines.push_back({number, std::string(line)});
            continue;
        }
        read.choices[choice->first] = std::string(choice->second);
    }
    return read;
}

Result<PresetChoices> read_preset_choices(const std::string& path) {
    auto text = read_text_file_if_present(path, FileKind::StateFile);
    if (!text) return fail(name_file_in(path, text.error()));
    if (!*text) return PresetChoices{};
    PresetChoiceLines read = parse_preset_choices(**text);
    log_new_bad_lines(path, std::move(read.bad_lines));
    return std::move(read.choices);
}

std::string remove_preset_choice(std::string_view text, PropertyKey key) {
    std::string kept;
    kept.reserve(text.size());
    for (std::string_view line : lines_of(text)) {
        if (!is_passed_over(line)) {
            const auto choice = parse_choice_line(line);
            if (choice && choice->first == key) continue;
        }
        // Every other line stays as the file holds it, its line end included: a bad line keeps
        // even the carriage returns that reading it passes over.
        const size_t begin = static_cast<size_t>(line.data() - text.data());
        const size_t feed = text.find('\n', begin + line.size());
        kept += text.substr(
            begin, feed == std::string_view::npos ? std::string_view::npos : feed + 1 - begin);
    }
    return kept;
}

Status write_preset_choices(uint64_t image_base, PropertyKey key) {
    auto path = make_save_path(kPresetChoicesFileName);
    if (!path) return fail(path.error());
    auto removed = remove_rows_of(*path, key);
    if (!removed) return fail(removed.error());
    if (!*removed) return {};
    const std::string& name = (**removed).at(key);

    const std::vector<Preset> presets = find_place_presets(key);
    auto look = std::find_if(presets.begin(), presets.end(),
                             [&](const Preset& preset) { return preset.name == name; });
    if (look == presets.end()) return {};
    std::vector<PieceChange> built;  // the interior's own pieces, of no entity set
    std::vector<PieceChange> in_sets;
    for (const PieceChange& change : find_look_changes(key, name)) {
        (change.set == kNoEntitySet ? built : in_sets).push_back(change);
    }
    // Every object made for the place goes; its failure is answered at the end.
    auto objects = sync_preset_objects(key, {});
    if (auto back = apply_preset_pieces(look->interior, {}, built); !back) {
        return fail(back.error());
    }
    auto sets = read_interior_sets(image_base, look->interior);
    if (!sets) return fail(sets.error());
    if (*sets) {
        if (auto back = apply_preset_pieces(look->interior, {}, in_sets); !back) {
            return fail(back.error());
        }
        if (Status restored = restore_governed_sets(presets, key, look->interior, **sets);
            !restored) {
            return restored;
        }
    }
    clear_interior_presets_state(look->interior);
    if (!objects) return fail(objects.error());
    return {};
}

}  // namespace marrowick
