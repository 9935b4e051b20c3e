// The design shelf: search, categories, pages, the "My pieces" mode, variants and prices.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/browser/shelf_list.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::LayoutRow;
using marrowick::list_shelf_designs;
using marrowick::ShelfAction;
using marrowick::ShelfRow;
using marrowick::ShelfSession;
using marrowick::ShelfState;
using marrowick::Vector3;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
namespace a = marrowick::shelf_action;
namespace c = marrowick::design_category;

constexpr uint64_t kTelevisionModel = 0xa19e723408a2e419;  // one of the game's televisions
// Passed with each action as the current room; "My pieces" keeps the pieces whose key has this
// same point.
const Vector3 kRoom{10, 20, 30};

// In the order of the built-in list, so the array doubles as the expected order of the seating
// cards. Its thirteen labels make the last page start exactly at the last card.
const char* const kSeating[] = {"Armchair",     "Leather sofa", "Wicker chair", "Bamboo sofa",
                                "Office chair", "Gaming chair", "Lounge chair", "Leather chair",
                                "Camp chair",   "Wood chair",   "Metal chair",  "Stool",
                                "Chair"};

class Shelf : public ::testing::Test {
protected:
    // The designs are chosen for their variants: Armchair has two, Table lamp three, Painting one
    // and Television two, with the game's television second.
    static void SetUpTestSuite() {
        // The catalogue is set once per process: every test of the suite shares it.
        static testing_support::TempDir mods;
        std::string text = "# marrowick designs 1\n";
        // The seating labels get the models 0x100 to 0x10c in turn; Armchair is 0x100 and gets
        // 0x1a0 below as variant 1.
        uint64_t model = 0x100;
        for (const char* label : kSeating)
            text += fmt::format("{:x}\t{}\n", model++, label);
        text +=
            "1a0\tArmchair\n"  // a second armchair
            "201\tCoffee table\n202\tDining table\n"
            "501\tTable lamp\n502\tTable lamp\n503\tTable lamp\n"
            "701\tPainting\n"
            "801\tTelevision\n" +
            fmt::format("{:x}\tTelevision\n", kTelevisionModel);
        mods.write("designs.tsv", text);
        marrowick::load_designs(mods.path());
    }

    // Sends one action through list_shelf_designs and gives back the state it leaves. The
    // reference belongs to the current state, which a later action may replace, so a test that
    // compares across actions takes a copy or holds the shared pointer.
    const ShelfState& act(uint8_t kind, int32_t value = 0, bool flag = false,
                          std::string_view label = {}) {
        list_shelf_designs(session, ShelfAction{kind, value, flag, label}, kRoom, layout);
        return *session.state;
    }
    // The cast keeps bytes above 127 positive: \xc3 arrives as 195, not as a negative number.
    void type(std::string_view text) {
        for (char ch : text)
            act(a::kTypeCharacter, static_cast<unsigned char>(ch));
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const ShelfRow& row : session.state->rows)
            out.emplace_back(row.label);
        return out;
    }

    // Each test starts with a new session and an empty layout, although the catalogue is shared.
    ShelfSession session;
    std::vector<LayoutRow> layout;
};

// Words are split at blanks and each may occur anywhere in the search text, in any order: "ather
// so" matches inside "leather" and "sofa", while "sofas" occurs nowhere. The category is checked
// too, so even an empty search finds no sofa among the tables.
TEST_F(Shelf, EverySearchWordMustOccurInTheDesignsSearchText) {
    marrowick::Design sofa{"seating leather sofa", {0x10, 0x11}, "Leather sofa", c::kSeating};
    struct Case {
        uint8_t category;
        const char* words;
        bool matches;
    };
    const Case cases[] = {
        {c::kAll, "sofa leather", true},
        {c::kAll, "leather sofas", false},
        {c::kAll, "", true},
        {c::kAll, "   ", true},
        {c::kAll, "ather so", true},
        {c::kAll, "eat", true},
        {c::kSeating, "sofa", true},
        {c::kTables, "sofa", false},
        {c::kTables, "", false},
        {c::kAll, "sofa  leather ", true},
    };
    for (const Case& k : cases) {
        std::vector<ShelfRow> found;
        marrowick::ShelfSearch search{k.category, k.words, found};
        // The 1 picks the variant and the 42 is the instance id. The row found therefore has model
        // 0x11, variant 1 of 2 and instance 42.
        marrowick::match_design_search(search, sofa, 1, 42);
        ASSERT_EQ(found.size(), k.matches ? 1u : 0u) << "'" << k.words << "'";
        if (k.matches) {
            EXPECT_EQ(found[0], (ShelfRow{"Leather sofa", c::kSeating, 0x11, 1, 2, 42, 0}));
        }
    }
}

