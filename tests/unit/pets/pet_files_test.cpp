// The pet files: the one-line shapes, the strict reader that takes a line only when writing
// it again gives the same bytes, missing files and their backups, and the lock file that keeps
// a second writer out, in this process or another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "adoption/coats/coat_catalogue.hpp"
#include "lib/files.hpp"
#include "pets/pet_files.hpp"
#include "support/bad_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::PetKind;
using marrowick::PetRow;
using testing_support::BadFile;
using testing_support::BadFileAnswer;
using testing_support::check_bad_files;
using testing_support::name_of;
using testing_support::put_bad_file;
using testing_support::TempDir;

// The species key of the goat. The expected lines below spell it as cafd90900985bff8, sixteen
// lower-case digits, so the constant and those lines have to change together.
constexpr uint64_t kGoatSpecies = 0xcafd90900985bff8;
// The id of dog_row() as the writer spells it: both 64-bit halves padded to sixteen digits, so the
// low half 0xa1 becomes 00000000000000a1.
constexpr char kId[] = "0123456789abcdef00000000000000a1";

// A coat catalogue of one dog coat and one cat coat, for the coat keys of the rows below.
void load_test_catalogue() {
    // The fixture calls this before each of its tests, but the catalogue is loaded once per
    // process. The flag is set before the load, so a load that fails is not tried again;
    // TheTestCatalogueIsLoaded is there to report it.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    TempDir tables;
    tables.write("pets/coats.tsv",
                 "dog\t90672f82474e460f\t0000000100000001\tLabrador\tGolden\n"
                 "cat\te69175f200b551c1\t1234567800000009\tDomestic cat\tTabby\n");
    // The digest of those two rows.
    marrowick::load_coats(tables.path(), 0xa27819432a5eba85);
}

// Needs the test catalogue: the result of find_breed is dereferenced unchecked, so a test that
// builds a row belongs in the PetFiles fixture, whose SetUp loads it.
PetRow dog_row() {
    PetRow row;
    row.id = {0x0123456789abcdef, 0xa1};
    row.home_key = 0x1a2b0001;
    row.home_time = 1767225600;
    row.home_price = 250000;
    row.breed = *marrowick::find_breed(marrowick::kDogSpecies, "0000000100000001");
    row.name = "Bruno";
    return row;
}

// Differs from the dog's row only in breed, name and spot, so the id, home and price columns are
// the same in both kinds of line. Pass std::nullopt for an animal without a spot.
PetRow goat_row(std::optional<marrowick::Vector3> spot) {
    PetRow row = dog_row();
    row.breed = *marrowick::find_breed(kGoatSpecies, "native");
    row.name = "Maple";
    row.spot = spot;
    return row;
}

// The row of a read that must not fail.
std::optional<PetRow> row_of(const marrowick::Result<std::optional<PetRow>>& read) {
    // The error text is read only when the expectation fails, since a streamed message is
    // evaluated just then.
    EXPECT_TRUE(read) << read.error();
    // A failed read and an empty slot both come back as nullopt; the expectation above is what
    // tells them apart in the test's result.
    return read ? *read : std::nullopt;
}

class PetFiles : public ::testing::Test {
protected:
    void SetUp() override { load_test_catalogue(); }
};

TEST_F(PetFiles, TheTestCatalogueIsLoaded) {
    ASSERT_TRUE(marrowick::find_breed(marrowick::kDogSpecies, "0000000100000001"))
        << "the test catalogue's digest is not the one of its rows";
}

