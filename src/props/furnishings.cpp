/*
 * Turns the rows of a tab-separated table into a map from model hash to label, kind and flags, and
 * answers lookups in it. The parser hands each row's kind column and label to the classifier,
 * which searches one of two keyword tables, each built on first use. Loading parses and counts
 * into a local map first and swaps it in under the exclusive lock, so a lookup, which holds the
 * shared lock, sees either the old map or the complete new one. Kind names are views into the
 * constant keyword text, so copied results outlive the lock.
 */
#include "props/furnishings.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "lib/once_cell.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "furnishings.tsv";
constexpr std::string_view kHeader = "# marrowick room pieces 1";
constexpr std::string_view kOlderHeader = "# marrowick furnishings 1";
constexpr TableRules kRules{TableHeader{kHeader, true, kOlderHeader},
                            TextLines::Rule::LineFeedPieces};

// One line a kind: the kind's name, then its keywords. A keyword is a word, or "=" and the
// words of a whole label joined with "+".
constexpr std::string_view kFurnitureKeywords = R"(Armchair armchair
Chair chair
Sofa sofa couch loveseat settee
Stool stool
Bench bench
Lamp lamp floorlamp tablelamp =light+floor =light+floor+arc =light+floor+tower
Case =guncase
Object =drinks+trolley
Table table nightstand sidetable
Desk desk
Bed bed
Shelving bookcase bookshelf shelving shelf shelves
Cabinet cabinet drawers dresser wardrobe sideboard
Rug rug carpet
Plant plant plants potted palm orchid bouquet
Vase vase flowervase
Pot pot
Mirror mirror
Television tv television
Ottoman ottoman pouffe
Beanbag beanbag
Lounger lounger sunbed recliner
Basket basket
Clock clock
Cushion cushion pillow
Book book
Candle candle
Sculpture sculpture statue figurine
Painting painting wallart artwork artworks art
Picture picture photo photos portrait poster certificate
Refrigerator =fridge
)";

// Row order decides between rows that both match: "shoe box" is a Box because that row comes
// before Shoes. Moving a row can change the kinds of existing models.
constexpr std::string_view kClutterKeywords = R"(Book book books notebook
Magazine magazine magazines
Paper paper papers letter envelope
Bottle bottle bottles
Can can cans
Mug mug
Cup cup cups
Glass glass glasses tumbler
Bowl bowl
Plate plate plates
Jar jar
Tray tray
Candle candle candles
Towel towel towels
Box box boxes
Shoes shoe shoes sneaker sneakers
Clothes shirt tshirt pants jacket jeans clothpile clothes uppers lowers
Helmet helmet
Hat hat cap
Phone phone telephone cellphone
Remote remote
Speaker speaker speakers
Radio radio stereo
Laptop laptop
Monitor monitor
Keyboard keyboard
Toy toy toys
Trophy trophy
Guitar guitar
Bag bag bags backpack duffle
Luggage luggage suitcase
Crate crate crates
Case case briefcase
Cabinet drawer
Shelving shelving
Bin bin
Bucket bucket
Cooler cooler
Basket basket
Clock clock
Vase vase
)";

struct KindKeywords {
    // Views into the keyword text, which must outlive the table.
    std::string_view kind;
    std::vector<std::string_view> keywords;
};
using KeywordTable = std::vector<KindKeywords>;

KeywordTable build_keyword_table(std::string_view text) {
    KeywordTable table;
    for (std::string_view line : split_lines(text)) {
        std::vector<std::string_view> words = split_words(line);
        // A line without words has no first word to take as its kind.
        if (words.empty()) continue;
        table.push_back({words.front(), {words.begin() + 1, words.end()}});
    }
    return table;
}

const KeywordTable& furniture_keywords() {
    // Never deleted, so the returned reference stays good even while other statics are destroyed
    // at exit.
    static auto* cell = new OnceCell<KeywordTable>();
    return cell->get_or_init([] { return build_keyword_table(kFurnitureKeywords); });
}

const KeywordTable& clutter_keywords() {
    static auto* cell = new OnceCell<KeywordTable>();
    return cell->get_or_init([] { return build_keyword_table(kClutterKeywords); });
}

// "=light+floor" names the label "light floor" and nothing longer or shorter.
bool names_whole_label(std::string_view keyword, const std::vector<std::string_view>& words) {
    // Without this test a plain keyword would lose its first letter below, "lamp" being compared
    // as "amp".
    if (!keyword.starts_with('=')) return false;
    // Order and count both matter: "=light+floor+arc" does not match "floor light arc".
    return split(keyword.substr(1), '+') == words;
}

bool row_matches(const KindKeywords& row, std::string_view label,
                 const std::vector<std::string_view>& words) {
    // The exact kind name matches without any keyword, so the label "Refrigerator" finds its row
    // although the only keyword there is "=fridge".
    if (label == row.kind) return true;
    for (std::string_view keyword : row.keywords) {
        // Whole words are compared, not parts of them: "armchair" does not match the keyword
        // "chair".
        if (std::find(words.begin(), words.end(), keyword) != words.end()) return true;
    }
    return std::any_of(row.keywords.begin(), row.keywords.end(),
                       [&](std::string_view keyword) { return names_whole_label(keyword, words); });
}