TEST_F(Shelf, AllCategoriesTakeTurnsAndACategoryKeepsTheCatalogueOrder) {
    act(1);
    // One design of each category in turn, passing over categories without any. After Television
    // the second round begins with the second seating design.
    EXPECT_THAT(shown(), ElementsAre("Armchair", "Coffee table", "Cash safe", "Table lamp",
                                     "Painting", "Television", "Leather sofa"));
    EXPECT_EQ(session.state->total, 13u + 2 + 3 + 12) << "the listed and the fixed designs";
    act(a::kChooseCategory, c::kAppliances);
    EXPECT_THAT(shown(), ElementsAre("Television", "Coffee maker", "Sink", "Drinks fridge", "Radio",
                                     "Stereo", "Boombox"));
    // An unknown category is ignored, and the chosen one stays.
    act(a::kChooseCategory, 9);  // no such category
    EXPECT_EQ(session.state->category, c::kAppliances);
}

// A page shows up to seven cards but scrolling moves by six, so the seventh card is also the first
// of the next page. The last page starts at the largest multiple of six below the total: 12 for 13
// designs, 6 for 12.
TEST_F(Shelf, ScrollingByPagesStopsAtTheLastPage) {
    act(a::kChooseCategory, c::kSeating);
    ASSERT_EQ(session.state->total, 13u);
    EXPECT_THAT(shown(), ElementsAreArray(std::vector<std::string>(kSeating, kSeating + 7)));
    act(a::kScroll, 2);
    EXPECT_EQ(session.state->scroll, 12u);
    EXPECT_THAT(shown(), ElementsAre("Chair")) << "the thirteenth alone";
    act(a::kScroll, 1);
    EXPECT_EQ(session.state->scroll, 12u);
    act(a::kScroll, -1);
    EXPECT_EQ(session.state->scroll, 6u);
    EXPECT_THAT(shown(), ElementsAreArray(std::vector<std::string>(kSeating + 6, kSeating + 13)));
    // Five pages back from 6 stops at 0 and does not go below it.
    act(a::kScroll, -5);
    EXPECT_EQ(session.state->scroll, 0u);
    act(a::kScroll, 2);
    act(a::kChooseCategory, c::kSeating);
    EXPECT_EQ(session.state->scroll, 0u) << "a category starts at the top";

    act(a::kChooseCategory, c::kAppliances);
    ASSERT_EQ(session.state->total, 12u);
    act(a::kScroll, 5);
    EXPECT_EQ(session.state->scroll, 6u) << "the start of the last page";
    EXPECT_EQ(session.state->rows.size(), 6u);

    // No row and no fixed design is a bed, so the total is 0 and scrolling has nowhere to go.
    act(a::kChooseCategory, c::kBeds);
    EXPECT_EQ(session.state->total, 0u);
    EXPECT_TRUE(session.state->rows.empty());
    act(a::kScroll, 3);
    EXPECT_EQ(session.state->scroll, 0u);
}