TEST_F(PetFiles, TheLineShapes) {
    EXPECT_EQ(marrowick::format_pet_row(dog_row()),
              "pets1\t0123456789abcdef00000000000000a1\t1a2b0001\t1767225600\t250000\t"
              "90672f82474e460f\t0000000100000001\tBruno\n");
    PetRow cat = dog_row();
    // The default breed fills the coat column with the word native instead of sixteen digits.
    cat.breed = marrowick::default_breed(PetKind::Cat);
    cat.spot = marrowick::Vector3{1, 2, 3};  // a dog or cat line never carries a spot
    EXPECT_EQ(marrowick::format_pet_row(cat),
              "pets1\t0123456789abcdef00000000000000a1\t1a2b0001\t1767225600\t250000\t"
              "e69175f200b551c1\tnative\tBruno\n");
    // The spot is one column of three numbers parted by single blanks, each with two decimals:
    // 3.14159 is written as 3.14 and 0 as 0.00.
    EXPECT_EQ(marrowick::format_pet_row(goat_row(marrowick::Vector3{-12.5f, 3.14159f, 0.0f})),
              "farm1\t0123456789abcdef00000000000000a1\t1a2b0001\t1767225600\t250000\t"
              "cafd90900985bff8\tnative\tMaple\t-12.50 3.14 0.00\n");
    // An absent spot still takes its column, as a dash.
    EXPECT_EQ(marrowick::format_pet_row(goat_row(std::nullopt)),
              "farm1\t0123456789abcdef00000000000000a1\t1a2b0001\t1767225600\t250000\t"
              "cafd90900985bff8\tnative\tMaple\t-\n");
}

TEST_F(PetFiles, WhatTheWriterWritesReadsBack) {
    // The coordinates are chosen to survive two decimals and a float exactly (-12.5, 3.25,
    // 100.75). With the 3.14159 of the test above, the row read back would hold 3.14 and differ.
    for (const PetRow& row : {dog_row(), goat_row(std::nullopt),
                              goat_row(marrowick::Vector3{-12.5f, 3.25f, 100.75f})}) {
        const bool farm = row.breed.kind == PetKind::Farm;
        auto parsed = marrowick::parse_pet_row(marrowick::format_pet_row(row), farm);
        ASSERT_TRUE(parsed) << marrowick::format_pet_row(row);
        EXPECT_EQ(*parsed, row);
    }
}

