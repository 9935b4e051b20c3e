/*
 * Reads the table of dog and cat coats, checks it as a whole and keeps the result in one cell that
 * is filled once and then shared by the lookups. load_coats passes the file's text to
 * parse_coat_catalogue, which splits it into lines, parses them and compares a running digest with
 * the expected one. One bad row or a wrong digest discards the whole file, and the native breeds
 * take its place. Whichever comes first, load_coats or a reader through coat_catalogue, decides
 * the contents, so load_coats has to run before the first lookup for the file to count.
 */
#include "adoption/coats/coat_catalogue.hpp"

#include <set>
#include <utility>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr uint64_t kFnvPrime = 0x100000001b3;
constexpr size_t kMostTextCharacters = 26;

// The cell is allocated once and never freed, so references handed out by coat_catalogue stay
// valid even while the program shuts down.
OnceCell<std::vector<Breed>>& catalogue_cell() {
    static auto* cell = new OnceCell<std::vector<Breed>>();
    return *cell;
}

// Coat key and picture keep their defaults, 0 and none, so a native dog or cat has no picture even
// when a pets folder is known.
Breed native_breed(PetKind kind) {
    Breed breed;
    breed.name = kind == PetKind::Dog ? "Labrador" : "Domestic cat";
    breed.coat = "Coat varies";
    breed.species = kind == PetKind::Dog ? kDogSpecies : kCatSpecies;
    breed.kind = kind;
    return breed;
}

// The default dog, the default cat and the farm breeds.
std::vector<Breed> native_catalogue(const std::optional<std::string>& pets_folder) {
    std::vector<Breed> breeds{native_breed(PetKind::Dog), native_breed(PetKind::Cat)};
    for (const FarmSpecies& species : farm_species())
        breeds.push_back(farm_breed(species, pets_folder));
    return breeds;
}

// A breed name or coat text: something besides white space, at most 26 characters, no control
// character; kept as written.
bool is_catalogue_text(std::string_view text) {
    // The trimmed text serves this test alone; spaces at either end still count towards the limit
    // below.
    if (trim(text).empty() || has_control_character(text)) return false;
    size_t characters = 0;
    for (size_t at = 0; at < text.size();) {
        // Moves `at` past one code point, so the limit counts characters and not bytes: 26 letters
        // of two bytes each take 52 bytes and pass.
        next_code_point(text, at);
        if (++characters > kMostTextCharacters) return false;
    }
    return true;
}

Result<Breed> parse_coat_row(std::string_view line, const std::string& pets_folder) {
    const std::vector<std::string_view> fields = split(line, '\t');
    // An empty line fails here too, as it is not skipped like a comment line.
    if (fields.size() != 5) return fail("not five fields");
    Breed breed;
    if (fields[0] == "dog") {
        breed.kind = PetKind::Dog;
    } else if (fields[0] == "cat") {
        breed.kind = PetKind::Cat;
    } else {
        return fail("not a dog or cat");
    }
    // Hexadecimal digits with an optional "+", within 64 bits.
    auto species = parse_hex<uint64_t>(fields[1]);
    auto coat_key = parse_hex<uint64_t>(fields[2]);
    if (!species || *species == 0) return fail("not a species");
    // Both 32-bit halves must be non-zero: 0x100000001 passes, while 0x5 (upper half 0) and
    // 0x500000000 (lower half 0) fail. This also keeps a catalogue coat from having key 0, which
    // marks a native coat.
    if (!coat_key || (*coat_key >> 32) == 0 || (*coat_key & 0xFFFFFFFF) == 0) {
        return fail("not a coat key");
    }
    if (!is_catalogue_text(fields[3]) || !is_catalogue_text(fields[4])) {
        return fail("not a breed name and coat text");
    }
    breed.name = std::string(fields[3]);
    breed.coat = std::string(fields[4]);
    breed.species = *species;
    breed.coat_key = *coat_key;
    breed.picture = breed_picture_path(pets_folder, *species, *coat_key);
    return breed;
}

