/*
 * Keeps one animal per file as a single tab-separated line and turns that line back into a
 * `PetRow`. Two paths lead to `parse_pet_row`: `open_pets_file` reads the disk through
 * `read_pets_file`, while `watched_pets_file` takes the watcher's last text and keeps the parsed
 * row for each file. The parser accepts just what `format_pet_row` would write, so the two must
 * change together. The direct path looks for a backup when the file is missing; the watched path
 * does not. After a write, `note_pets_file_written` gives the watcher the new text.
 */
#include "pets/pet_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "adoption/coats/coat_catalogue.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "lib/watched_files.hpp"
#include "lib/write_faults.hpp"
#include "pets/pet_names.hpp"

namespace marrowick {
namespace {

// The two files as the watcher reads them; never destroyed, since the watcher thread may still
// look at them while the process exits.
WatchedFile& kPetsFile = *new WatchedFile(std::string(kPetsFileName));
WatchedFile& kFarmFile = *new WatchedFile(std::string(kFarmFileName));

// The row parsed from one watched read, kept until the watcher hands out another.
struct ParsedPetsFile {
    // 0 stands for no read at all and agrees with the initial row, so a call before the first read
    // answers no animal without parsing.
    uint64_t generation = 0;
    Result<std::optional<PetRow>> row = std::optional<PetRow>{};
};

// A 32-bit float of the spot; finite only.
std::optional<float> parse_spot_number(std::string_view text) {
    auto value = parse_float(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<Vector3> parse_spot(std::string_view text) {
    const std::vector<std::string_view> parts = split(text, ' ');
    if (parts.size() != 3) return std::nullopt;
    auto x = parse_spot_number(parts[0]);
    auto y = parse_spot_number(parts[1]);
    auto z = parse_spot_number(parts[2]);
    if (!x || !y || !z) return std::nullopt;
    return Vector3{*x, *y, *z};
}

// The seven fields that both files share, without tag, spot or line feed. Their order and hex
// widths are the file format: `parse_pet_row` takes them by index and compares the bytes, so a
// change here makes stored files unreadable.
std::string format_row_fields(const PetRow& row) {
    // A coat key of 0 is written as a word, any other as 16 hex digits: 0x2a gives
    // 000000000000002a.
    const std::string coat = row.breed.coat_key == 0 ? std::string("native")
                                                     : fmt::format("{:016x}", row.breed.coat_key);
    return fmt::format("{}\t{:08x}\t{}\t{}\t{:016x}\t{}\t{}", format_hex128(row.id), row.home_key,
                       row.home_time, row.home_price, row.breed.species, coat, row.name);
}

// `error` is set only when the answer is false. Callers need it, since false may also mean a path
// that could not be examined.
bool path_exists(const std::string& path, int& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    error = errno;
    return false;
}

}  // namespace

std::string_view pet_action_name(PetAction action) {
    switch (action) {
        case PetAction::Adopt:
            return "Adopt";
        case PetAction::Rename:
            return "Rename";
        case PetAction::Rehome:
            return "Rehome";
        case PetAction::Release:
            return "Release";
        case PetAction::Settle:
            return "Settle";
    }
    // Reached only by a value outside the enumeration.
    return "Adopt";
}

std::string format_pet_row(const PetRow& row) {
    if (row.breed.kind != PetKind::Farm) return fmt::format("pets1\t{}\n", format_row_fields(row));
    // The dash holds the spot's place, so a farm line has nine fields with or without a spot.
    if (!row.spot) return fmt::format("farm1\t{}\t-\n", format_row_fields(row));
    return fmt::format("farm1\t{}\t{:.2f} {:.2f} {:.2f}\n", format_row_fields(row), row.spot->x,
                       row.spot->y, row.spot->z);
}

// Strips the line feed, then the farm file's spot, then the tag, until the same seven fields
// remain for either file.
std::optional<PetRow> parse_pet_row(std::string_view bytes, bool farm_file) {
    if (bytes.empty() || bytes.back() != '\n') return std::nullopt;
    std::vector<std::string_view> fields = split(bytes.substr(0, bytes.size() - 1), '\t');
    PetRow row;
    if (farm_file) {
        if (fields.size() < 2 || fields.front() != "farm1") return std::nullopt;
        if (fields.back() != "-") {
            row.spot = parse_spot(fields.back());
            if (!row.spot) return std::nullopt;
        }
        fields.pop_back();
    } else if (fields.front() != "pets1") {
        return std::nullopt;
    }
    fields.erase(fields.begin());
    if (fields.size() != 7) return std::nullopt;

    auto id = parse_hex128(fields[0]);
    auto home_key = parse_hex<uint32_t>(fields[1]);
    auto home_time = parse_decimal<uint64_t>(fields[2]);
    auto home_price = parse_decimal<uint32_t>(fields[3]);
    auto species = parse_hex<uint64_t>(fields[4]);
    if (!id || !home_key || !home_time || !home_price || !species) return std::nullopt;
    // Species and coat text together decide the breed, and with it the kind tested below; a pair
    // that `find_breed` does not know refuses the whole row.
    auto breed = find_breed(*species, fields[5]);
    if (!breed) return std::nullopt;
    row.id = *id;
    row.home_key = *home_key;
    row.home_time = *home_time;
    row.home_price = *home_price;
    row.breed = std::move(*breed);
    row.name = std::string(fields[6]);

    // The last comparison catches what the number parsers let through: a spot of "1.5 2 3" would
    // be written as "1.50 2.00 3.00", so that file is refused. The kind test keeps a farm animal
    // out of the pets file and a dog or cat out of the farm file.
    if (row.id.is_zero() || !is_valid_pet_name(row.name) ||
        (row.breed.kind == PetKind::Farm) != farm_file || format_pet_row(row) != bytes) {
        return std::nullopt;
    }
    return row;
}

Result<std::optional<PetRow>> read_pets_file(const std::string& path, bool farm_file) {
    auto bytes = read_file_if_present(path, FileKind::StateFile);
    if (!bytes) return fail(bytes.error());
    if (!*bytes) {
        // A missing file with its backup beside it is a rewrite that did not finish, or a file
        // deleted by hand, not an empty slot.
        int error = 0;
        const std::string backup = backup_path_for(path);
        if (path_exists(backup, error)) {
            const std::string name = std::filesystem::path(path).filename().string();
            const std::string backup_name = std::filesystem::path(backup).filename().string();
            return failf(
                "{} is missing beside its backup: rename {} to {} to restore the animal, or "
                "delete it to leave the slot empty",
                name, backup_name, name);
        }
        if (error == ENOENT) return std::optional<PetRow>{};
        return fail(system_error_text(ENOENT));
    }
    auto row = parse_pet_row(**bytes, farm_file);
    if (!row) return fail("damaged or unknown pet file");
    return row;
}

Result<std::optional<PetRow>> open_pets_file(bool farm_file) {
    auto path = make_save_path(farm_file ? kFarmFileName : kPetsFileName);
    if (!path) return fail(path.error());
    // A path that is not absolute would be looked up in the process's working directory, so it is
    // refused before any read.
    if (!path->starts_with('/')) return fail("no launcher profile");
    return read_pets_file(*path, farm_file);
}

const Result<std::optional<PetRow>>& watched_pets_file(bool farm_file) {
    // One slot per file, allocated once and never freed, so the returned reference stays good; a
    // later call for the same file may change what it refers to.
    static auto* parsed = new ParsedPetsFile[2];
    ParsedPetsFile& kept = parsed[farm_file ? 1 : 0];
    const std::shared_ptr<const WatchedRead> read = (farm_file ? kFarmFile : kPetsFile).current();
    const uint64_t generation = read ? read->generation : 0;
    if (generation == kept.generation) return kept.row;
    // Noted before parsing, so a damaged text is also parsed just once and its failure then
    // answered from the slot.
    kept.generation = generation;
    if (!read || !read->exists) {
        if (read && !read->failure.empty()) {
            kept.row = fail(read->failure);
        } else {
            kept.row.emplace();  // no animal
        }
        return kept.row;
    }
    auto row = parse_pet_row(read->text, farm_file);
    if (!row) {
        kept.row = fail("damaged or unknown pet file");
    } else {
        kept.row = std::optional<PetRow>(std::move(*row));
    }
    return kept.row;
}

void note_pets_file_written(bool farm_file, const std::string& path, std::string_view text) {
    (farm_file ? kFarmFile : kPetsFile).note_written(path, text);
}

// Asks for ENOENT, so a file that cannot be examined for another reason does not count as missing.
bool is_missing_beside_backup(const std::string& path) {
    int error = 0;
    return !path_exists(path, error) && error == ENOENT &&
           path_exists(backup_path_for(path), error);
}

std::optional<std::string> find_pet_file_missing_beside_backup() {
    for (std::string_view name : {kPetsFileName, kFarmFileName}) {
        auto path = make_save_path(name);
        // Without a usable save path the name is passed over, not reported.
        if (path && path->starts_with('/') && is_missing_beside_backup(*path)) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

// `replace_extension` adds the dot itself: marrowick-pets.tsv with "lock" becomes
// marrowick-pets.lock.
std::string pet_file_companion(const std::string& path, std::string_view extension) {
    return std::filesystem::path(path).replace_extension(extension).string();
}

Result<PetFileLock> lock_pets_file(const std::string& path) {
    auto lock = try_lock_state_file(path);
    if (!lock) return fail(lock.error());
    // An empty optional means that the lock is held elsewhere, as opposed to a failed attempt to
    // take it.
    if (!*lock) return fail("pet file busy");
    return std::move(**lock);
}

Vector3 round_pet_spot(const Vector3& spot) {
    // The coordinate as the farm file writes it, read back; one whose text does not read back
    // (not a number, infinite) keeps its value.
    auto round = [](float value) {
        // 12.346 becomes the text 12.35 and then the float nearest to that. The longest finite
        // value takes 43 characters, so it fits.
        char text[64];
        const auto written = fmt::format_to_n(text, sizeof text, "{:.2f}", value);
        if (written.size > sizeof text) return value;
        float read = 0;
        const auto [end, error] = std::from_chars(text, text + written.size, read);
        if (error != std::errc{} || end != text + written.size || !std::isfinite(read)) {
            return value;
        }
        return read;
    };
    return Vector3{round(spot.x), round(spot.y), round(spot.z)};
}

Status remove_file_path(const std::string& path) {
    // An injected fault is reported like a real one, before the file is touched.
    if (int fault = injected_write_fault(WriteStep::Remove, path)) {
        return fail(system_error_text(fault));
    }
    if (::unlink(path.c_str()) != 0) return fail(system_error_text(errno));
    return {};
}

}  // namespace marrowick