TEST_F(Shelf, TypingIntoTheSearch) {
    type("sofa");
    EXPECT_EQ(session.state->search, "") << "without the search focus";
    act(a::kChooseCategory, c::kSeating);
    // Scrolling comes before the focus because it would end it. Focusing keeps the position at 6;
    // the first typed character puts it back to 0.
    act(a::kScroll, 1);
    act(a::kFocusSearch);
    EXPECT_TRUE(session.state->search_focus);
    EXPECT_EQ(session.state->scroll, 6u);
    type("SOFA LEATHER");
    EXPECT_EQ(session.state->search, "SOFA LEATHER");
    EXPECT_EQ(session.state->scroll, 0u);
    EXPECT_TRUE(session.state->search_focus);
    // Capitals are kept in the search as typed but do not matter for the match.
    EXPECT_THAT(shown(), ElementsAre("Leather sofa"));
    // Character 8 is a backspace and removes the last character.
    act(a::kTypeCharacter, 8);
    EXPECT_EQ(session.state->search, "SOFA LEATHE");
    type("Rs");
    EXPECT_THAT(shown(), ElementsAre());
    // Clearing keeps the focus, so typing can go on without another kFocusSearch.
    act(a::kClearSearch);
    type("leather sofas");
    EXPECT_THAT(shown(), ElementsAre());
    EXPECT_EQ(session.state->total, 0u);

    act(a::kClearSearch);
    type("a-b_c!9 \xc3");
    EXPECT_EQ(session.state->search, "abc9 ") << "letters, digits and blanks only";
    // The search holds 24 characters: after "abc9 " there is room for 19 of these, and the rest
    // are dropped. One backspace then makes room for the y but not for the z.
    type("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(session.state->search.size(), 24u);
    act(a::kTypeCharacter, 8);
    type("yz");
    EXPECT_EQ(session.state->search, "abc9 xxxxxxxxxxxxxxxxxxy");
    act(a::kTypeCharacter, 0x1F600);
    EXPECT_EQ(session.state->search.size(), 24u);

    // Each of these actions ends the focus, so it is set again before each one. Choosing a
    // category gets a valid value, the others 0.
    for (uint8_t kind : {uint8_t{1}, uint8_t{8}, a::kScroll, a::kChooseCategory}) {
        act(a::kFocusSearch);
        act(kind, kind == a::kChooseCategory ? c::kSeating : 0);
        EXPECT_FALSE(session.state->search_focus) << int{kind};
    }
}

TEST_F(Shelf, MyPiecesAreThoseAddedToThisRoomByInstanceId) {
    // Stores a piece with an instance id, as the added ones have. The ids go in as 9, 3, 5, 7, so
    // a list in id order cannot come from the order of storing.
    auto add = [&](uint64_t instance, uint64_t model, Vector3 room) {
        marrowick::PieceKey key;
        key.instance_id = instance;
        key.model = model;
        key.room_point = room;
        marrowick::set_layout_row(layout, key, 0, marrowick::Pose{{1, 2, 3}, 0});
    };
    add(9, 0x1a0, kRoom);
    add(3, 0x501, kRoom);
    add(5, 0x502, {10, 20, 31});  // another room
    add(7, 0xbad, kRoom);         // a model of no design
    // A row without an instance id and without a pose; it is in this room and its model has a
    // design, but it must not be listed.
    marrowick::PieceKey built;
    built.model = 0x100;
    built.room_point = kRoom;
    built.tag = 1;
    marrowick::set_layout_row(layout, built, 0, std::nullopt);

    // Sets a search and a category first, to show that entering the mode clears both.
    act(a::kFocusSearch);
    type("x");
    act(a::kChooseCategory, c::kTables);
    act(a::kChooseMode, 0, true);
    const ShelfState& state = *session.state;
    EXPECT_TRUE(state.my_pieces);
    EXPECT_EQ(state.search, "");
    EXPECT_EQ(state.category, c::kAll);
    // Instance 3 comes before 9. Each row shows the variant that the piece really has, 0x1a0 being
    // variant 1 of 2, and a price of 0.
    EXPECT_THAT(state.rows, ElementsAre(ShelfRow{"Table lamp", c::kLighting, 0x501, 0, 3, 3, 0},
                                        ShelfRow{"Armchair", c::kSeating, 0x1a0, 1, 2, 9, 0}));
    act(a::kChooseCategory, c::kSeating);
    EXPECT_THAT(shown(), ElementsAre("Armchair"));
    act(a::kChooseMode, 0, false);
    EXPECT_FALSE(session.state->my_pieces);
    // Cards of the catalogue stand for no placed piece, so their instance id is 0.
    EXPECT_EQ(session.state->rows.front().instance_id, 0u);
}

TEST_F(Shelf, VariantsStepAroundAndAreRemembered) {
    act(a::kChooseCategory, c::kLighting);
    ASSERT_THAT(shown(), ElementsAre("Table lamp"));
    act(a::kFocusSearch);
    // Steps wrap around the three lamps in both directions: -1 from variant 0 gives 2, and 4 from
    // 2 gives 6, which is 0 again.
    act(a::kStepVariant, -1, false, "Table lamp");
    EXPECT_EQ(session.state->rows[0].variant, 2u);
    EXPECT_EQ(session.state->rows[0].model, 0x503u);
    EXPECT_TRUE(session.state->search_focus) << "the list is not rebuilt";
    act(a::kStepVariant, 4, false, "Table lamp");
    EXPECT_EQ(session.state->rows[0].variant, 0u);
    act(a::kStepVariant, 2, false, "Table lamp");
    // Choosing other categories builds the rows anew, so the variant must come from the session's
    // memory and not from the old row.
    act(a::kChooseCategory, c::kAll);
    act(a::kChooseCategory, c::kLighting);
    EXPECT_EQ(session.state->rows[0].model, 0x503u) << "remembered for the label";

    act(a::kChooseCategory, c::kArt);
    // A copy, not a reference, so that it still holds the old values if an action replaces the
    // state.
    const ShelfState before = *session.state;
    act(a::kStepVariant, 1, false, "Painting");
    EXPECT_EQ(*session.state, before) << "a design of one variant";
    act(a::kStepVariant, 1, false, "Table lamp");
    EXPECT_EQ(*session.state, before) << "a label that no visible card has";

    // Called directly, the step looks up the new model by the label and leaves the price of 70
    // alone. From variant 0, -4 wraps twice around three variants to 2.
    EXPECT_EQ(
        marrowick::step_shelf_variant(ShelfRow{"Table lamp", c::kLighting, 0x501, 0, 3, 0, 70}, -4),
        (ShelfRow{"Table lamp", c::kLighting, 0x503, 2, 3, 0, 70}));
}

// The file lists 0x801 before the game's television, so without a preference the card would show
// variant 0.
TEST_F(Shelf, ATelevisionShowsATelevisionModelFirst) {
    act(a::kChooseCategory, c::kAppliances);
    const ShelfRow& television = session.state->rows.front();
    EXPECT_EQ(television.label, "Television");
    EXPECT_EQ(television.model, kTelevisionModel);
    EXPECT_EQ(television.variant, 1u);
}

TEST_F(Shelf, CardsOfTheCatalogueCarryTheirPrice) {
    act(a::kChooseCategory, c::kSeating);
    // Outside a tick the game gives no box: the base price of each kind.
    EXPECT_EQ(session.state->rows[0].price, 450u);
    EXPECT_EQ(session.state->rows[1].price, 2400u);
    // The second armchair has no box here either, so the price stays at the base after the step.
    act(a::kStepVariant, 1, false, "Armchair");
    EXPECT_EQ(session.state->rows[0].price, 450u);
}

TEST_F(Shelf, TheSharedStateIsReplacedNotChanged) {
    act(1);
    // Comparing the pointers tells whether the state object was replaced; the copy by value tells
    // whether its contents were changed. Holding this pointer also keeps the old state alive after
    // the session moves on.
    const std::shared_ptr<const ShelfState> before = session.state;
    const ShelfState copy = *before;
    act(1);
    EXPECT_EQ(session.state, before) << "nothing changed: the same state";
    act(a::kChooseCategory, c::kTables);
    EXPECT_NE(session.state, before);
    EXPECT_EQ(*before, copy) << "the overlay's copy stays as it was";
}

}  // namespace