// The lines of the file: a CR before each LF dropped, a final LF ends the last line.
std::vector<std::string_view> catalogue_lines(std::string_view text) {
    // The views point into `text`, which must outlive them. An empty line in the middle is kept,
    // so line numbers in failures match the file.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            text.remove_prefix(end + 1);
            // Reached when an LF was found; a last line without one keeps its CR.
            if (line.ends_with('\r')) line.remove_suffix(1);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

void CoatDigest::add_byte(uint8_t byte) {
    // XOR comes before the multiplication, as FNV-1a requires, and the product wraps modulo 2^64.
    value_ = (value_ ^ byte) * kFnvPrime;
}

void CoatDigest::add(std::string_view kind, uint64_t species, uint64_t coat_key) {
    for (char c : kind)
        add_byte(static_cast<uint8_t>(c));
    // Lowest byte first, whatever the machine's byte order: a species of 0x0102 adds 02, 01 and
    // then six zero bytes.
    for (int shift = 0; shift < 64; shift += 8)
        add_byte(static_cast<uint8_t>(species >> shift));
    for (int shift = 0; shift < 64; shift += 8)
        add_byte(static_cast<uint8_t>(coat_key >> shift));
}

Result<std::vector<Breed>> parse_coat_catalogue(std::string_view text,
                                                const std::string& pets_folder,
                                                uint64_t expected_digest) {
    // Checked before the rows are parsed, because is_catalogue_text steps through the fields by
    // code point.
    if (!is_valid_utf8(text)) return fail("not UTF-8");
    std::vector<Breed> rows;
    std::set<std::pair<uint64_t, uint64_t>> seen;
    CoatDigest digest;
    bool dog = false;
    bool cat = false;
    size_t number = 0;
    for (std::string_view line : catalogue_lines(text)) {
        // Comment lines are counted too, so the number in a failure is the one an editor shows.
        // They add nothing to the digest.
        ++number;
        if (line.starts_with('#')) continue;
        auto row = parse_coat_row(line, pets_folder);
        if (!row) return failf("line {}: {}", number, row.error());
        if (!seen.emplace(row->species, row->coat_key).second) {
            return failf("line {}: a repeated species and coat key", number);
        }
        // Rows enter the digest in file order, so their order matters as well as their keys. Breed
        // names and coat texts are not part of it.
        digest.add(row->kind == PetKind::Dog ? "dog" : "cat", row->species, row->coat_key);
        (row->kind == PetKind::Dog ? dog : cat) = true;
        rows.push_back(std::move(*row));
    }
    if (digest.value() != expected_digest) return failf("digest {:016x}", digest.value());
    if (!dog || !cat) return fail("no dog or no cat");
    return rows;
}

void load_coats(const std::string& tables_folder, uint64_t expected_digest) {
    const std::string pets_folder = join_path(tables_folder, "pets");
    const std::string path = join_path(pets_folder, "coats.tsv");
    // Without the memory for it the catalogue counts as unrecognised, as any other bad file.
    Result<std::vector<Breed>> rows =
        catch_no_memory("coats.tsv", [&]() -> Result<std::vector<Breed>> {
            auto text = read_file(path, FileKind::Table);
            if (!text) return fail(text.error());
            return parse_coat_catalogue(*text, pets_folder, expected_digest);
        });

    std::vector<Breed> breeds;
    if (rows) {
        // Logged before the rows are moved out and the farm breeds are appended, so the count is
        // of file rows alone.
        logf("pets: {} coats in {}", rows->size(), path);
        breeds = std::move(*rows);
        for (const FarmSpecies& species : farm_species())
            breeds.push_back(farm_breed(species, pets_folder));
    } else {
        logf("pets: missing or unrecognised coat catalogue in {}. Native coats only", path);
        breeds = native_catalogue(pets_folder);
    }
    // A reader that came first keeps its catalogue.
    catalogue_cell().set(std::move(breeds));
}

const std::vector<Breed>& coat_catalogue() {
    // The early catalogue is made without a pets folder, so its farm breeds have no picture
    // either, and a later load_coats does not replace it.
    return catalogue_cell().get_or_init([] { return native_catalogue(std::nullopt); });
}

std::optional<Breed> find_breed(uint64_t species, std::string_view coat) {
    if (coat == "native") {
        // The native dog and cat are built afresh and need no catalogue. A farm species goes
        // through coat_catalogue, so asking for one before start-up fills the cell.
        if (species == kDogSpecies) return native_breed(PetKind::Dog);
        if (species == kCatSpecies) return native_breed(PetKind::Cat);
        for (const Breed& breed : coat_catalogue()) {
            if (breed.kind == PetKind::Farm && breed.species == species) return breed;
        }
        return std::nullopt;
    }
    auto coat_key = parse_hex<uint64_t>(coat);
    // Key 0 is refused because it would match a farm breed; a native coat is asked for by the word
    // "native".
    if (!coat_key || *coat_key == 0) return std::nullopt;
    for (const Breed& breed : coat_catalogue()) {
        if (breed.species == species && breed.coat_key == *coat_key) return breed;
    }
    return std::nullopt;
}

Breed default_breed(PetKind kind) {
    // For a dog or cat this neither reads nor fills the catalogue.
    if (kind != PetKind::Farm) return native_breed(kind);
    // The catalogue always holds the seven farm breeds.
    return *find_breed(kHorseSpecies, "native");
}

}  // namespace marrowick
