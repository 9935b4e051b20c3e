// The editor's actions: every kind's values come back out of the words they were packed into
// (ids from word B low and word C high, Shift in the bit its kind keeps it in), and the views'
// shelf compares by its contents.
#include <gtest/gtest.h>

#include <limits>

#include "home/paint/editor_views.hpp"

namespace {

namespace action = marrowick::editor_action;
using marrowick::EditorAction;

// What a reader of the action sees, the same whatever the kind.
struct Unpacked {
    uint8_t kind = 0;
    uint8_t flag = 0;
    uint64_t id = 0;
    int32_t step = 0;
    float x = 0;
    float y = 0;
    // Pointer kinds report Shift here and the wheel reports its fine bit, so one field serves
    // both.
    bool shift = false;
    uint64_t d = 0;
    // Every member is compared, floats exactly, so a value leaking into a field its kind does not
    // use fails the test just as a lost value does.
    bool operator==(const Unpacked&) const = default;
};

// The words mean different things by kind, so the caller says how to read them. With `pointer`
// set, id and step stay 0; without it, x and y stay 0. Kind, flag, shift and d are read either
// way.
Unpacked unpack(const EditorAction& packed, bool pointer) {
    Unpacked out{packed.kind, packed.flag, 0, 0, 0, 0, marrowick::action_shift(packed), packed.d};
    if (pointer) {
        out.x = marrowick::action_pointer_x(packed);
        out.y = marrowick::action_pointer_y(packed);
    } else {
        out.id = marrowick::action_id(packed);
        out.step = marrowick::action_step(packed);
        if (packed.kind == action::kWheel) out.id = 0;  // word B holds the fine bit there
    }
    return out;
}

TEST(EditorAction, EveryKindsValuesRoundTripThroughItsWords) {
    // All sixteen hex digits differ, so a swapped, shifted or cut half shows: the low half is
    // 0x76543210 and the high half 0xfedcba98.
    constexpr uint64_t kBigId = 0xfedcba9876543210u;
    // The least int32_t has only its sign bit set, so the step must come back as the same signed
    // value.
    constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
    struct Case {
        EditorAction packed;
        Unpacked expected;
        // Set only for the moved and pressed rows; the released and left kinds carry no position
        // and are read like the plain ones.
        bool pointer = false;
    };
    // Members a row leaves out take Unpacked's defaults, so {kToggleShelf} also demands flag, id,
    // step, x, y and d of 0 and no shift. The kPickOwnPiece row fills both id words with ones and
    // still expects shift false, so action_shift has to go by the kind and not just test a bit.
    const Case cases[] = {
        {marrowick::make_editor_action(action::kToggleShelf), {action::kToggleShelf}},
        {marrowick::make_editor_action(action::kFocusSearch), {action::kFocusSearch}},
        {marrowick::make_step_action(action::kTypeCharacter, 0x1F600),
         {action::kTypeCharacter, 0, 0, 0x1F600}},
        {marrowick::make_editor_action(action::kClearSearch), {action::kClearSearch}},
        {marrowick::make_id_action(action::kChooseCategory, 8), {action::kChooseCategory, 0, 8}},
        {marrowick::make_step_action(action::kShelfPage, -3), {action::kShelfPage, 0, 0, -3}},
        {marrowick::make_choice_action(action::kChooseShelfTab, 1), {action::kChooseShelfTab, 1}},
        {marrowick::make_id_action(action::kPickDesign, kBigId), {action::kPickDesign, 0, kBigId}},
        {marrowick::make_row_variant_action(-1, "Armchair"),
         {action::kStepRowVariant, 0, 0, -1, 0, 0, false,
          marrowick::design_label_word("Armchair")}},
        {marrowick::make_id_action(action::kPickOwnPiece, std::numeric_limits<uint64_t>::max()),
         {action::kPickOwnPiece, 0, std::numeric_limits<uint64_t>::max()}},
        {marrowick::make_step_action(action::kStepHeldVariant, 1),
         {action::kStepHeldVariant, 0, 0, 1}},
        {marrowick::make_editor_action(action::kPlace), {action::kPlace}},
        {marrowick::make_editor_action(action::kUndo), {action::kUndo}},
        {marrowick::make_editor_action(action::kRedo), {action::kRedo}},
        {marrowick::make_editor_action(action::kToggleSettings), {action::kToggleSettings}},
        {marrowick::make_editor_action(action::kClose), {action::kClose}},
        {marrowick::make_editor_action(action::kCancel), {action::kCancel}},
        {marrowick::make_editor_action(action::kRemove), {action::kRemove}},
        {marrowick::make_step_action(action::kTurn, kLeast), {action::kTurn, 0, 0, kLeast}},
        {marrowick::make_editor_action(action::kLockDoors), {action::kLockDoors}},
        {marrowick::make_distance_step_action(1, -1), {action::kStepDistance, 1, 0, -1}},
        {marrowick::make_editor_action(action::kResetDistances), {action::kResetDistances}},
        {marrowick::make_choice_action(action::kOpenConfirmation, 1),
         {action::kOpenConfirmation, 1}},
        {marrowick::make_choice_action(action::kConfirm, 0), {action::kConfirm, 0}},
        {marrowick::make_pointer_action(action::kPointerMoved, 0.25f, 1.0f, true),
         {action::kPointerMoved, 0, 0, 0, 0.25f, 1.0f, true},
         true},
        {marrowick::make_pointer_action(action::kPointerPressed, -0.5f, 0.62f, false),
         {action::kPointerPressed, 0, 0, 0, -0.5f, 0.62f, false},
         true},
        {marrowick::make_wheel_action(-2, true), {action::kWheel, 0, 0, -2, 0, 0, true}},
        {marrowick::make_wheel_action(3, false), {action::kWheel, 0, 0, 3, 0, 0, false}},
        {marrowick::make_editor_action(action::kPointerReleased), {action::kPointerReleased}},
        {marrowick::make_editor_action(action::kPointerLeft), {action::kPointerLeft}},
    };
    // Indexed by kind, hence the extra element; a row's kind must not exceed kLast.
    bool seen[action::kLast + 1] = {};
    for (const Case& c : cases) {
        // The cast makes a failure print the kind as a number, since a uint8_t would be streamed
        // as a character.
        SCOPED_TRACE(static_cast<int>(c.packed.kind));
        EXPECT_EQ(unpack(c.packed, c.pointer), c.expected);
        seen[c.packed.kind] = true;
    }
    // Raising kLast for a new kind fails here until the table has a row for it. Kind 0 is not
    // asked for.
    for (uint8_t kind = 1; kind <= action::kLast; ++kind)
        EXPECT_TRUE(seen[kind]) << int{kind};
}

TEST(EditorAction, AnIdsHalvesLieInWordBLowAndWordCHigh) {
    const EditorAction packed = marrowick::make_id_action(action::kPickDesign, 0x1122334455667788u);
    // The raw words are checked because a round trip would still pass if packing and unpacking
    // both swapped the halves.
    EXPECT_EQ(packed.b, 0x55667788u);
    EXPECT_EQ(packed.c, 0x11223344u);
    // The pointer's lift bit is bit 0 of word C and stays clear of its coordinates.
    const EditorAction lifted = marrowick::make_pointer_action(action::kPointerMoved, 0, 0, true);
    // Both coordinates are 0, so the only bit set in the three words must come from the shift
    // argument.
    EXPECT_EQ(lifted.c, 1u);
    EXPECT_EQ(lifted.a, 0u);
    EXPECT_EQ(lifted.b, 0u);
    // The labels agree in their first eight characters and differ only by the ninth, so a word
    // made from just the first eight bytes would fail.
    EXPECT_NE(marrowick::design_label_word("Armchair"), marrowick::design_label_word("Armchairs"));
}

TEST(ShelfView, ComparesTheSharedShelfByItsContents) {
    auto one = std::make_shared<marrowick::ShelfState>();
    one->search = "lamp";
    // A copy at another address: shared_ptr's own equality compares addresses and would call the
    // two shelves different.
    auto same = std::make_shared<marrowick::ShelfState>(*one);
    auto other = std::make_shared<marrowick::ShelfState>(*one);
    other->scroll = 6;
    EXPECT_EQ((marrowick::ShelfView{"", one}), (marrowick::ShelfView{"", same}));
    EXPECT_NE((marrowick::ShelfView{"", one}), (marrowick::ShelfView{"", other}));
    // Sharing one shelf is not enough for equality; the text beside it counts too.
    EXPECT_NE((marrowick::ShelfView{"", one}), (marrowick::ShelfView{"busy", one}));
    // One side has no shelf, so the comparison must settle null before it looks at contents.
    EXPECT_NE((marrowick::ShelfView{"", one}), (marrowick::ShelfView{"", nullptr}));
}

}  // namespace