// The kind of the first row that matches.
std::optional<std::string_view> match_keywords(const KeywordTable& table, std::string_view label,
                                               const std::vector<std::string_view>& words) {
    for (const KindKeywords& row : table) {
        // The first match ends the search, so "table lamp" is a Lamp, the Lamp row standing before
        // Table.
        if (row_matches(row, label, words)) return row.kind;
    }
    return std::nullopt;
}

}  // namespace

FurnishingsTable& furnishings_table() {
    static auto* table = new FurnishingsTable();
    return *table;
}

std::optional<FurnitureKind> classify_model_name(std::string_view kind_column,
                                                 std::string_view label) {
    const std::vector<std::string_view> words = split_words(label);
    // Tested before the column, so that even a clutter row, which otherwise gets a kind whatever
    // its label, has none.
    if (std::find(words.begin(), words.end(), "pu") != words.end()) return std::nullopt;
    if (kind_column == "item" || kind_column == "decor" || kind_column == "light" ||
        kind_column == "furniture") {
        auto kind = match_keywords(furniture_keywords(), label, words);
        if (!kind) return std::nullopt;
        return FurnitureKind{*kind, *kind == "Book" || *kind == "Picture" || *kind == "Candle"};
    }
    if (kind_column == "clutter") {
        auto kind = match_keywords(clutter_keywords(), label, words);
        // A label that no keyword names still gets a kind here, unlike furniture, and every
        // clutter kind is small.
        return FurnitureKind{kind.value_or("Clutter"), true};
    }
    if (kind_column == "loose") {
        // Uses the clutter keywords but not their size rule: a loose "mug" is a Mug that is not
        // small, a loose "box" is a small Box, and an unknown label is an Object.
        const std::string_view kind =
            match_keywords(clutter_keywords(), label, words).value_or("Object");
        return FurnitureKind{kind, kind == "Box"};
    }
    return std::nullopt;
}

Result<FurnishingsMap> parse_furnishings_text(std::string_view text) {
    FurnishingsMap map;
    Status read = read_table_rows(text, kRules, [&](std::string_view line) -> Status {
        const std::vector<std::string_view> columns = split(line, '\t');
        std::optional<uint64_t> model;
        // The count is tested first because the columns after the hash are read below. The model
        // stays empty both for a short row and for a first column that is not hexadecimal, so one
        // failure covers both; columns past the third are ignored.
        if (columns.size() >= 3) model = parse_hex<uint64_t>(columns[0]);
        if (!model) return fail("not a model, a kind and a label");
        // The label is copied because the map outlives the text. The flags come from the column
        // and not from the kind found, so an "item" or "light" row has neither.
        map[*model] =
            Furnishing{std::string(columns[2]), classify_model_name(columns[1], columns[2]),
                       columns[1] == "clutter", columns[1] == "furniture"};
        return {};
    });
    if (!read) return fail(read.error());
    return map;
}

Result<std::string> load_furnishings(const std::string& tables_folder) {
    // Its failures name the file's whole path.
    const std::string path = join_path(tables_folder, kFileName);
    auto loaded = load_optional_table(path, TableText::Utf8, path, parse_furnishings_text);
    if (!loaded) return fail(loaded.error());
    FurnishingsMap map = std::move(*loaded);
    // Counted before the map is moved away, and after repeated models have merged into one entry.
    const auto clutter = static_cast<size_t>(std::count_if(
        map.begin(), map.end(), [](const auto& entry) { return entry.second.clutter; }));
    // Everything but clutter, "loose" rows and rows without a kind included: 10 entries with 4 of
    // clutter report 6 and 4.
    const size_t pieces = map.size() - clutter;
    {
        FurnishingsTable& table = furnishings_table();
        // Taken only for the swap; the slow reading and parsing are already done, so lookups wait
        // briefly.
        std::unique_lock lock(table.lock);
        table.map = std::move(map);
    }
    return fmt::format("{} models of built pieces to offer, and {} of clutter", pieces, clutter);
}

std::optional<FurnitureKind> find_furnishing_kind(uint64_t model) {
    FurnishingsTable& table = furnishings_table();
    std::shared_lock lock(table.lock);
    auto found = table.map.find(model);
    if (found == table.map.end()) return std::nullopt;
    // The iterator is good only under the lock; the result is copied out before the lock is
    // released.
    return found->second.kind;
}

std::optional<Furnishing> find_furnishing(uint64_t model) {
    FurnishingsTable& table = furnishings_table();
    std::shared_lock lock(table.lock);
    auto found = table.map.find(model);
    if (found == table.map.end()) return std::nullopt;
    return found->second;
}

}  // namespace marrowick
