/*
 * Carries out the saves that a page asks for, on the records which that page was drawn from. Each
 * save takes the file's lock, reads the file and the profile again and goes on only if they equal
 * those records, so a choice made on an outdated page changes nothing. Animal changes write a
 * backup and check once more before the real file is replaced; a release removes both files. The
 * partner's save then tells the rest of the program about the new preference.
 */
#include "directory/companion/companion_saves.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include <fmt/format.h>

#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/state_files.hpp"
#include "listings/resident_rules.hpp"
#include "owned/owned_keys.hpp"
#include "partner/partner_file.hpp"
#include "pets/pet_files.hpp"

namespace marrowick {
namespace {

// ---- The Residents page's save ---------------------------------------------------------------

const OwnedRecord* find_owned_row(const std::vector<OwnedRecord>& owned, PropertyKey key) {
    // The pointer leads into the given list and is good only while that list lives unchanged.
    const auto found = std::find_if(owned.begin(), owned.end(),
                                    [key](const OwnedRecord& row) { return row.key == key; });
    return found == owned.end() ? nullptr : &*found;
}

// The save folder is still the records' and the owned file reads back as their rows.
Status check_resident_profile(const ResidentRecords& pets) {
    // The folder is compared first, so that the owned rows read next are those of the same
    // profile. Whole rows are compared, so a home sold and bought again at another time counts as
    // a change although its key is the same.
    const std::optional<std::string> folder = find_save_folder();
    if (!folder || !is_same_folder(std::string_view(*folder), std::string_view(pets.save_folder))) {
        return fail("profile or purchase changed");
    }
    Result<std::vector<OwnedRecord>> owned = read_owned_records();
    if (!owned) return fail(owned.error());
    if (*owned != pets.owned) return fail("profile or purchase changed");
    return {};
}

// The animal's id: the adoption's time in nanoseconds since the Unix epoch.
Result<Uint128> make_animal_id() {
    const auto since_1970 =
        std::chrono::duration_cast<std::chrono::nanoseconds>(calendar_now().time_since_epoch());
    // A negative count would wrap to a huge number in the unsigned conversion below.
    if (since_1970.count() < 0) return fail("the clock is set before 1970-01-01");
    return Uint128{0, static_cast<uint64_t>(since_1970.count())};
}

Status write_row(const std::string& path, const PetRow& row) {
    const std::string text = format_pet_row(row);
    return write_file_atomically(path, text);
}

// Whether the file still holds what the page showed: `shown`, or no animal.
Result<bool> holds_shown_animal(const std::string& path, bool farm,
                                const std::optional<PetRow>& shown) {
    Result<std::optional<PetRow>> read = read_pets_file(path, farm);
    if (!read) return fail(read.error());
    // An empty `shown` matches only a file without an animal, which is what an adoption needs.
    return *read == shown;
}

Status release_animal(const ResidentRecords& pets, const std::string& path, bool farm,
                      const PetRow& animal) {
    // The lock is held until the return, across both rounds of checks and both removals.
    Result<PetFileLock> lock = lock_pets_file(path);
    if (!lock) return fail(lock.error());
    Result<bool> held = holds_shown_animal(path, farm, animal);
    if (!held) return fail(held.error());
    if (!*held) return fail("stale resident");
    if (Status profile = check_resident_profile(pets); !profile) return profile;
    // The backup goes first: if the game stops between the two removals, the animal is still in
    // its own file and no backup outlives it. A backup that doesn't exist is no failure.
    if (Status removed = remove_file_path(backup_path_for(path));
        !removed && removed.error() != system_error_text(ENOENT)) {
        return removed;
    }
    // Looked at again right before the removal that can't be undone, in case the file or the
    // profile changed since the first check.
    held = holds_shown_animal(path, farm, animal);
    if (!held) return fail(held.error());
    if (!*held) return fail("resident changed");
    if (Status profile = check_resident_profile(pets); !profile) return profile;
    return remove_file_path(path);
}

// ---- The partner's visits --------------------------------------------------------------------

std::string describe_saved_home(const std::optional<OwnedRecord>& home) {
    if (!home) return "None";
    return fmt::format("Some(\"{:08x}\")", home->key);
}

}  // namespace

Status run_resident_action(const ResidentRecords& pets, PropertyKey key, const ResidentForm& form,
                           const std::optional<Vector3>& settle_spot) {
    const ResidentSlot slot = slot_of_kind(form.breed.kind);
    const bool farm = slot == ResidentSlot::Yard;
    const PetAction action = form.action;
    // A farm animal can be adopted only at a home with a yard key, and a spot must be given for
    // Settle and for no other action.
    const bool fits = can_take_resident_action(pets, key, slot, action) &&
                      !(action == PetAction::Adopt && farm && !is_yard_key(pets, key)) &&
                      settle_spot.has_value() == (action == PetAction::Settle);
    if (!fits) return fail("invalid pet action");
    const std::string path = join_path(pets.save_folder, farm ? kFarmFileName : kPetsFileName);
    const std::optional<PetRow>& shown = slot_animal(pets, slot);
    if (action == PetAction::Release) return release_animal(pets, path, farm, *shown);

    const OwnedRecord* home = find_owned_row(pets.owned, key);
    if (!home) return fail("no purchase");
    PetRow row;
    if (action == PetAction::Adopt) {
        Result<Uint128> id = make_animal_id();
        if (!id) return fail(id.error());
        row.id = *id;
        // The row names the purchase by key, time and price, not just the home, so a later
        // purchase of the same home can be told apart.
        row.home_key = home->key;
        row.home_time = home->time;
        row.home_price = home->price;
        row.breed = form.breed;
        row.name = form.name;
    } else {
        row = *shown;
        if (action == PetAction::Rename) row.name = form.name;
        if (action == PetAction::Rehome) {
            row.home_key = home->key;
            row.home_time = home->time;
            row.home_price = home->price;
            // The spot was chosen at the former home, so the animal arrives at the new one without
            // any.
            row.spot.reset();
        }
        // Rounded before the row is formatted, as the check below needs the parsed text to equal
        // this row exactly.
        if (action == PetAction::Settle) row.spot = round_pet_spot(*settle_spot);
    }

    // Taken before the file is read and held until the return, so that others who use the lock
    // can't write between the check and the save.
    Result<PetFileLock> lock = lock_pets_file(path);
    if (!lock) return fail(lock.error());
    // A row that its own text wouldn't give back, for example because of a name the format can't
    // hold, is refused before any file is touched.
    if (parse_pet_row(format_pet_row(row), farm) != row) return fail("invalid or stale resident");
    // An adoption expects an empty slot; the other actions expect the very animal that the page
    // showed.
    const std::optional<PetRow> expected = action == PetAction::Adopt ? std::nullopt : shown;
    Result<bool> held = holds_shown_animal(path, farm, expected);
    if (!held) return fail(held.error());
    if (!*held) return fail("invalid or stale resident");
    if (Status profile = check_resident_profile(pets); !profile) return profile;
    // An adoption has no old row to keep, so it skips the backup and the second check. Otherwise
    // the old row is on disk as the backup before the file is replaced, and both checks run again
    // because writing it took time.
    if (expected) {
        if (Status kept = write_row(backup_path_for(path), *expected); !kept) return kept;
        held = holds_shown_animal(path, farm, expected);
        if (!held) return fail(held.error());
        if (!*held) return fail("resident changed");
        if (Status profile = check_resident_profile(pets); !profile) return profile;
    }
    if (Status written = write_row(path, row); !written) return written;
    // The pets tick sees the new row at once, not at the watcher's next look.
    note_pets_file_written(farm, path, format_pet_row(row));
    return {};
}

Status set_partner_visit_home(const PartnerRecords& partner, PropertyKey key) {
    Result<std::optional<StateFileLock>> lock = try_lock_state_file(partner.path);
    // An error means that the lock file itself failed; an empty result means that another holder
    // has it, and the save gives up at once without waiting.
    if (!lock) return fail(lock.error());
    if (!*lock) return fail("visit preference busy");
    Result<PartnerFile> fresh = read_partner_file();
    if (!fresh) return fail(fresh.error());
    // Path, purchases and visited home must all be as shown, since the choice below is worked out
    // from the shown records.
    if (fresh->path != partner.path || fresh->owned != partner.owned ||
        fresh->preference.home != partner.visited_home) {
        return fail("visit details changed");
    }
    const OwnedRecord* row = find_owned_row(partner.owned, key);
    if (!row) return fail("home not owned");
    PartnerPreference chosen;
    // The same command switches visits on and off: with home A visited, choosing A leaves the
    // preference empty and choosing B moves the visits to B. Whole purchases are compared, so a
    // new purchase of A switches visits on.
    if (partner.visited_home != *row) chosen.home = *row;
    const std::string text = format_partner_preference(chosen);
    if (Status written = write_file_atomically(partner.path, text); !written) return written;
    // Reached only after the write has succeeded, so a failed save announces no change.
    partner_preference_file().note_written(partner.path, text);
    raise_partner_changed();
    logf("partner: saved home {}", describe_saved_home(chosen.home));
    return {};
}

}  // namespace marrowick