TEST_F(PetFiles, EveryOtherFormIsRefused) {
    const std::string dog = marrowick::format_pet_row(dog_row());
    // Stops after the tab that opens the spot column, so each farm case below only adds its own
    // ending.
    const std::string goat = "farm1\t" + std::string(kId) +
                             "\t1a2b0001\t1767225600\t250000\tcafd90900985bff8\tnative\tMaple\t";
    struct Case {
        const char* why;
        std::string bytes;
        bool farm_file;
    };
    // Changes the first match in a copy of the dog's line. The text to replace must occur there:
    // otherwise find gives npos and replace throws.
    auto replaced = [&](std::string from, std::string to) {
        std::string text = dog;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each case spoils one thing in an otherwise good line, or offers a good line to the wrong
    // file. Some would parse as values and fail only on their form: "1 2 3" is three valid
    // numbers, but the writer would put "1.00 2.00 3.00".
    const Case cases[] = {
        {"an empty file", "", false},
        {"no final line feed", dog.substr(0, dog.size() - 1), false},
        {"CR LF", dog.substr(0, dog.size() - 1) + "\r\n", false},
        {"two lines", dog + dog, false},
        {"upper-case hexadecimal", replaced("abcdef", "ABCDEF"), false},
        {"a 31-digit id", replaced(kId, std::string(kId).substr(1)), false},
        {"an id of zeros", replaced(kId, std::string(32, '0')), false},
        {"a plus sign", replaced("\t1767225600", "\t+1767225600"), false},
        {"a short home key", replaced("1a2b0001", "1a2b001"), false},
        {"an extra tab", replaced("\tBruno", "\t\tBruno"), false},
        {"a name with a tab", replaced("Bruno", "Bru\tno"), false},
        {"an invalid name", replaced("Bruno", " Bruno"), false},
        {"an unknown coat", replaced("0000000100000001", "0000000100000002"), false},
        {"a dog in the farm file", dog, true},
        {"a farm animal in the pets file", goat + "-\n", false},
        {"a farm line in the pets file", "pets1" + goat.substr(5) + "-\n", false},
        {"whole numbers for the spot", goat + "1 2 3\n", true},
        {"three decimals", goat + "1.000 2.00 3.00\n", true},
        {"two blanks", goat + "1.00  2.00 3.00\n", true},
        {"two numbers", goat + "1.00 2.00\n", true},
        {"not a number", goat + "nan 2.00 3.00\n", true},
        {"infinite", goat + "inf 2.00 3.00\n", true},
        {"no spot column", goat.substr(0, goat.size() - 1) + "\n", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::parse_pet_row(c.bytes, c.farm_file), std::nullopt) << c.why;
    }
    // The same beginning with a proper ending is accepted, which shows that the farm cases above
    // are refused for their endings and not for the shared columns.
    EXPECT_TRUE(marrowick::parse_pet_row(goat + "1.00 2.00 3.00\n", true));
    EXPECT_TRUE(marrowick::parse_pet_row(goat + "-\n", true));
}

TEST_F(PetFiles, ANativeCoatNeedsANativeBreedOfTheSpecies) {
    const std::string line = marrowick::format_pet_row(dog_row());
    std::string text = line;
    // 33 is the sixteen digits of the species, the tab and the sixteen digits of the coat, so both
    // columns are exchanged at once.
    text.replace(text.find("90672f82474e460f\t0000000100000001"), 33, "1111111111111111\tnative");
    EXPECT_EQ(marrowick::parse_pet_row(text, false), std::nullopt);
}

TEST_F(PetFiles, MissingFilesAndDamagedFiles) {
    TempDir save;
    const std::string pets = save.file("marrowick-pets.tsv");
    // With neither the file nor a backup, the read succeeds and holds no row: an empty slot is not
    // an error.
    EXPECT_EQ(row_of(marrowick::read_pets_file(pets, false)), std::nullopt) << "no animal";
    EXPECT_FALSE(marrowick::is_missing_beside_backup(pets));
    // A file deleted by hand beside its backup: the failure names the case and its ways out.
    save.write("marrowick-pets.bak", marrowick::format_pet_row(dog_row()));
    auto half_done = marrowick::read_pets_file(pets, false);
    ASSERT_FALSE(half_done);
    EXPECT_EQ(half_done.error(),
              "marrowick-pets.tsv is missing beside its backup: rename marrowick-pets.bak to "
              "marrowick-pets.tsv to restore the animal, or delete it to leave the slot empty");
    EXPECT_TRUE(marrowick::is_missing_beside_backup(pets));
    // The backup is still in the folder here. A damaged file counts as present, so the read
    // reports the damage and does not fall back on the backup.
    save.write("marrowick-pets.tsv", "pets1\n");
    EXPECT_FALSE(marrowick::is_missing_beside_backup(pets)) << "the file is there";
    EXPECT_EQ(marrowick::read_pets_file(pets, false).error(), "damaged or unknown pet file");
    save.write("marrowick-pets.tsv", marrowick::format_pet_row(dog_row()));
    EXPECT_EQ(row_of(marrowick::read_pets_file(pets, false)), dog_row());
    EXPECT_EQ(marrowick::read_pets_file(save.mkdir("folder.tsv"), false).error(), "Is a directory");
}

TEST_F(PetFiles, BadFilesInPlaceOfThePetFileOrItsLock) {
    TempDir save;
    const std::string pets = save.file("marrowick-pets.tsv");
    const std::string damaged = "damaged or unknown pet file";
    const BadFileAnswer answers[] = {
        {BadFile::Fifo, "marrowick-pets.tsv is not a regular file"},
        {BadFile::Folder, "Is a directory"},
        {BadFile::Device, "marrowick-pets.tsv is not a regular file"},
        {BadFile::Oversized, "marrowick-pets.tsv is larger than 1 MiB"},
        {BadFile::Empty, damaged},
        {BadFile::NulFilled, damaged},
    };
    EXPECT_THAT(check_bad_files(
                    pets, marrowick::size_limit_of(marrowick::FileKind::StateFile),
                    [&] { return marrowick::read_pets_file(pets, false).error(); }, answers),
                ::testing::IsEmpty());
    // A lock file that is a FIFO would hold up every save of the pets.
    for (BadFile kind : {BadFile::Fifo, BadFile::Device}) {
        // The lock file has the pet file's name with .lock in place of .tsv, so this is the path
        // that lock_pets_file(pets) opens.
        put_bad_file(save.file("marrowick-pets.lock"), kind, 0);
        auto lock = marrowick::lock_pets_file(pets);
        ASSERT_FALSE(lock) << name_of(kind);
        EXPECT_EQ(lock.error(), "marrowick-pets.lock is not a regular file") << name_of(kind);
    }
}

TEST_F(PetFiles, OpenTakesTheFileOfTheSaveFolder) {
    TempDir save;
    save.write("marrowick-farm.tsv", marrowick::format_pet_row(goat_row(std::nullopt)));
    ::setenv("VUNT_DATA_DIR", save.path().c_str(), 1);
    // The flag picks the file: true reads marrowick-farm.tsv. Only that one exists, so the false
    // on the next line finds an empty slot, which it would not if both flags led to the same file.
    EXPECT_EQ(row_of(marrowick::open_pets_file(true)), goat_row(std::nullopt));
    EXPECT_EQ(row_of(marrowick::open_pets_file(false)), std::nullopt);
    ::setenv("VUNT_DATA_DIR", "relative/saves", 1);
    // A relative folder is refused with an error, and not taken as a folder without pets.
    EXPECT_EQ(marrowick::open_pets_file(false).error(), "no launcher profile");
    ::unsetenv("VUNT_DATA_DIR");
}

TEST_F(PetFiles, ASecondWriterIsToldTheFileIsBusy) {
    TempDir save;
    const std::string pets = save.file("marrowick-pets.tsv");
    {
        // Holds the lock until the end of this block; the check after the block depends on that.
        auto first = marrowick::lock_pets_file(pets);
        ASSERT_TRUE(first) << first.error();
        // A POSIX record lock alone would not give this answer, because a process does not
        // conflict with its own record locks.
        EXPECT_EQ(marrowick::lock_pets_file(pets).error(), "pet file busy") << "this process";
        EXPECT_TRUE(marrowick::lock_pets_file(save.file("marrowick-farm.tsv")))
            << "the other file has a lock of its own";
    }
    EXPECT_TRUE(marrowick::lock_pets_file(pets)) << "closing released the lock";
    // Releasing a lock leaves its file behind, and locking creates no pet file.
    EXPECT_THAT(testing_support::folder_entries(save.path()),
                ::testing::ElementsAre("marrowick-farm.lock", "marrowick-pets.lock"));
}

TEST_F(PetFiles, AWriterInAnotherProcessKeepsTheLock) {
    TempDir save;
    const std::string pets = save.file("marrowick-pets.tsv");
    // Two pipes keep the processes in step: the child reports on the first that it has tried the
    // lock, and the parent tells it on the second to finish.
    int locked[2];
    int release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    // The fork comes before the parent takes any lock, so the child holds one of its own and not
    // an inherited one.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child makes no test assertions, since a failure recorded in its copy of memory would
        // not reach the parent. It answers with a byte and its exit status.
        auto lock = marrowick::lock_pets_file(pets);
        const char answer = lock ? 'y' : 'n';
        (void)!::write(locked[1], &answer, 1);
        // Blocks with the lock still held, until the parent has made its own attempt.
        char ignored;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(lock ? 0 : 1);
    }
    char answer = 0;
    // Waits for the child's answer; without it the parent could reach the lock first and find it
    // free.
    ASSERT_EQ(::read(locked[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    EXPECT_EQ(marrowick::lock_pets_file(pets).error(), "pet file busy");
    (void)!::write(release[1], "x", 1);
    int status = 0;
    // The child must have ended before the last attempt, because its exit is what closes its
    // descriptors and frees the lock.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(marrowick::lock_pets_file(pets)) << "the child's exit released it";
    for (int fd : {locked[0], locked[1], release[0], release[1]})
        ::close(fd);
}

TEST(PetFileRemoval, GivesTheSystemsAnswer) {
    TempDir save;
    const std::string path = save.write("marrowick-pets.tsv", "x");
    EXPECT_TRUE(marrowick::remove_file_path(path));
    // The first call has removed the file, so the second meets a missing path and passes on the
    // system's message.
    EXPECT_EQ(marrowick::remove_file_path(path).error(), "No such file or directory");
}

}  // namespace
