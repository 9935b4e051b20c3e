// The saves of the Residents page and of the partner visits page: what each action writes into
// the pet files and their backups, the refusals when the files, the profile or the owned file
// are no longer what the page showed or another writer holds the lock, and what a writer killed
// at any step of its writes leaves.
//
// Sections:
//   1. The profile
//   2. The Residents page's actions
//   3. The partner's visits
//   4. Killed writers
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adoption/coats/coat_catalogue.hpp"
#include "directory/companion/companion_saves.hpp"
#include "host/host_double.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lib/write_faults.hpp"
#include "partner/partner_file.hpp"
#include "pets/pet_files.hpp"
#include "support/fake_clock.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/killed_writer.hpp"

namespace {

using marrowick::OwnedRecord;
using marrowick::PetAction;
using marrowick::PetRow;
using marrowick::ResidentForm;
using marrowick::ResidentRecords;
using marrowick::Vector3;
using marrowick::WriteStep;
using testing_support::TempDir;

constexpr uint64_t kGoatSpecies = 0xcafd90900985bff8;
constexpr uint32_t kRise = 0x1a2b0001;
constexpr uint32_t kCottage = 0x0000abcd;
constexpr uint32_t kSold = 0x1a2b0009;
const OwnedRecord kRiseRow{kRise, 1767225600, 500};
const OwnedRecord kCottageRow{kCottage, 1767225700, 0};

// ---- 1. The profile ----------------------------------------------------------------------------

void load_test_catalogue() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    TempDir tables;
    tables.write("pets/coats.tsv",
                 "dog\t90672f82474e460f\t0000000100000001\tLabrador\tGolden\n"
                 "cat\te69175f200b551c1\t1234567800000009\tDomestic cat\tTabby\n");
    marrowick::load_coats(tables.path(), 0xa27819432a5eba85);
}

marrowick::Breed golden() {
    return *marrowick::find_breed(marrowick::kDogSpecies, "0000000100000001");
}

marrowick::Breed goat() {
    return *marrowick::find_breed(kGoatSpecies, "native");
}

PetRow animal(const OwnedRecord& home, const marrowick::Breed& breed, std::string name) {
    PetRow row;
    row.id = {0, 0x1234};
    row.home_key = home.key;
    row.home_time = home.time;
    row.home_price = home.price;
    row.breed = breed;
    row.name = std::move(name);
    return row;
}

// A profile with two owned homes, Rise (whose lot has an outline) and Cottage, and the host's
// log recorded.
class Profile : public ::testing::Test {
protected:
    Profile() {
        load_test_catalogue();
        marrowick::claim_host(&host.table());
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        own({kRiseRow, kCottageRow});
    }
    ~Profile() override {
        marrowick::replace_write_faults(nullptr);
        ::unsetenv(marrowick::pick_data_dir_variable().c_str());
        marrowick::release_host();
    }

    void own(const std::vector<OwnedRecord>& rows) const {
        std::string text = "# marrowick owned 1: time, key, price, name\n";
        for (const OwnedRecord& row : rows) {
            text += fmt::format("{}\t{:08x}\t{}\tHome\n", row.time, row.key, row.price);
        }
        save.write("marrowick-owned.tsv", text);
    }
    // The records of the page as the refresh reads them now.
    ResidentRecords pets() const {
        ResidentRecords records;
        records.pet = marrowick::read_pets_file(pets_path(), false).value();
        records.farm_animal = marrowick::read_pets_file(farm_path(), true).value();
        records.save_folder = save.path();
        records.owned = {kRiseRow, kCottageRow};
        records.outlined_keys = {kRise};
        return records;
    }
    void put(const PetRow& row) const {
        save.write(row.breed.kind == marrowick::PetKind::Farm ? "marrowick-farm.tsv"
                                                              : "marrowick-pets.tsv",
                   marrowick::format_pet_row(row));
    }
    std::string pets_path() const { return save.file("marrowick-pets.tsv"); }
    std::string farm_path() const { return save.file("marrowick-farm.tsv"); }
    std::string text_of(const std::string& name) const {
        const std::string path = save.file(name);
        return std::filesystem::exists(path) ? testing_support::read_text(path) : "(none)";
    }
    std::vector<std::string> log_lines(std::string_view word) const {
        std::vector<std::string> lines;
        for (const std::string& text : host.log_texts()) {
            if (text.starts_with(word)) lines.push_back(text);
        }
        return lines;
    }

