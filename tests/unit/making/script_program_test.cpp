// What the creation hook reads of the game's script machinery: a thread block's script context
// and a program's token of a task type, from records that the game double lays out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/game_build.hpp"
#include "making/script_program.hpp"
#include "support/game_fixture.hpp"

namespace {

using marrowick::find_script_context;
using marrowick::find_task_token;
using sim::TypeRange;
using testing_support::GameFixture;

// Lays out programs and thread blocks in the game double's memory and reads them back through
// find_task_token and find_script_context. The table cases vary the type ranges of a program and
// compare the token with the one the double reports. The other tests first show a lookup that
// succeeds, then overwrite single pointers in the image to see which damage ends it. The image's
// get and put take offsets while the stored pointers are absolute, hence the repeated subtraction
// of the image address.
constexpr uint64_t kWanted = sim::creation::kObjectTaskType;
constexpr uint64_t kOther = sim::creation::kPetTaskType;
constexpr uint64_t kLookalike = (kWanted & 0xFFFFFFFF) | 0x3C11000000000000;
// Were the high halves equal, the lookalike would be the wanted type itself and the low-half case
// would prove nothing.
static_assert((kLookalike >> 32) != (kWanted >> 32));

// The default change is an empty std::function, which throws when called, so it is tested first.
TypeRange with_records(std::vector<uint64_t> types, std::function<void(TypeRange&)> change = {}) {
    TypeRange range(std::move(types));
    if (change) change(range);
    return range;
}

struct TokenCase {
    const char* name;
    std::vector<TypeRange> ranges;
    // Whether the token is found; when it is, it is the double's own.
    bool found;
};

void PrintTo(const TokenCase& c, std::ostream* out) {
    *out << c.name;
}

// Several rows hold the wanted type more than once, so that a search returning a later match gives
// a different token: in {other, wanted, other, wanted} the answer is the range's first plus 1, not
// plus 3.
std::vector<TokenCase> token_cases() {
    // Only the last range holds the wanted type, so the search has to reach it. With 64 ranges it
    // is found and with 65 it is not, which fixes the limit at 64.
    const auto many = [](size_t count) {
        std::vector<TypeRange> ranges(count - 1, TypeRange({kOther}));
        ranges.push_back(TypeRange({kOther, kWanted}));
        return ranges;
    };
    return {
        {"InTheSecondRange",
         {TypeRange({kOther, kOther}), TypeRange({kOther, kOther, kWanted})},
         true},
        {"TheFirstRecordOfTheRange", {TypeRange({kOther, kWanted, kOther, kWanted})}, true},
        {"TheFirstRangeThatHoldsIt",
         {TypeRange({kOther}), TypeRange({kWanted}), TypeRange({kWanted})},
         true},
        {"RangesPassedOver",
         {with_records({kWanted}, [](TypeRange& r) { r.unreadable_records = true; }),
          with_records({kWanted}, [](TypeRange& r) { r.end = r.first = 500; }),
          with_records({kWanted},
                       [](TypeRange& r) {
                           // The end lies below the first, so an unsigned count would wrap to a
                           // huge number. Like the other damaged ranges in this row, it must be
                           // skipped and the search must go on to the last one.
                           r.first = 600;
                           r.end = 599;
                       }),
          with_records({}, [](TypeRange& r) { r.no_records = true; }),
          TypeRange({kOther, kWanted})},
         true},
        {"PastTheRangesEnd",
         {with_records({kOther, kWanted},
                       [](TypeRange& r) {
                           // Tokens 40 up to but not including 41 leave room for one record. The
                           // wanted type is the second, which would be token 41, so it does not
                           // belong to the range.
                           r.first = 40;
                           r.end = 41;
                       })},
         false},
        // Read 64 records at a time: the token counts from the range's first, not the read's.
        {"PastTheFirstRead",
         {[] {
             // The wanted record has index 70, which is position 6 of the second read. The token
             // must be the range's first plus 70, not plus 6.
             std::vector<uint64_t> types(70, kOther);
             types.push_back(kWanted);
             return TypeRange(std::move(types));
         }()},
         true},
        // A type whose low half is the wanted one's is another type.
        {"NotByItsLowHalf",
         {TypeRange({kOther, kLookalike}), TypeRange({kLookalike, kOther, kWanted})},
         true},
        {"NotInTheProgram", {TypeRange({kOther}), TypeRange({kOther, kOther})}, false},
        {"NoRanges", {}, false},
        {"SixtyFourRanges", many(64), true},
        {"SixtyFiveRanges", many(65), false},
    };
}

class TaskToken : public ::testing::TestWithParam<TokenCase> {
protected:
    GameFixture game;
};

TEST_P(TaskToken, IsTheFirstRecordOfTheType) {
    const TokenCase& c = GetParam();
    const uint64_t program = game.game->creation.make_program(c.ranges);
    // The expected token comes from the double and not from a number in the table, so rows need
    // not know where the double places a range's first token.
    const std::optional<uint32_t> expected =
        c.found ? game.game->creation.token_of(program, kWanted) : std::nullopt;
    // Without this check a row marked as found would pass if both the double and the code under
    // test came back empty.
    if (c.found) {
        ASSERT_TRUE(expected) << "the double has it";
    }
    EXPECT_EQ(find_task_token(program, kWanted), expected);
}

INSTANTIATE_TEST_SUITE_P(Making, TaskToken, ::testing::ValuesIn(token_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskTokenReads, AnUnreadableRangeOrTableEndsTheLook) {
    GameFixture game;
    sim::GameCreation& creation = game.game->creation;
    sim::GameImage& image = *game.image;
    const uint64_t unreadable = game.game->scripts.unreadable_address();
    EXPECT_EQ(find_task_token(0, kWanted), std::nullopt) << "no program";

    // The first range holds it, but the second range's object cannot be read.
    const uint64_t program =
        creation.make_program({TypeRange({kWanted}), TypeRange({kOther, kWanted})});
    // Shows that the untouched program gives a token, so the empty answer that follows comes from
    // the overwritten pointer.
    ASSERT_TRUE(find_task_token(program, kWanted));
    const uint64_t table =
        image.get<uint64_t>(program - image.address() + sim::script_program::kRangeTable);
    // Skips one whole entry to reach the range pointer of the second.
    image.put<uint64_t>(
        table - image.address() + sim::type_range::kEntrySize + sim::type_range::kRange,
        unreadable);
    // An unreadable range object ends the whole search, even though an earlier range holds the
    // type. Unreadable records, as in the table above, only cause their own range to be passed
    // over.
    EXPECT_EQ(find_task_token(program, kWanted), std::nullopt);

    image.put<uint64_t>(program - image.address() + sim::script_program::kRangeTable, unreadable);
    EXPECT_EQ(find_task_token(program, kWanted), std::nullopt);
}

TEST(ScriptContext, IsFoundWhenItsTableAndItsFifthEntryLieInTheImage) {
    GameFixture game;
    sim::GameCreation& creation = game.game->creation;
    sim::GameImage& image = *game.image;
    const uint64_t base = image.address();
    // A program without ranges will do, as this lookup goes from the block to its context, on to
    // the table and to the fifth entry, and never reads type ranges.
    const uint64_t block = creation.make_thread_block(creation.make_program({}));
    const uint64_t context = creation.context_of(block);
    // The first word of the context object is the address of its table.
    const uint64_t table = image.get<uint64_t>(context - base);
    const uint64_t routine =
        image.get<uint64_t>(table - base + sim::script_context_object::kProgramEntry);

    auto found = find_script_context(block, base);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->context, context);
    EXPECT_EQ(found->program_routine, routine);
    EXPECT_EQ(find_script_context(0, base), std::nullopt) << "no block";
    // Raising the base to just above the table puts the table outside the image without changing
    // any memory.
    EXPECT_EQ(find_script_context(block, table + 8), std::nullopt)
        << "the table lies below that base";

    // The fifth entry at the image's last byte is inside it; one further is not.
    const uint64_t entry = table - base + sim::script_context_object::kProgramEntry;
    image.put<uint64_t>(entry, base + sim::kImageSize - 1);
    EXPECT_TRUE(find_script_context(block, base));
    image.put<uint64_t>(entry, base + sim::kImageSize);
    EXPECT_EQ(find_script_context(block, base), std::nullopt);
    // Put back so that the next rejection can only come from where the table lies.
    image.put<uint64_t>(entry, routine);

    // A table outside the image, even one that holds a good fifth entry.
    std::vector<uint64_t> outside(6, routine);
    // All six entries hold the valid routine, so the table's own address is the one thing wrong.
    // The vector must outlive the lookup, because the image now points into it.
    image.put<uint64_t>(context - base, reinterpret_cast<uint64_t>(outside.data()));
    EXPECT_EQ(find_script_context(block, base), std::nullopt);
    image.put<uint64_t>(context - base, table);
    // Succeeds again only if every earlier overwrite was undone, which keeps the last check below
    // about the missing context alone.
    EXPECT_TRUE(find_script_context(block, base));

    image.put<uint64_t>(block - base + sim::thread_block::kScriptContext, 0);
    EXPECT_EQ(find_script_context(block, base), std::nullopt) << "no context";
}

}  // namespace
