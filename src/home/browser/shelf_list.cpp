/*
 * Turns one shelf action into the next set of visible cards. `list_shelf_designs` copies the
 * session's shared state, applies the action to the copy, then either steps one visible card's
 * variant in place or searches again, over the catalogue or over the room's placed pieces. Both
 * searches use the same word match, and the result is cut to a window of rows at the scroll
 * position. Prices are filled in last, and the copy replaces the shared state only when something
 * differs. Variant choices are kept per design label in the session, so a later search shows them
 * again.
 */
#include "home/browser/shelf_list.hpp"

#include <algorithm>
#include <array>

#include "home/bill/price_list.hpp"
#include "lib/stable_order.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr size_t kMostSearch = 24;
// Scrolling moves by 6 rows while up to 7 are shown, so a full window ends with the row that opens
// the next page: scroll 0 shows rows 0 to 6, and scroll 6 starts at row 6.
constexpr uint32_t kPage = 6;
constexpr size_t kMostVisible = 7;
constexpr char32_t kBackspace = 8;

// The television models that the shelf shows first among a Television design's variants.
constexpr std::array<uint64_t, 11> kTelevisionModels = {
    0x19215db8d4ab6aae, 0x1b1aaaa8ec59cbb0, 0x420eb3a4618ff6f8, 0x43b64b295d4236e7,
    0x5379173911241ac2, 0x7b6178e02aee5083, 0x962977a7f240e27a, 0xa19e723408a2e419,
    0xb7e81cb83d1f4cc7, 0xd7d2bdd6378113fe, 0xf382db93570459ff,
};

// ASCII only, so the cast to `char` when a character is added loses nothing and one `pop_back`
// removes one whole character.
bool is_search_character(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

bool is_search_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The owner's remembered choice wins while it is still a valid index; then a Television design
// takes its first variant from the list above; otherwise variant 0 is shown.
uint32_t shown_variant(const ShelfSession& session, const Design& design) {
    auto chosen = session.chosen_variants.find(design.label);
    if (chosen != session.chosen_variants.end() && chosen->second < design.variants.size()) {
        return chosen->second;
    }
    if (design.label == "Television") {
        for (size_t i = 0; i < design.variants.size(); ++i) {
            if (std::find(kTelevisionModels.begin(), kTelevisionModels.end(), design.variants[i]) !=
                kTelevisionModels.end()) {
                return static_cast<uint32_t>(i);
            }
        }
    }
    return 0;
}

// The first match of each category in category order, then the second of each, and so on.
std::vector<ShelfRow> interleave_by_category(const std::vector<ShelfRow>& found) {
    // One slot per category index, holding pointers into `found`, which must not change while they
    // are used. With seating rows A, B, C and a table row D, the rounds give A, D, then B, then C.
    std::array<std::vector<const ShelfRow*>, design_category::kLast + 1> by_category;
    for (const ShelfRow& row : found) {
        if (row.category <= design_category::kLast) by_category[row.category].push_back(&row);
    }
    std::vector<ShelfRow> out;
    out.reserve(found.size());
    for (size_t round = 0; out.size() < found.size(); ++round) {
        bool any = false;
        for (const auto& rows : by_category) {
            if (round < rows.size()) {
                out.push_back(*rows[round]);
                any = true;
            }
        }
        // A row with a category above `kLast` lands in no slot, so `out` could never reach the
        // size of `found`; a round that adds nothing ends the loop instead.
        if (!any) break;
    }
    return out;
}

void rebuild_rows(const ShelfSession& session, ShelfState& state, const Vector3& room_point,
                  std::span<const LayoutRow> layout_rows) {
    const DesignCatalogue& catalogue = design_catalogue();
    std::vector<ShelfRow> found;
    ShelfSearch search{state.category, ascii_lower(state.search), found};
    if (!state.my_pieces) {
        for (const Design& design : catalogue.designs)
            match_design_search(search, design, shown_variant(session, design), 0);
        if (state.category == design_category::kAll) found = interleave_by_category(found);
    } else {
        for (const LayoutRow& row : layout_rows) {
            // Instance id 0 marks a catalogue card in a shelf row, so a layout row with that id is
            // not listed as a placed piece.
            if (row.key.instance_id == 0 || row.key.room_point != room_point) continue;
            auto place = catalogue.index.find(row.key.model);
            if (place == catalogue.index.end()) continue;
            match_design_search(search, catalogue.designs[place->second.design],
                                place->second.variant, row.key.instance_id);
        }
        // By instance id; rows of one id keep their order.
        sort_keeping_ties(found, [](const ShelfRow& a, const ShelfRow& b) {
            return a.instance_id < b.instance_id;
        });
    }
    state.total = static_cast<uint32_t>(found.size());
    // The start of the last page that holds a row: 13 rows give 12 / 6 * 6 = 12, and 12 rows give
    // 6. The clamp below keeps a narrower search or a long scroll from ending on an empty page.
    const uint32_t last_page = (state.total == 0 ? 0 : (state.total - 1) / kPage) * kPage;
    state.scroll = std::min(state.scroll, last_page);
    const size_t end = std::min<size_t>(found.size(), state.scroll + kMostVisible);
    state.rows.assign(found.begin() + std::min<size_t>(state.scroll, found.size()),
                      found.begin() + static_cast<std::ptrdiff_t>(end));
}

void step_visible_variant(ShelfSession& session, ShelfState& state, const ShelfAction& action) {
    for (ShelfRow& row : state.rows) {
        if (row.instance_id != 0 || row.variants <= 1 || row.label != action.label) continue;
        row = step_shelf_variant(row, action.value);
        session.chosen_variants.insert_or_assign(std::string(row.label), row.variant);
        return;
    }
}

}  // namespace