    sim::HostDouble host;
    testing_support::FakeClock clock;
    TempDir save;
};

// ---- 2. The Residents page's actions -------------------------------------------------------

class ResidentActions : public Profile {};

TEST_F(ResidentActions, EachActionWritesItsRowAndKeepsTheOldOneAsTheBackup) {
    // Adopt: a new row named by the adoption's time in nanoseconds, no backup.
    ASSERT_TRUE(marrowick::run_resident_action(
        pets(), kRise, ResidentForm{golden(), "Bruno", false, PetAction::Adopt}, std::nullopt));
    PetRow expected = animal(kRiseRow, golden(), "Bruno");
    expected.id = {0, uint64_t{1767225600} * 1'000'000'000};
    EXPECT_EQ(text_of("marrowick-pets.tsv"), marrowick::format_pet_row(expected));
    EXPECT_EQ(text_of("marrowick-pets.bak"), "(none)");

    // Rename: the name changes, the old row is the backup.
    const std::string adopted = text_of("marrowick-pets.tsv");
    ASSERT_TRUE(marrowick::run_resident_action(
        pets(), kRise, ResidentForm{golden(), "Rex", false, PetAction::Rename}, std::nullopt));
    expected.name = "Rex";
    EXPECT_EQ(text_of("marrowick-pets.tsv"), marrowick::format_pet_row(expected));
    EXPECT_EQ(text_of("marrowick-pets.bak"), adopted);

    // Rehome: an animal of a home sold since keeps its id, breed and name, takes the new home
    // and loses its spot.
    PetRow sold = animal({kSold, 5, 6}, goat(), "Maple");
    sold.spot = Vector3{1.25f, 2, 3};
    put(sold);
    ASSERT_TRUE(marrowick::run_resident_action(
        pets(), kRise, ResidentForm{goat(), "Maple", true, PetAction::Rehome}, std::nullopt));
    PetRow moved = animal(kRiseRow, goat(), "Maple");
    EXPECT_EQ(text_of("marrowick-farm.tsv"), marrowick::format_pet_row(moved));

    // Settle: the spot rounded to the file's two decimals.
    ASSERT_TRUE(marrowick::run_resident_action(
        pets(), kRise, ResidentForm{goat(), "Maple", true, PetAction::Settle},
        Vector3{10.126f, -3.004f, 7.5f}));
    moved.spot = Vector3{10.13f, -3.0f, 7.5f};
    EXPECT_EQ(text_of("marrowick-farm.tsv"), marrowick::format_pet_row(moved));
    EXPECT_THAT(text_of("marrowick-farm.tsv"), ::testing::EndsWith("\t10.13 -3.00 7.50\n"));
}

TEST_F(ResidentActions, ReleaseRemovesTheBackupAndTheFileAndASecondOneIsStale) {
    put(animal(kRiseRow, golden(), "Bruno"));
    save.write("marrowick-pets.bak", "an older row\n");
    const ResidentRecords shown = pets();
    const ResidentForm release{golden(), "Bruno", true, PetAction::Release};
    ASSERT_TRUE(marrowick::run_resident_action(shown, kRise, release, std::nullopt));
    EXPECT_EQ(text_of("marrowick-pets.tsv"), "(none)");
    EXPECT_EQ(text_of("marrowick-pets.bak"), "(none)");
    EXPECT_EQ(marrowick::run_resident_action(shown, kRise, release, std::nullopt).error(),
              "stale resident");
}

// A removal that fails leaves what a killed game would: the backup goes first, so the pet file
// is never missing while its backup is there.
class FailedRemoval : public marrowick::WriteFaults {
public:
    explicit FailedRemoval(std::string target) : target_(std::move(target)) {
        marrowick::replace_write_faults(this);
    }
    ~FailedRemoval() override { marrowick::replace_write_faults(nullptr); }
    int fault_at(WriteStep step, const std::string& target) override {
        return step == WriteStep::Remove && target == target_ ? EIO : 0;
    }

private:
    std::string target_;
};

TEST_F(ResidentActions, ReleaseRemovesTheBackupBeforeThePetFile) {
    const PetRow bruno = animal(kRiseRow, golden(), "Bruno");
    const struct {
        const char* failing;
        const char* backup_after;
    } cases[] = {
        {"marrowick-pets.bak", "an older row\n"},
        {"marrowick-pets.tsv", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        put(bruno);
        save.write("marrowick-pets.bak", "an older row\n");
        const ResidentRecords shown = pets();
        FailedRemoval failing(save.file(c.failing));
        EXPECT_EQ(marrowick::run_resident_action(
                      shown, kRise, ResidentForm{golden(), "Bruno", true, PetAction::Release},
                      std::nullopt)
                      .error(),
                  marrowick::system_error_text(EIO));
        EXPECT_EQ(text_of("marrowick-pets.tsv"), marrowick::format_pet_row(bruno));
        EXPECT_EQ(text_of("marrowick-pets.bak"), c.backup_after);
    }
}

TEST_F(ResidentActions, AnActionThatDoesNotFitTheRecordsIsRefused) {
    put(animal({kSold, 5, 6}, golden(), "Bruno"));
    const ResidentRecords shown = pets();
    const std::optional<Vector3> spot = Vector3{1, 2, 3};
    const struct {
        const char* what;
        uint32_t key;
        ResidentForm form;
        std::optional<Vector3> spot;
    } cases[] = {
        {"adopt into a full slot", kRise, {golden(), "Rex", false, PetAction::Adopt}, {}},
        {"rename an animal of another purchase",
         kRise,
         {golden(), "Rex", false, PetAction::Rename},
         {}},
        {"a home that is not owned", kSold, {golden(), "Bruno", true, PetAction::Rehome}, {}},
        {"a farm animal for a home without a yard",
         kCottage,
         {goat(), "Maple", true, PetAction::Adopt},
         {}},
        {"settle without a spot", kRise, {goat(), "Maple", true, PetAction::Settle}, {}},
        {"a spot for another action", kRise, {golden(), "Bruno", true, PetAction::Rehome}, spot},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(marrowick::run_resident_action(shown, c.key, c.form, c.spot).error(),
                  "invalid pet action")
            << c.what;
    }
    EXPECT_EQ(text_of("marrowick-pets.tsv"),
              marrowick::format_pet_row(animal({kSold, 5, 6}, golden(), "Bruno")));
}

// Between the page and the write, another writer or another game changed what the page showed.
TEST_F(ResidentActions, AFileOrProfileThatChangedSinceThePageIsLeftAsItIs) {
    const ResidentRecords empty = pets();
    const ResidentForm adopt{golden(), "Bruno", false, PetAction::Adopt};

    // An adoption while another writer created the file.
    const PetRow other = animal(kCottageRow, golden(), "Rex");
    put(other);
    EXPECT_EQ(marrowick::run_resident_action(empty, kRise, adopt, std::nullopt).error(),
              "invalid or stale resident");
    EXPECT_EQ(text_of("marrowick-pets.tsv"), marrowick::format_pet_row(other));
    std::filesystem::remove(pets_path());

    // A lock held by another game.
    {
        const testing_support::LockHeldElsewhere game(save.file("marrowick-pets.lock"));
        ASSERT_TRUE(game.held());
        EXPECT_EQ(marrowick::run_resident_action(empty, kRise, adopt, std::nullopt).error(),
                  "pet file busy");
    }
    // The owned file changed: a home sold.
    own({kRiseRow});
    EXPECT_EQ(marrowick::run_resident_action(empty, kRise, adopt, std::nullopt).error(),
              "profile or purchase changed");
    own({kRiseRow, kCottageRow});
    EXPECT_EQ(text_of("marrowick-pets.tsv"), "(none)");
    EXPECT_TRUE(marrowick::run_resident_action(empty, kRise, adopt, std::nullopt));
}

// Runs a function once when the named step of a write of the target comes, then lets it go on.
class OnceAtStep : public marrowick::WriteFaults {
public:
    OnceAtStep(WriteStep step, std::string target, std::function<void()> act)
        : step_(step), target_(std::move(target)), act_(std::move(act)) {}
    int fault_at(WriteStep step, const std::string& target) override {
        if (step == step_ && target == target_ && act_) std::exchange(act_, nullptr)();
        return 0;
    }

private:
    WriteStep step_;
    std::string target_;
    std::function<void()> act_;
};

TEST_F(ResidentActions, AChangeBetweenTheBackupAndTheWriteIsRefused) {
    const PetRow bruno = animal(kRiseRow, golden(), "Bruno");
    put(bruno);
    const ResidentRecords shown = pets();
    const PetRow other = animal(kRiseRow, golden(), "Rex");
    OnceAtStep meanwhile(WriteStep::Rename, save.file("marrowick-pets.bak"), [&] { put(other); });
    marrowick::replace_write_faults(&meanwhile);
    EXPECT_EQ(
        marrowick::run_resident_action(
            shown, kRise, ResidentForm{golden(), "Max", false, PetAction::Rename}, std::nullopt)
            .error(),
        "resident changed");
    EXPECT_EQ(text_of("marrowick-pets.tsv"), marrowick::format_pet_row(other));
    EXPECT_EQ(text_of("marrowick-pets.bak"), marrowick::format_pet_row(bruno))
        << "the backup stays written";
}

// ---- 3. The partner's visits -------------------------------------------------------------------

class PartnerVisitSaves : public Profile {
protected:
    marrowick::PartnerRecords records() const {
        const marrowick::PartnerFile file = marrowick::read_partner_file().value();
        return {file.preference.home, file.owned, file.path};
    }
    std::string partner_text() const { return text_of("marrowick-partner.tsv"); }
};

TEST_F(PartnerVisitSaves, ChoosingAHomeTurnsVisitsOnMovesThemOrTurnsThemOff) {
    (void)marrowick::take_partner_changed();
    ASSERT_TRUE(marrowick::set_partner_visit_home(records(), kCottage));
    EXPECT_EQ(partner_text(), "# marrowick partner 1\n0000abcd\t1767225700\t0\n");
    EXPECT_TRUE(marrowick::take_partner_changed());
    ASSERT_TRUE(marrowick::set_partner_visit_home(records(), kRise));
    EXPECT_EQ(partner_text(), "# marrowick partner 1\n1a2b0001\t1767225600\t500\n");
    // The current home again: off, and once more: on.
    ASSERT_TRUE(marrowick::set_partner_visit_home(records(), kRise));
    EXPECT_EQ(partner_text(), "# marrowick partner 1\noff\n");
    ASSERT_TRUE(marrowick::set_partner_visit_home(records(), kCottage));
    EXPECT_THAT(
        log_lines("partner:"),
        ::testing::ElementsAre("partner: saved home Some(\"0000abcd\")",
                               "partner: saved home Some(\"1a2b0001\")", "partner: saved home None",
                               "partner: saved home Some(\"0000abcd\")"));
    EXPECT_FALSE(std::filesystem::exists(save.file("marrowick-partner.tsv.tmp")));
}

TEST_F(PartnerVisitSaves, AHomeBoughtAgainIsAnotherPurchase) {
    ASSERT_TRUE(marrowick::set_partner_visit_home(records(), kCottage));
    // Cottage sold and bought again: the stored preference names the old purchase.
    const OwnedRecord again{kCottage, 1767229999, 700};
    own({kRiseRow, again});
    ASSERT_TRUE(marrowick::set_partner_visit_home(records(), kCottage));
    EXPECT_EQ(partner_text(), "# marrowick partner 1\n0000abcd\t1767229999\t700\n");
}

TEST_F(PartnerVisitSaves, AChangeSinceThePageOrAnotherWriterLeavesTheFileAsItIs) {
    ASSERT_TRUE(marrowick::set_partner_visit_home(records(), kCottage));
    const std::string before = partner_text();
    const marrowick::PartnerRecords shown = records();
    (void)marrowick::take_partner_changed();
    {
        const testing_support::LockHeldElsewhere game(save.file("marrowick-partner.lock"));
        ASSERT_TRUE(game.held());
        EXPECT_EQ(marrowick::set_partner_visit_home(shown, kRise).error(), "visit preference busy");
    }
    save.write("marrowick-partner.tsv", "# marrowick partner 1\n1a2b0001\t1767225600\t500\n");
    EXPECT_EQ(marrowick::set_partner_visit_home(shown, kRise).error(), "visit details changed");
    save.write("marrowick-partner.tsv", before);
    own({kCottageRow, kRiseRow});
    EXPECT_EQ(marrowick::set_partner_visit_home(shown, kRise).error(), "visit details changed")
        << "the owned rows in another order";
    own({kRiseRow, kCottageRow});
    EXPECT_EQ(marrowick::set_partner_visit_home(shown, kSold).error(), "home not owned");
    EXPECT_EQ(partner_text(), before);
    EXPECT_FALSE(marrowick::take_partner_changed());
}

// ---- 4. Killed writers -------------------------------------------------------------------------

using testing_support::kill_writer;
using testing_support::WriterStop;

// The stops of a rewrite of the file and of its backup: after the temporary is made, after its
// bytes, after the flush, and wherever the writer happens to be.
std::vector<WriterStop> stops_in(const std::vector<std::string>& targets) {
    std::vector<WriterStop> stops;
    for (const std::string& target : targets) {
        for (WriteStep step : {WriteStep::Write, WriteStep::Flush, WriteStep::Rename}) {
            stops.push_back({step, target});
        }
    }
    stops.push_back({std::nullopt, {}});
    return stops;
}

// A game killed while it adopts, renames or says goodbye to a pet leaves the file, and its
// backup, each one of the texts it wrote, whole (or none), and never the file missing beside its
// backup, which would read as a failed rewrite; the next game takes up from there.
TEST_F(ResidentActions, KillingTheWriterLeavesAWholeFileOrNone) {
    const ResidentForm adopt{golden(), "Bruno", false, PetAction::Adopt};
    const ResidentForm rename{golden(), "Rex", false, PetAction::Rename};
    const ResidentForm release{golden(), "Rex", false, PetAction::Release};
    // One cycle: adopt, rename, say goodbye; each from the files as they are then.
    const auto cycle = [&] {
        return marrowick::run_resident_action(pets(), kRise, adopt, std::nullopt) &&
               marrowick::run_resident_action(pets(), kRise, rename, std::nullopt) &&
               marrowick::run_resident_action(pets(), kRise, release, std::nullopt);
    };
    PetRow adopted = animal(kRiseRow, golden(), "Bruno");
    adopted.id = {0, uint64_t{1767225600} * 1'000'000'000};
    PetRow renamed = adopted;
    renamed.name = "Rex";
    const std::vector<std::string> texts = {"(none)", marrowick::format_pet_row(adopted),
                                            marrowick::format_pet_row(renamed)};
    const std::vector<WriterStop> stops = stops_in({pets_path(), save.file("marrowick-pets.bak")});
    for (int round = 0; round < 14; ++round) {
        const WriterStop& stop = stops[static_cast<size_t>(round) % stops.size()];
        kill_writer(cycle, stop, round % 2);
        EXPECT_THAT(texts, ::testing::Contains(text_of("marrowick-pets.tsv"))) << round;
        EXPECT_THAT(texts, ::testing::Contains(text_of("marrowick-pets.bak"))) << round;
        const auto read = marrowick::read_pets_file(pets_path(), false);
        ASSERT_TRUE(read) << read.error() << " after round " << round;
        // The next game takes the animal that the killed one left.
        if (*read) {
            ASSERT_TRUE(marrowick::run_resident_action(pets(), kRise, release, std::nullopt));
        }
    }
    ASSERT_TRUE(cycle());
    for (const std::string& name : testing_support::folder_entries(save.path())) {
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
}

// A game killed while it changes the partner's visits leaves the old preference or the new one.
TEST_F(PartnerVisitSaves, KillingTheWriterLeavesAWholeFile) {
    const auto cycle = [&] {
        return static_cast<bool>(marrowick::set_partner_visit_home(records(), kRise));
    };
    const std::vector<std::string> texts = {"(none)", "# marrowick partner 1\noff\n",
                                            "# marrowick partner 1\n1a2b0001\t1767225600\t500\n"};
    const std::vector<WriterStop> stops = stops_in({save.file("marrowick-partner.tsv")});
    for (int round = 0; round < 12; ++round) {
        kill_writer(cycle, stops[static_cast<size_t>(round) % stops.size()], round % 3);
        EXPECT_THAT(texts, ::testing::Contains(partner_text())) << round;
        ASSERT_TRUE(marrowick::read_partner_file()) << round;
    }
    ASSERT_TRUE(cycle());
}

}  // namespace
