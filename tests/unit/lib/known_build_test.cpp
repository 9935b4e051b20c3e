// The library's catalogue of the supported build against the game double's own copy, written
// apart: a constant mistyped in either meets the other here. And the patterns, read at build
// time, against the reader of pattern texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_build.hpp"
#include "game/game_image.hpp"
#include "lib/known_build.hpp"
#include "lib/patterns.hpp"
#include "making/script_program.hpp"
#include "props/drawable/drawable_layout.hpp"

namespace {

using marrowick::BytePattern;
using marrowick::PatternByte;

// Read at build time: a malformed pattern does not build (tests/compile/malformed_pattern.cpp
// shows it), and a well-formed one is its bytes.
constexpr BytePattern kCheckedPattern{"48 8b +d ? FF"};
// The five tokens are "48", "8b", "+d", "?" and "FF". The next checks look at the two unusual
// ones: a signed single digit is the byte 0x0D, and a question mark is a byte that need not match.
static_assert(kCheckedPattern.size() == 5);
static_assert(kCheckedPattern.bytes()[2] == PatternByte{true, 0x0D});
static_assert(kCheckedPattern.bytes()[3] == PatternByte{false, 0});

// The bytes of a pattern as the double writes them, its wildcards as 0.
std::vector<PatternByte> double_bytes(std::string_view text) {
    // The double gives the values and the wildcard marks as two lists of the same length.
    // PatternByte's first field says that the byte must match, so the mark is inverted: a wildcard
    // becomes {false, 0}.
    const std::vector<uint8_t> bytes = sim::pattern_bytes(text);
    const std::vector<bool> wild = sim::pattern_wildcards(text);
    std::vector<PatternByte> pattern;
    for (size_t i = 0; i < bytes.size(); ++i)
        pattern.push_back({!wild[i], bytes[i]});
    return pattern;
}

// Copies the bytes into a vector so that they have the same type as double_bytes returns.
// Comparing two vectors compares their lengths first, so a pattern cut short at its end is noticed
// too.
std::vector<PatternByte> bytes_of(const BytePattern& pattern) {
    return {pattern.bytes().begin(), pattern.bytes().end()};
}

TEST(KnownBuild, TheIdentityIsTheDoublesImage) {
    // All four values have to agree: the tests run the library against the double's image, and an
    // identity mistyped on one side would describe another image.
    EXPECT_EQ(marrowick::kKnownBuild.time_stamp, sim::kTimeStamp);
    EXPECT_EQ(marrowick::kKnownBuild.image_size, sim::kImageSize);
    EXPECT_EQ(marrowick::kKnownBuild.codeview_guid, sim::kCodeViewGuid);
    EXPECT_EQ(marrowick::kKnownBuild.codeview_age, sim::kCodeViewAge);
}

TEST(KnownBuild, EveryCodeSiteIsTheDoublesWithTheSamePattern) {
    // The library's site is held by reference, which is enough because the table is built from
    // constants that outlive the test. The name serves only to tell in a failure which row it was.
    struct Site {
        const char* name;
        const marrowick::CodeSite& library;
        sim::CodePlace game;
    };
    // Each row pairs a place in the library with the double's offset and pattern for it. The
    // library does not list its sites here by itself, so a new one is compared only once it has a
    // row.
    const Site sites[] = {
        {"script update",
         marrowick::kScriptUpdateStart,
         {sim::kScriptUpdate, sim::kScriptUpdatePattern}},
        {"thread array",
         marrowick::kThreadArrayLoad,
         {sim::kThreadArrayLoad, sim::kThreadArrayLoadPattern}},
        {"thread count",
         marrowick::kThreadCountLoad,
         {sim::kThreadCountLoad, sim::kThreadCountLoadPattern}},
        {"thread id",
         marrowick::kThreadIdCompare,
         {sim::kThreadIdCompare, sim::kThreadIdComparePattern}},
        {"thread state",
         marrowick::kThreadStateLoad,
         {sim::kThreadStateLoad, sim::kThreadStateLoadPattern}},
        {"enter call", marrowick::kEnterCall, {sim::kEnterCall, "E8"}},
        {"leave call", marrowick::kLeaveCall, {sim::kLeaveCall, "E8"}},
        {"frame task", marrowick::kFrameTask, {sim::kFrameTaskSite, sim::kFrameTaskPattern}},
        {"drink list load",
         marrowick::kDrinkListLoad,
         {sim::drink_list::kLoad, sim::drink_list::kLoadPattern}},
        {"PLAYER_PED_ID's handler",
         marrowick::kPlayerPedHandler,
         {sim::creation::kPlayerPedHandler, sim::creation::kPlayerPedPattern}},
        {"strong handle fill",
         marrowick::kStrongHandleFill,
         {sim::creation::kStrongHandleFill, sim::creation::kStrongHandleFillPattern}},
        {"strong handle release",
         marrowick::kStrongHandleRelease,
         {sim::creation::kStrongHandleRelease, sim::creation::kStrongHandleReleasePattern}},
        {"pause-menu function",
         marrowick::kPauseMenuAction,
         {sim::pause_menu::kActionFunction, sim::pause_menu::kActionPattern}},
        {"script-event dispatch",
         marrowick::kScriptEventDispatch,
         {sim::pause_menu::kEventDispatch, sim::pause_menu::kEventPattern}},
        {"UI tree load",
         marrowick::kUiTreeLoad,
         {sim::pause_menu::kTreeLoad, sim::pause_menu::kTreeLoadPattern}},
        {"gym pin lookup",
         marrowick::kGymPinLookup,
         {sim::gym::kPinLookup, sim::gym::kPinLookupPattern}},
        {"gym pin ready",
         marrowick::kGymPinReady,
         {sim::gym::kPinReady, sim::gym::kPinReadyPattern}},
        {"gym pin entity",
         marrowick::kGymPinEntity,
         {sim::gym::kPinEntity, sim::gym::kPinEntityPattern}},
        {"gym pin release",
         marrowick::kGymPinRelease,
         {sim::gym::kPinRelease, sim::gym::kPinReleasePattern}},
        {"gym area clear",
         marrowick::kGymAreaClear,
         {sim::gym::kAreaClear, sim::gym::kAreaClearPattern}},
    };
    // The patterns are compared as parsed bytes and not as texts, so "d" and "0D" may stand on the
    // two sides. Offset and pattern are separate expectations, and one failing still lets the
    // other and the remaining rows be checked.
    for (const Site& site : sites) {
        EXPECT_EQ(site.library.offset, site.game.offset) << site.name;
        EXPECT_EQ(bytes_of(site.library.pattern), double_bytes(site.game.pattern)) << site.name;
    }
    EXPECT_EQ(marrowick::kScriptUpdate, sim::kScriptUpdate);
    EXPECT_EQ(marrowick::kFrameTaskCall, sim::kFrameTaskCall);
    // These three routines are compared by pattern alone, as the library keeps a bare BytePattern
    // for them and no offset beside it.
    EXPECT_EQ(bytes_of(marrowick::kEnterRoutine), double_bytes(sim::kEnterPattern));
    EXPECT_EQ(bytes_of(marrowick::kLeaveRoutine), double_bytes(sim::kLeavePattern));
    EXPECT_EQ(bytes_of(marrowick::kLookupRoutine), double_bytes(sim::kLookupPattern));
    // The library stores where the call's displacement begins and the double where the call itself
    // begins. The opcode E8 is one byte long, hence the 1.
    EXPECT_EQ(marrowick::kLookupDisplacement, sim::kEnterLookupCall + 1);

    // The loop runs to the double's length and indexes the library's list with it. A shorter list
    // would be read past its end, so differing sizes stop the test here.
    ASSERT_EQ(marrowick::kLightCode.size(), sim::kLightCode.size());
    for (size_t i = 0; i < sim::kLightCode.size(); ++i) {
        EXPECT_EQ(marrowick::kLightCode[i].offset, sim::kLightCode[i].offset) << i;
        EXPECT_EQ(bytes_of(marrowick::kLightCode[i].pattern),
                  double_bytes(sim::kLightCode[i].pattern))
            << i;
    }
    EXPECT_EQ(marrowick::kMissionFlagCall, sim::kMissionFlagCall);
    EXPECT_EQ(marrowick::kMissionFlagRoutine, sim::kMissionFlagRoutine);
    EXPECT_EQ(marrowick::kMissionFlag, sim::kMissionFlag);
    // The double's names for these two places say count and records, but each is the place of an
    // instruction: the game memory tests overwrite an opcode at the first and an operand at the
    // second. The header on the next line but one is data, which those tests clear to make the
    // records pointer null.
    EXPECT_EQ(marrowick::kPropertyCountLoad, sim::kPropertySlotCount);
    EXPECT_EQ(marrowick::kPropertyRecordsLoad, sim::kPropertySlotRecords);
    EXPECT_EQ(marrowick::kPropertySlotHeader, sim::kPropertySlotHeader);
    EXPECT_EQ(marrowick::kDoorCountLoad, sim::kDoorCountSite);
    EXPECT_EQ(marrowick::kDoorTableLoad, sim::kDoorTableSite);
    // The loop above only shows that both lists have the same rows. This pins down what the first
    // two are: the routines whose addresses the light routine test expects back. Reordering both
    // lists in the same way would pass the loop and fail here.
    EXPECT_EQ(marrowick::kLightCode[0].offset, sim::kFirstLightRoutine);
    EXPECT_EQ(marrowick::kLightCode[1].offset, sim::kSecondLightRoutine);
    EXPECT_EQ(marrowick::kLampEntityFlags, sim::lamp_records::kEntityFlags);
    EXPECT_EQ(marrowick::kLampEntityId, sim::lamp_records::kEntityId);
    EXPECT_EQ(marrowick::kLampFullBit, sim::lamp_records::kFullBit);
    EXPECT_EQ(marrowick::kLightsCount, sim::lamp_records::kLightCount);
    EXPECT_EQ(marrowick::kLightsList, sim::lamp_records::kLightList);
    EXPECT_EQ(marrowick::kLightInner, sim::lamp_records::kLightInner);
    EXPECT_EQ(marrowick::kLightIntensity, sim::lamp_records::kInnerIntensity);
    EXPECT_EQ(marrowick::kGymScriptHash, sim::gym::kScriptHash);
    EXPECT_EQ(marrowick::kPlayerPedInnerCall, sim::creation::kPlayerPedInnerCall);
    EXPECT_EQ(marrowick::kPlayerPedRoutine, sim::creation::kPlayerPedRoutine);
}

TEST(KnownBuild, TheCreationRecordsAreTheDoubles) {
    // The sizes and offsets in this test are places in the game's records. Reading at a wrong
    // offset usually still gives some number and no error, so a slip in one of them would be hard
    // to notice anywhere else.
    EXPECT_EQ(marrowick::kStrongHandleSize, sim::creation::kStrongHandleSize);
    EXPECT_EQ(marrowick::kBlockPoolOwner, sim::thread_block::kPoolOwner);
    EXPECT_EQ(marrowick::kBlockScriptContext, sim::thread_block::kScriptContext);
    EXPECT_EQ(marrowick::kContextProgramEntry, sim::script_context_object::kProgramEntry);
    EXPECT_EQ(marrowick::kProgramRangeCount, sim::script_program::kRangeCount);
    EXPECT_EQ(marrowick::kProgramRangeTable, sim::script_program::kRangeTable);
    EXPECT_EQ(marrowick::kMostTypeRanges, sim::script_program::kMostRanges);
    // The library describes this record as a struct, the double as separate numbers. The size must
    // agree because it is the step from one entry to the next, and offsetof catches a field that
    // was moved, or pushed along by a change of the fields before it.
    EXPECT_EQ(sizeof(marrowick::TypeRangeEntry), sim::type_range::kEntrySize);
    EXPECT_EQ(offsetof(marrowick::TypeRangeEntry, range), sim::type_range::kRange);
    EXPECT_EQ(offsetof(marrowick::TypeRangeEntry, first), sim::type_range::kFirst);
    EXPECT_EQ(offsetof(marrowick::TypeRangeEntry, end), sim::type_range::kEnd);
    EXPECT_EQ(marrowick::kRangeRecords, sim::type_range::kRecords);
    // Again a struct against plain numbers, but only the size and the place of the type are
    // compared. Padding or a field added to the struct changes the size and fails here.
    EXPECT_EQ(sizeof(marrowick::TaskTypeRecord), sim::type_range::kRecordSize);
    EXPECT_EQ(offsetof(marrowick::TaskTypeRecord, type), sim::type_range::kRecordType);
    EXPECT_EQ(marrowick::kMostRangeRecords, sim::type_range::kMostRecords);
    EXPECT_EQ(marrowick::kPoolBase, sim::object_pool::kBase);
    EXPECT_EQ(marrowick::kPoolElementSize, sim::object_pool::kElementSize);
    EXPECT_EQ(marrowick::kPoolIndexShift, sim::object_pool::kIndexShift);
    // The shift and the mask only work as a pair, since both take part in turning a handle into an
    // index; changing one calls for a look at the other.
    EXPECT_EQ(marrowick::kPoolIndexMask, sim::object_pool::kIndexMask);
    EXPECT_EQ(marrowick::kPoolAddressMask, sim::object_pool::kAddressMask);
    EXPECT_EQ(marrowick::kTaskStatus, sim::creation_task::kStatus);
    EXPECT_EQ(marrowick::kTaskError, sim::creation_task::kError);
    EXPECT_EQ(marrowick::kTaskEntity, sim::creation_task::kEntity);
    EXPECT_EQ(marrowick::kTaskDone, sim::creation_task::kDone);
    EXPECT_EQ(marrowick::kVehicleTaskType, sim::creation::kVehicleTaskType);
    EXPECT_EQ(marrowick::kObjectTaskType, sim::creation::kObjectTaskType);
    EXPECT_EQ(marrowick::kPetTaskType, sim::creation::kPetTaskType);
}

TEST(KnownBuild, TheInteriorsPoolIsTheDoubles) {
    namespace pool = sim::interior_pool;
    EXPECT_EQ(marrowick::kInteriorPoolLoad, sim::kInteriorPoolSite);
    // Two vectors are equal only with equal lengths, so the double's pattern must end where the
    // library's opcode ends. The wildcard marks are not consulted here, which suits a pattern of
    // fixed bytes.
    EXPECT_EQ(std::vector<uint8_t>(marrowick::kInteriorPoolOpcode.begin(),
                                   marrowick::kInteriorPoolOpcode.end()),
              sim::pattern_bytes(sim::kInteriorPoolPattern));
    // Every value is widened to 64 bits, so sizes, shifts, masks and offsets of different integer
    // types fit into one table and are compared without sign or width getting in the way.
    const std::pair<uint64_t, uint64_t> places[] = {
        {marrowick::kPoolFirstSlot, pool::kFirstSlot},
        {marrowick::kPoolSlotSize, pool::kSlotSize},
        {marrowick::kPoolSlotCount, pool::kSlotCount},
        {marrowick::kPoolSlotStates, pool::kStates},
        {marrowick::kPoolLiveMask, pool::kLiveMask},
        {marrowick::kSlotGenerationShift, pool::kGenerationShift},
        {marrowick::kInstanceRotation, pool::kRotation},
        {marrowick::kInstancePosition, pool::kPosition},
        {marrowick::kInstanceLink, pool::kLink},
        {marrowick::kLinkDefinition, pool::kLinkDefinition},
        {marrowick::kInstanceActiveCount, pool::kActiveCount},
        {marrowick::kInstanceActiveRecords, pool::kActiveRecords},
        {marrowick::kActiveRecordSize, pool::kActiveRecordSize},
        {marrowick::kInstanceDisabledSets, pool::kDisabledSets},
        {marrowick::kDefinitionEntities, pool::kEntityList},
        {marrowick::kDefinitionSets, pool::kSetList},
        {marrowick::kListCount, pool::kListCount},
        {marrowick::kSetRecordSize, pool::kSetRecordSize},
        {marrowick::kSetRecordWord, pool::kSetRecordWord},
        {marrowick::kEntityRecordSize, pool::kEntityRecordSize},
        {marrowick::kEntityRecordRotation, pool::kEntityRotation},
        {marrowick::kEntityRecordModel, pool::kEntityModel},
        {marrowick::kEntityRecordPosition, pool::kEntityPosition},
        {marrowick::kEntityRecordWord, pool::kEntityWord},
        {marrowick::kEntityRecordTag, pool::kEntityTag},
    };
    // A failure gives only the row's index, counted from 0: "place 3" is the row of
    // kPoolSlotStates, and "place 8" that of kInstanceLink. Inserting a row shifts the numbers of
    // those after it.
    for (size_t i = 0; i < std::size(places); ++i) {
        EXPECT_EQ(places[i].first, places[i].second) << "place " << i;
    }
}

TEST(KnownBuild, ThePauseMenuAndTheUiHubAreTheDoubles) {
    // The hashes identify the menu's parts by number alone. A mistyped one would simply match
    // nothing, with no error to point at it, which is why each has its own check against the
    // double.
    EXPECT_EQ(marrowick::kPauseScreenHash, sim::pause_menu::kScreenHash);
    EXPECT_EQ(marrowick::kPauseMenuHash, sim::pause_menu::kMenuHash);
    EXPECT_EQ(marrowick::kPauseNavigationHash, sim::pause_menu::kNavigationHash);
    EXPECT_EQ(marrowick::kSettingsRowHash, sim::pause_menu::kSettingsRowHash);
    // The two sides name this row differently: what the library treats as the last row is the
    // counter row in the double. Only the hash has to agree.
    EXPECT_EQ(marrowick::kLastRowHash, sim::pause_menu::kCounterRowHash);
    EXPECT_EQ(marrowick::kCloakhallRowHash, sim::pause_menu::kCloakhallRowHash);
    EXPECT_EQ(marrowick::kRowActionHash, sim::pause_menu::kActionHash);
    EXPECT_EQ(marrowick::kRowLabelHash, sim::pause_menu::kLabelHash);
    EXPECT_EQ(marrowick::kRowIconHash, sim::pause_menu::kIconHash);
    EXPECT_EQ(marrowick::kPlainPanelClass, sim::pause_menu::kPlainPanelClass);
    EXPECT_EQ(marrowick::kSolidFillClass, sim::pause_menu::kSolidFillClass);
    EXPECT_EQ(marrowick::kScriptEventWord, sim::pause_menu::kScriptEventWord);
    EXPECT_EQ(marrowick::kScriptEventParameter, sim::pause_menu::kEventParameterAt);

    EXPECT_EQ(marrowick::kUiHubLoad, sim::ui_hub::kHubLoad);
    // As with the interiors' pool, the opcode is compared as plain bytes, length included.
    EXPECT_EQ(std::vector<uint8_t>(marrowick::kUiHubLoadOpcode.begin(),
                                   marrowick::kUiHubLoadOpcode.end()),
              sim::pattern_bytes(sim::ui_hub::kHubLoadPattern));
    EXPECT_EQ(marrowick::kUiHubEventMap, sim::ui_hub::kMapCount);
    // The library keeps the place of the groups as a distance from the count, the double as an
    // offset of its own, so the sum is what must agree. A wrong distance fails only this check; a
    // wrong place of the count fails the one above as well.
    EXPECT_EQ(marrowick::kUiHubEventMap + marrowick::kUiHubGroupsAfterCount,
              sim::ui_hub::kMapGroups);
    EXPECT_EQ(marrowick::kUiHubEventEntry, sim::ui_hub::kEntrySize);
    EXPECT_EQ(marrowick::kUiHubMostGroups, sim::ui_hub::kMostGroups);
}

TEST(KnownBuild, TheDrinkListIsTheDoubles) {
    EXPECT_EQ(marrowick::kDrinkListCell, sim::drink_list::kCell);
    EXPECT_EQ(marrowick::kDrinkListId, sim::drink_list::kId);
    EXPECT_EQ(marrowick::kDrinkListState, sim::drink_list::kState);
    // The library has one offset for the whole position, the double one for each coordinate. The
    // checks at +4 and +8 establish that the three lie next to each other in four-byte steps, so
    // that they can be taken as one block from the first offset.
    EXPECT_EQ(marrowick::kDrinkListPosition, sim::drink_list::kX);
    EXPECT_EQ(marrowick::kDrinkListPosition + 4, sim::drink_list::kY);
    EXPECT_EQ(marrowick::kDrinkListPosition + 8, sim::drink_list::kZ);
    EXPECT_EQ(marrowick::kDrinkListSize, sim::drink_list::kSize);
    EXPECT_EQ(marrowick::kDrinkListWaiting, sim::drink_list::kWaiting);
    // From here on the constants belong to the event and no longer to the list, so they are
    // offsets and values of a separate record with a size of its own.
    EXPECT_EQ(marrowick::kDrinkEventKey, sim::drink_list::kEventKey);
    EXPECT_EQ(marrowick::kDrinkEventSize, sim::drink_list::kEventSize);
    EXPECT_EQ(marrowick::kDrinkEventKind, sim::drink_list::kEventKind);
    EXPECT_EQ(marrowick::kDrinkEventItem, sim::drink_list::kEventItem);
    EXPECT_EQ(marrowick::kDrinkEventCode, sim::drink_list::kEventCode);
}

TEST(KnownBuild, PatternsReadAtBuildTimeAreWhatTheTextReaderReads) {
    // Pointers are enough, as the patterns are constants that outlive the test. The single
    // patterns are listed by hand and the three arrays are added below, so a row added to one of
    // those arrays is covered without a change here.
    std::vector<const BytePattern*> patterns{&marrowick::kEnterRoutine,
                                             &marrowick::kLeaveRoutine,
                                             &marrowick::kLookupRoutine,
                                             &marrowick::kFrameTask.pattern,
                                             &marrowick::kPlayerPedHandler.pattern,
                                             &marrowick::kStrongHandleFill.pattern,
                                             &marrowick::kStrongHandleRelease.pattern,
                                             &marrowick::kPauseMenuAction.pattern,
                                             &marrowick::kScriptEventDispatch.pattern,
                                             &marrowick::kUiTreeLoad.pattern};
    // The loop variable has to be a reference. With a copy, the address stored would be that of a
    // local that is gone after its round, and the comparison below would read a dead object.
    for (const marrowick::CodeSite& site : marrowick::kScriptUpdateSites)
        patterns.push_back(&site.pattern);
    for (const marrowick::CodeSite& site : marrowick::kLightCode)
        patterns.push_back(&site.pattern);
    for (const marrowick::CodeSite& site : marrowick::kSignPropCode)
        patterns.push_back(&site.pattern);
    for (const BytePattern* pattern : patterns) {
        // Each pattern's own text goes through the run-time reader and must give the bytes that
        // were worked out at build time. The two readers follow one grammar, so a rule changed in
        // only one of them shows here for a pattern that uses it.
        auto parsed = marrowick::parse_pattern(pattern->text());
        // The result is dereferenced on the next line, so a text the reader refuses has to end the
        // test first.
        ASSERT_TRUE(parsed) << pattern->text();
        EXPECT_EQ(*parsed, bytes_of(*pattern)) << pattern->text();
    }
}

TEST(KnownBuild, EveryNativeIsTheDoublesWithTheSameCells) {
    for (const marrowick::NativeSpec& native : marrowick::kKnownNatives) {
        // Rows are matched by hash and not by position, so the two lists may be in different
        // orders.
        auto found =
            std::find_if(sim::kNatives.begin(), sim::kNatives.end(),
                         [&](const sim::NativeDef& def) { return def.hash == native.hash; });
        // The lines below read through the iterator, which must not be done at the end of the
        // list. The hash is printed in hexadecimal, since the library's row has no name to show
        // here.
        ASSERT_NE(found, sim::kNatives.end()) << std::hex << native.hash << " is not the game's";
        // The cell counts describe how many values a call takes and returns. They have to agree
        // with the double, which finds its row by the same hash.
        EXPECT_EQ(native.argument_cells, found->argument_cells) << found->name;
        EXPECT_EQ(native.result_cells, found->result_cells) << found->name;
    }
    // The loop goes one way only, from the library to the double. With each hash listed once,
    // equal sizes close the other direction: no native of the double is left out of the library's
    // list.
    EXPECT_EQ(marrowick::kKnownNatives.size(), sim::kNatives.size()) << "one row each";
}

TEST(KnownBuild, TheSignPropsCodeAndRecordsAreTheDoubles) {
    namespace own = sim::sign_props::own_drawable;
    namespace record = sim::sign_props::sign_record;
    namespace requests = sim::sign_props::texture_request;
    namespace layout = marrowick::drawable_layout;
    EXPECT_EQ(marrowick::kSignModel, sim::sign_props::kModel);
    // As with the light code, the loop indexes the library's list up to the double's length, so
    // the sizes must agree before it starts.
    ASSERT_EQ(marrowick::kSignPropCode.size(), sim::sign_props::kCode.size());
    for (size_t i = 0; i < sim::sign_props::kCode.size(); ++i) {
        EXPECT_EQ(marrowick::kSignPropCode[i].offset, sim::sign_props::kCode[i].offset) << i;
        EXPECT_EQ(bytes_of(marrowick::kSignPropCode[i].pattern),
                  double_bytes(sim::sign_props::kCode[i].pattern))
            << i;
    }
    // The library stores how far the record lies before the global, while the double stores both
    // places. The subtraction gives a positive distance only because the global has the higher
    // place.
    EXPECT_EQ(marrowick::kTextureTableBefore,
              sim::sign_props::kTableGlobal - sim::sign_props::kTableRecord);

    EXPECT_EQ(marrowick::kEntityModelInfo, sim::sign_props::entity_record::kModelInfo);
    EXPECT_EQ(marrowick::kModelInfoHash, sim::sign_props::entity_record::kModelHash);
    EXPECT_EQ(marrowick::kEntityDrawableHolder, sim::sign_props::entity_record::kHolder);
    EXPECT_EQ(marrowick::kHolderDrawable, sim::sign_props::entity_record::kDrawable);

    EXPECT_EQ(marrowick::kTextureNameKind, requests::kNameKind);
    EXPECT_EQ(marrowick::kTextureFileFormat, requests::kFileFormat);
    EXPECT_EQ(marrowick::kTextureRequestFiled, requests::kFiled);
    EXPECT_EQ(marrowick::kTextureDescriptorSize, requests::kDescriptorSize);
    EXPECT_EQ(marrowick::kTextureDescriptorBytes, requests::kDescriptorFile);
    EXPECT_EQ(marrowick::kTextureDescriptorLength, requests::kDescriptorLength);
    EXPECT_EQ(marrowick::kTextureDescriptorOne, requests::kDescriptorOneWord);
    EXPECT_EQ(marrowick::kTextureRequestCount, requests::kCount);
    EXPECT_EQ(marrowick::kTextureRequestArray, requests::kArray);
    EXPECT_EQ(marrowick::kTextureRequestSize, requests::kEntrySize);
    EXPECT_EQ(marrowick::kTextureRequestStatus, requests::kStatus);
    EXPECT_EQ(marrowick::kTextureRequestSlot, requests::kSlot);
    // The double states how many bits the slot takes, the library the mask for them. With 4 bits,
    // for instance, 1 << 4 is 16 and the mask is 15, which keeps exactly the four lowest bits.
    EXPECT_EQ(marrowick::kTextureSlotMask, (1u << requests::kSlotBits) - 1);
    EXPECT_EQ(marrowick::kTextureLoaded, requests::kLoaded);
    EXPECT_EQ(marrowick::kTextureEntries, requests::kTableEntries);
    EXPECT_EQ(marrowick::kTextureStride, requests::kTableStride);
    EXPECT_EQ(marrowick::kTextureEntryCount, requests::kTableCount);
    EXPECT_EQ(marrowick::kTextureEntryRecord, requests::kEntryRecord);
    EXPECT_EQ(marrowick::kTextureSizeWord, requests::kTextureSize);
    EXPECT_EQ(marrowick::kTexturePixels, requests::kTexturePixels);

    EXPECT_EQ(layout::kDrawableSize, own::kSize);
    EXPECT_EQ(layout::kDrawableShaders, own::kShaders);
    EXPECT_EQ(layout::kDrawableModel, own::kModel);
    // The form of std::equal with both ends compares the lengths as well. With three iterators an
    // extra word on the library's side would be read against memory past the double's array.
    EXPECT_TRUE(std::equal(std::begin(layout::kDrawableZeroWords),
                           std::end(layout::kDrawableZeroWords), std::begin(own::kZeroWords),
                           std::end(own::kZeroWords)));
    EXPECT_EQ(layout::kShadersGroups, own::kGroups);
    EXPECT_EQ(layout::kShadersGroupCount, own::kGroupCount);
    EXPECT_EQ(layout::kShaderEffect, own::kEffect);
    EXPECT_EQ(layout::kShaderParameters, own::kParameters);
    EXPECT_EQ(layout::kShaderRegistry, own::kRegistry);
    EXPECT_EQ(layout::kEffectCheckByte, own::kEffectByte);
    EXPECT_EQ(layout::kVariablesCount, own::kVariablesCount);
    EXPECT_EQ(layout::kVariablesSlots, own::kVariablesSlots);
    EXPECT_EQ(layout::kVariablesKinds, own::kVariablesKinds);
    EXPECT_EQ(layout::kKindStride, own::kKindStride);
    EXPECT_EQ(layout::kKindField, own::kKind);
    // The library has three separate constants and the double one array, so the order given here
    // is part of the check: colour, normal and specular must stand in the double's rows 0, 1 and
    // 2.
    const layout::TextureParameter parameters[] = {
        layout::kColourParameter, layout::kNormalParameter, layout::kSpecularParameter};
    // A parameter agrees only when its hash, its slot byte and its kind all do, and a failure
    // prints the row's index in the order above.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parameters[i].hash, own::kParameters3[i].hash) << i;
        EXPECT_EQ(parameters[i].slot_byte, own::kParameters3[i].slot_byte) << i;
        EXPECT_EQ(parameters[i].kind, own::kParameters3[i].kind) << i;
    }
    EXPECT_EQ(layout::kModelGeometryCount, own::kModelCount);
    EXPECT_EQ(layout::kGeometryVertexHolder, own::kGeometryHolder);
    EXPECT_EQ(layout::kGeometryType, own::kGeometryType);
    EXPECT_EQ(layout::kGeometryZeroWord, own::kGeometryZero);
    EXPECT_EQ(layout::kGeometryLevels, own::kGeometryLevels);
    EXPECT_EQ(layout::kVertexDataBuffer, own::kVertexBuffer);
    EXPECT_EQ(layout::kVertexDataIndices, own::kIndices);
    EXPECT_EQ(layout::kVertexBufferElement, own::kElement);
    EXPECT_EQ(layout::kVertexBufferFormat, own::kFormat);
    EXPECT_EQ(layout::kFormatSize, own::kFormatSize);
    // Each row is a place and the value expected there, kept as named fields in the library and as
    // a pair in the double. The double's list sets the number of rounds, so a new format byte has
    // to be entered on both sides to be compared.
    for (size_t i = 0; i < own::kFormatBytes.size(); ++i) {
        EXPECT_EQ(layout::kFormatBytes[i].at, own::kFormatBytes[i].first) << i;
        EXPECT_EQ(layout::kFormatBytes[i].value, own::kFormatBytes[i].second) << i;
    }
    EXPECT_EQ(layout::kTemplateFirstWord, own::kTemplateFirst);
    EXPECT_EQ(layout::kTemplateSecondWord, own::kTemplateSecond);
    EXPECT_EQ(layout::kBufferView, own::kBufferView);
    EXPECT_EQ(layout::kBufferViewSize, own::kBufferViewSize);