void match_design_search(ShelfSearch& search, const Design& design, uint32_t variant,
                         uint64_t instance_id) {
    if (search.category != design_category::kAll && search.category != design.category) return;
    std::string_view words = search.words;
    while (!words.empty()) {
        size_t start = 0;
        while (start < words.size() && is_search_space(words[start]))
            ++start;
        size_t end = start;
        while (end < words.size() && !is_search_space(words[end]))
            ++end;
        const std::string_view word = words.substr(start, end - start);
        // Words may match in any order and inside longer words. Trailing spaces leave an empty
        // word, which is skipped, and a search without words accepts every design of the category.
        if (!word.empty() && design.search_text.find(word) == std::string::npos) return;
        words.remove_prefix(end);
    }
    const uint32_t shown = variant < design.variants.size() ? variant : 0;
    search.found.push_back(ShelfRow{design.label, design.category, design.variants[shown], shown,
                                    static_cast<uint32_t>(design.variants.size()), instance_id, 0});
}

ShelfRow step_shelf_variant(const ShelfRow& row, int32_t step) {
    const DesignCatalogue& catalogue = design_catalogue();
    auto place = catalogue.index.find(row.model);
    // Past this check the design holds at least the row's own model, so `count` below is not zero.
    if (place == catalogue.index.end()) return row;
    const std::vector<uint64_t>& variants = catalogue.designs[place->second.design].variants;
    const auto count = static_cast<int64_t>(variants.size());
    // The remainder of a negative number is negative in C++, hence the added `count`: with 4
    // variants, variant 0 stepped by -1 gives (-1 + 4) % 4 = 3.
    const int64_t next = ((static_cast<int64_t>(row.variant) + step) % count + count) % count;
    ShelfRow stepped = row;
    stepped.variant = static_cast<uint32_t>(next);
    stepped.model = variants[static_cast<size_t>(next)];
    stepped.variants = static_cast<uint32_t>(count);
    return stepped;
}

void list_shelf_designs(ShelfSession& session, const ShelfAction& action, const Vector3& room_point,
                        std::span<const LayoutRow> rows) {
    namespace a = shelf_action;
    ShelfState next = *session.state;
    switch (action.kind) {
        case a::kFocusSearch:
            next.search_focus = true;
            break;
        case a::kTypeCharacter:
            if (next.search_focus) {
                const auto c = static_cast<char32_t>(action.value);
                if (c == kBackspace) {
                    if (!next.search.empty()) next.search.pop_back();
                } else if (is_search_character(c) && next.search.size() < kMostSearch) {
                    next.search += static_cast<char>(c);
                }
                next.scroll = 0;
            }
            break;
        case a::kClearSearch:
            next.search.clear();
            next.scroll = 0;
            next.search_focus = true;
            break;
        case a::kChooseCategory:
            if (action.value >= 0 && action.value <= design_category::kLast) {
                next.category = static_cast<uint8_t>(action.value);
                next.scroll = 0;
            }
            next.search_focus = false;
            break;
        case a::kScroll: {
            const int64_t scroll =
                static_cast<int64_t>(next.scroll) + int64_t{kPage} * action.value;
            // Computed in 64 bits so that a step back stops at 0 instead of wrapping: scroll 6
            // with value -2 gives -6, then 0. The upper end is left to `rebuild_rows`, which knows
            // the number of matches.
            next.scroll = static_cast<uint32_t>(std::clamp<int64_t>(scroll, 0, UINT32_MAX));
            next.search_focus = false;
            break;
        }
        case a::kChooseMode:
            next.my_pieces = action.flag;
            next.search.clear();
            next.category = design_category::kAll;
            next.scroll = 0;
            next.search_focus = false;
            break;
        case a::kStepVariant:
            break;
        default:
            next.search_focus = false;
            break;
    }
    if (action.kind == a::kStepVariant) {
        // Stepping keeps the rows and the scroll position as they are, so the card changes under
        // the pointer without a new search.
        step_visible_variant(session, next, action);
    } else {
        rebuild_rows(session, next, room_point, rows);
    }
    // Runs after both paths, since a match leaves the price at 0 and a step changes the model.
    // Prices take part in the comparison below, so a changed price alone also makes a new state.
    for (ShelfRow& row : next.rows)
        row.price = row.instance_id != 0 ? 0 : furniture_price(row.label, row.model);
    // The overlay may hold the old state: a change makes a new one.
    if (next != *session.state) session.state = std::make_shared<const ShelfState>(std::move(next));
}

}  // namespace marrowick
