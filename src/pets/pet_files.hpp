// The two one-line pet files of a profile: marrowick-pets.tsv for the dog or cat and
// marrowick-farm.tsv for the farm animal, each with its backup (.bak) and its lock file
// (.lock) beside it in the save folder.
// Threads: any thread (the files only; in practice the script thread's ticks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "adoption/coats/breeds.hpp"
#include "lib/result.hpp"
#include "lib/state_files.hpp"
#include "lib/uint128.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

inline constexpr std::string_view kPetsFileName = "marrowick-pets.tsv";
inline constexpr std::string_view kFarmFileName = "marrowick-farm.tsv";

// One animal as stored. The home key, purchase time and price are those of the owned-file
// row of the home when the animal was placed there: a home sold and bought again no longer
// matches.
struct PetRow {
    Uint128 id;  // never 0 in a stored row
    uint32_t home_key = 0;
    uint64_t home_time = 0;
    uint32_t home_price = 0;
    Breed breed;
    std::string name;
    // Farm animals only: where on the lot it lives, none until chosen.
    std::optional<Vector3> spot;
    bool operator==(const PetRow&) const = default;
};

// What the Residents page does to a pet file.
enum class PetAction { Adopt, Rename, Rehome, Release, Settle };
std::string_view pet_action_name(PetAction action);

// The whole file of a row, its final line feed included: a "pets1" line for a dog or cat, a
// "farm1" line with its spot or "-" for a farm animal.
std::string format_pet_row(const PetRow& row);

// The row of a whole file, only when writing it again gives the very same bytes.
std::optional<PetRow> parse_pet_row(std::string_view bytes, bool farm_file);

// A row, none for no animal, or a failure: a missing file is no animal unless its backup is
// there, which the failure names with its two ways out (the backup renamed back, or deleted); a
// file that does not read as a row is "damaged or unknown pet file".
Result<std::optional<PetRow>> read_pets_file(const std::string& path, bool farm_file);

// The pets or farm file of the save folder.
Result<std::optional<PetRow>> open_pets_file(bool farm_file);

// The same file as the watcher last read it (lib/watched_files.hpp), for the pets tick on the
// script thread: the read's text is parsed again only when the watcher handed out a new read,
// so an unchanged file costs no system call and no allocation. A missing file (or none read
// yet) is no animal; a read that failed gives its text, a text that is no row "damaged or
// unknown pet file". The answer stays valid until the next call for the same file. The script
// thread only.
const Result<std::optional<PetRow>>& watched_pets_file(bool farm_file);

// After the program wrote the text to the pets or farm file at the path: the watched read
// becomes the text at once.
void note_pets_file_written(bool farm_file, const std::string& path, std::string_view text);

// Whether the file is missing while its backup is there: a rewrite cut short, or a file that
// the player deleted by hand. Every read refuses it until the backup is renamed back or deleted.
bool is_missing_beside_backup(const std::string& path);

// The name of the save folder's pets or farm file (the pets file first) that is missing beside
// its backup; none when neither is.
std::optional<std::string> find_pet_file_missing_beside_backup();

// The pet file's path with its extension replaced ("bak" for the backup, "lock").
std::string pet_file_companion(const std::string& path, std::string_view extension);

// The held lock of one pet file; closing it (at destruction) releases the lock.
using PetFileLock = StateFileLock;

// Takes the lock of a pet file without waiting: "pet file busy" while another writer, in this
// process or another, holds it.
Result<PetFileLock> lock_pets_file(const std::string& path);

// The point with each coordinate rounded to the two decimals that the farm file keeps.
Vector3 round_pet_spot(const Vector3& spot);

// Deletes the file; the system's error text on failure.
Status remove_file_path(const std::string& path);

}  // namespace marrowick