    // From here the constants are places in the sign's own record and no longer in the drawable.
    // They share one block of kRecordSize bytes, so moving or enlarging one part means checking
    // the places after it and the size.
    EXPECT_EQ(layout::kRecordSize, record::kSize);
    EXPECT_EQ(layout::kRecordFar, record::kFar);
    EXPECT_EQ(layout::kRecordNearGeometry, record::kNearGeometry);
    EXPECT_EQ(layout::kRecordFarGeometry, record::kFarGeometry);
    EXPECT_EQ(layout::kRecordShaders, record::kShaders);
    EXPECT_EQ(layout::kRecordGroup, record::kGroup);
    EXPECT_EQ(layout::kRecordShader, record::kShader);
    EXPECT_EQ(layout::kRecordParameters, record::kParameters);
    EXPECT_EQ(layout::kRecordRegistry, record::kRegistry);
    EXPECT_EQ(layout::kRecordRegistryWord, record::kRegistryWord);
    EXPECT_EQ(layout::kRecordZeroWord, record::kZero);
    EXPECT_EQ(layout::kRecordRegistryEntry, record::kEntry);
    EXPECT_EQ(layout::kRecordOwnDrawable, record::kOwn);
    EXPECT_EQ(layout::kGeometryRecordSize, record::kGeometrySize);
    EXPECT_EQ(layout::kRecordView, record::kView);
    EXPECT_EQ(layout::kRecordVertexCount, record::kVertexCount);
    EXPECT_EQ(layout::kRecordIndexBuffer, record::kIndexBuffer);
    EXPECT_EQ(layout::kRecordCounts, record::kCounts);
    // The streams are compared by index, so their order counts as well as their places. As with
    // the format bytes, the double's list gives the number of rounds.
    for (size_t i = 0; i < record::kStreams.size(); ++i)
        EXPECT_EQ(layout::kRecordStreams[i], record::kStreams[i]) << i;
}

}  // namespace
