// The double's own catalogue of the supported game build, written apart from the library's:
// the image's identity, the places of the game's code that the mod reads or patches with the
// patterns they hold, the layouts of the records that the game fixes (as byte positions, since
// the double decodes every record from raw bytes), the host's table, and the natives with
// their names and cells. Because the two copies are written apart, a wrong constant in the
// library meets the right one here and a test fails. Offsets are from the image's base.
//
// Sections:
//   1. The image
//   2. The script update, the frame task and the script thread routines
//   3. The mission flag, the property slot table and the lamp code
//   4. Entity creation: PLAYER_PED_ID's handler, the creation task routines and their records
//   5. The records that the game fixes
//   6. The host's tables
//   7. The natives
//   8. The pause menu's functions, its tree and its events; the UI event hub
//   9. The sign props: their code, the texture requests and the records of a sign's drawable
//  10. The gym: the map pins' handlers and the area clear's
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace sim {

// ---- 1. The image ------------------------------------------------------------------------------

inline constexpr uint64_t kImageSize = 0x0B06D000;
inline constexpr uint32_t kTimeStamp = 0x6AF783D4;
// The same stamp as natives.tsv writes it.
inline constexpr uint32_t kTimeStampDecimal = 1794606036;
static_assert(kTimeStamp == kTimeStampDecimal);
inline constexpr std::array<uint8_t, 16> kCodeViewGuid = {
    0xBA, 0x12, 0x69, 0x2A, 0x4F, 0xEB, 0x7F, 0x42, 0x4C, 0x4C, 0x44, 0x20, 0x50, 0x44, 0x42, 0x2E};
inline constexpr uint32_t kCodeViewAge = 1;

// A place of the game's code with the pattern that the mod checks there.
struct CodePlace {
    uint64_t offset;
    std::string_view pattern;
};

// ---- 2. The script update, the frame task and the script thread routines ----------------------

inline constexpr uint64_t kScriptUpdate = 0x3DEC110;
inline constexpr std::string_view kScriptUpdatePattern =
    "41 57 41 56 56 57 53 48 81 EC A0 00 00 00 89 CB E8 ? ? ? ? E8 ? ? ? ? 80 3D ? ? ? ? 01 "
    "C6 05 ? ? ? ? 00 75 1F 48 8B 0D";
// Where the script update's jne lands: past everything the mod reads of the prologue.
inline constexpr uint64_t kScriptUpdateTail = 0x3DEC159;
// mov rcx, [rip + d]: the global that holds the script thread array.
inline constexpr uint64_t kThreadArrayLoad = 0x3DEC13A;
inline constexpr std::string_view kThreadArrayLoadPattern = "48 8B 0D";
// movzx r8d, word [rip + d]: the 16-bit global that holds the number of script threads.
inline constexpr uint64_t kThreadCountLoad = 0x3DEC141;
inline constexpr std::string_view kThreadCountLoadPattern = "44 0F B7 05";
inline constexpr uint64_t kThreadCountLoadEnd = 0x3DEC149;
// cmp dword [rdi + id position], 0 and mov al, [rdi + state position].
inline constexpr uint64_t kThreadIdCompare = 0x3DEC17F;
inline constexpr std::string_view kThreadIdComparePattern = "83 BF ? ? ? ? 00";
inline constexpr uint64_t kThreadStateLoad = 0x3DEC188;
inline constexpr std::string_view kThreadStateLoadPattern = "8A 87";
// The CALLs of the enter and leave routines.
inline constexpr uint64_t kEnterCall = 0x3DEC223;
inline constexpr uint64_t kLeaveCall = 0x3DEC24A;

// The frame task: mov cl, [rax + 0x6F6], then the CALL of the script update.
inline constexpr uint64_t kFrameTaskSite = 0x29ED091;
inline constexpr std::string_view kFrameTaskPattern = "8A 88 F6 06 00 00 E8";
inline constexpr uint64_t kFrameTaskCall = 0x29ED097;
inline constexpr uint64_t kFrameTaskFrameByte = 0x6F6;

inline constexpr std::string_view kEnterPattern =
    "41 57 41 56 41 54 56 57 53 48 83 EC 28 4C 8D 7C 24 24 49 89 CE 44 89 CB 4C 89 C7 48 89 D6 4C "
    "89 F9 E8 ? ? ? ? 41 8B 0F E8";
// The enter routine's last CALL, which goes to the lookup routine, at this distance.
inline constexpr uint64_t kEnterLookupCall = 0x29;
inline constexpr std::string_view kLeavePattern =
    "41 56 56 57 55 53 48 83 EC 20 ? ? ? ? ? ? ? ? ? 48 8B 71 10 48 89 CF 4C 8B 30 49 8B 86";
// The leave routine's nine wildcard bytes, at this distance.
inline constexpr uint64_t kLeaveWildcards = 10;
inline constexpr std::string_view kLookupPattern =
    "56 48 83 EC 20 85 C9 75 08 31 C0 48 83 C4 20 5E C3 89 CE 48 8D 0D";

// A script thread record: the id and the state byte at the positions that the script update's
// code carries (the double's own choice of positions, which the mod must read from the code).
inline constexpr uint32_t kThreadIdPosition = 0x9C;
inline constexpr uint32_t kThreadStatePosition = 0xB8;
inline constexpr uint32_t kThreadRecordSize = 0x100;

// ---- 3. The mission flag, the property slot table and the lamp code ---------------------------

inline constexpr uint64_t kMissionFlagCall = 0x3E90E17;
inline constexpr uint64_t kMissionFlagRoutine = 0x3E95DE0;
inline constexpr uint64_t kMissionFlag = 0x13C81C7;

inline constexpr uint64_t kPropertySlotCount = 0x2B219D1;    // 0F B7 15: movzx edx, word
inline constexpr uint64_t kPropertySlotRecords = 0x2B219DD;  // 4C 8B 05: mov r8, qword
inline constexpr uint64_t kPropertySlotHeader = 0x7BD5A40;

inline constexpr std::array<CodePlace, 6> kLightCode{
    CodePlace{0x350170, "56 48 83 EC 20 E8 56 71 0E 00 48 85 C0 74 1E"},
    CodePlace{0x5162130, "B8 11 05 00 00 48 8D 15 74 D2 A5 05 C4 E2 78 F7 C1 4C 69 C0 38 02 00 00"},
    CodePlace{0x3C24D19,
              "E8 62 C9 02 FD 48 85 C0 74 19 C5 F8 28 CE C5 F8 28 74 24 30 8B 88 9C 00 00 00"},
    CodePlace{0x3C24D50,
              "41 56 56 57 53 48 83 EC 38 C5 F8 29 74 24 20 C5 F8 28 F1 E8 C8 D3 53 01 48 85 C0 "
              "74 33 8B 78 2C 48 89 C6 48 85 FF 74 28 48 8B 5E 30 48 C1 E7 03 45 31 F6 4A 8B 14 "
              "33 48 89 F1 45 31 C0 E8 1E C4 B9 FC 49 83 C6 08 C5 FA 11 70 2C 4C 39 F7 75 E3"},
    CodePlace{0x7C11B0, "48 83 EC 28 48 8B 82 E0 00 00 00"},
    CodePlace{0x5EFB3B0,
              "48 85 C9 74 19 0F B6 C2 BA 7F FF FF FF 23 91 B0 00 00 00 C1 E0 07 09 C2 89 91 B0 00 "
              "00 00 C3"},
};
// The game's door table: mov edx, [rip + d] (8B 15, the number of groups) and mov rax,
// [rip + d] (48 8B 05, the first group).
inline constexpr uint64_t kDoorCountSite = 0x6867f6;
inline constexpr uint64_t kDoorTableSite = 0x686807;

// The interiors pool: mov rcx, [rip + d] (48 8B 0D), d naming the variable that holds the address
// of the pool's header.
inline constexpr uint64_t kInteriorPoolSite = 0x3E93953;
inline constexpr std::string_view kInteriorPoolPattern = "48 8B 0D";

// The two routines that the lamp code calls.
inline constexpr uint64_t kFirstLightRoutine = 0x350170;
inline constexpr uint64_t kSecondLightRoutine = 0x5162130;

// What the lamp code reads: in an entity's record the flags word (bit 7 of its low byte: the
// lights are on) and the id that the second routine takes in ecx; in the lights record that it
// gives, the 32-bit number of lights and the address of the list of the lights' addresses; in a
// light, the address of its inner record, which holds the light's intensity (a float).
namespace lamp_records {
inline constexpr uint64_t kEntityFlags = 0xB0;
inline constexpr uint64_t kEntityId = 0x9C;
inline constexpr uint32_t kFullBit = 0x80;
inline constexpr uint64_t kLightCount = 0x2C;
inline constexpr uint64_t kLightList = 0x30;
inline constexpr uint64_t kLightInner = 0xE0;
inline constexpr uint64_t kInnerIntensity = 0x2C;
}  // namespace lamp_records

// ---- 4. Entity creation: PLAYER_PED_ID's handler, the creation task routines and their records

namespace creation {
// push rsi, rdi, rbx; sub rsp, 0x30; cmp dword [rcx + 0x10], 0; mov rsi, rcx; js +0x37;
// lea rdi, [rip + d]; mov rcx, rdi; call; lea rbx, [rsp + 0x20]; mov rcx, rbx; call (the inner
// CALL, its displacement after the pattern) the routine that gives the player's ped.
inline constexpr uint64_t kPlayerPedHandler = 0x4504480;
inline constexpr std::string_view kPlayerPedPattern =
    "56 57 53 48 83 EC 30 83 79 10 00 48 89 CE 78 37 48 8D 3D ? ? ? ? 48 89 F9 E8 ? ? ? ? 48 8D "
    "5C 24 20 48 89 D9 E8";
inline constexpr uint64_t kPlayerPedInnerCall = 0x45044A7;
inline constexpr uint64_t kPlayerPedRoutine = 0x5172940;
// Where the handler's js lands, from its start.
inline constexpr uint64_t kPlayerPedExit = 0x47;

// push r15, r14, r12, rsi, rdi, rbx; sub rsp, 0x38; mov rdi, rdx: fills a strong handle (a
// buffer, the task object).
inline constexpr uint64_t kStrongHandleFill = 0x381A110;
inline constexpr std::string_view kStrongHandleFillPattern =
    "41 57 41 56 41 54 56 57 53 48 83 EC 38 48 89 D7";
// The same pushes; sub rsp, 0x28; cmp dword [rcx], 0: releases one (the buffer).
inline constexpr uint64_t kStrongHandleRelease = 0x205D410;
inline constexpr std::string_view kStrongHandleReleasePattern =
    "41 57 41 56 41 54 56 57 53 48 83 EC 28 83 39 00";
inline constexpr uint64_t kStrongHandleSize = 32;

// The task types that a program declares.
inline constexpr uint64_t kVehicleTaskType = 0xb160382e3f59ff92;
inline constexpr uint64_t kObjectTaskType = 0x5a67ca801eb43ec7;
inline constexpr uint64_t kPetTaskType = 0x50c400f33d4a0d55;
}  // namespace creation

// A game thread block: the owner of the object pool and the thread's script context.
namespace thread_block {
inline constexpr uint64_t kPoolOwner = 0x1470;
inline constexpr uint64_t kScriptContext = 0x1478;
inline constexpr uint64_t kSize = 0x1480;
}  // namespace thread_block

// A script context's first word is its function table; the table's fifth entry answers the
// script program.
namespace script_context_object {
inline constexpr uint64_t kFunctionTable = 0;
inline constexpr uint64_t kProgramEntry = 4 * 8;
}  // namespace script_context_object

// A script program: the number of its type ranges (32-bit) and the address of their table.
namespace script_program {
inline constexpr uint64_t kRangeCount = 0x144;
inline constexpr uint64_t kRangeTable = 0x148;
inline constexpr uint64_t kSize = 0x150;
inline constexpr uint32_t kMostRanges = 64;
}  // namespace script_program

// A type range: the address of an object whose +48 holds the records' address, the first and
// the end index (32-bit); records of 136 bytes with the type at +16.
namespace type_range {
inline constexpr uint64_t kEntrySize = 24;
inline constexpr uint64_t kRange = 0;
inline constexpr uint64_t kFirst = 16;
inline constexpr uint64_t kEnd = 20;
inline constexpr uint64_t kRecords = 48;
inline constexpr uint64_t kRangeSize = 64;
inline constexpr uint64_t kRecordSize = 136;
inline constexpr uint64_t kRecordType = 16;
inline constexpr uint32_t kMostRecords = 200000;
}  // namespace type_range

// The game's object pool in the pool's owner: the entries' base and their size (32-bit). A
// strong handle's first 32-bit word names an entry by (word >> 4) & 0xFFFFFF; an entry's low 56
// bits are its object's address.
namespace object_pool {
inline constexpr uint64_t kBase = 0x1610;
inline constexpr uint64_t kElementSize = 0x161C;
inline constexpr uint64_t kOwnerSize = 0x1628;
inline constexpr uint32_t kIndexShift = 4;
inline constexpr uint32_t kIndexMask = 0xFFFFFF;
inline constexpr uint64_t kAddressMask = 0x00FFFFFFFFFFFFFF;
}  // namespace object_pool

// A game creation task object: the status byte, the error word (32-bit) and the made entity
// (two cells).
namespace creation_task {
inline constexpr uint64_t kStatus = 0x12;
inline constexpr uint64_t kError = 0x20;
inline constexpr uint64_t kEntity = 0x28;
inline constexpr uint64_t kSize = 0x40;
inline constexpr uint8_t kDone = 5;
}  // namespace creation_task

// ---- 5. The records that the game fixes --------------------------------------------------------

// The call context a native's handler gets: the argument and result cell addresses, the
// argument count, the result capacity.
namespace call_context {
inline constexpr uint64_t kArguments = 0;
inline constexpr uint64_t kResults = 8;
inline constexpr uint64_t kArgumentCount = 16;
inline constexpr uint64_t kResultCapacity = 20;
inline constexpr uint64_t kSize = 24;
inline constexpr uint32_t kArgumentCells = 64;
inline constexpr uint32_t kResultCells = 32;
}  // namespace call_context

// The script context record that the enter routine fills.
namespace script_context {
inline constexpr uint64_t kSize = 256;
inline constexpr uint64_t kEntered = 24;       // 64-bit, non-zero once entered
inline constexpr uint64_t kLeavePending = 96;  // a byte, 1 while the context must be left
}  // namespace script_context

// The item record the game writes into the mod's 96 bytes.
namespace item_record {
inline constexpr uint64_t kSize = 96;
inline constexpr uint64_t kGuid = 0;
inline constexpr uint64_t kKind = 16;
inline constexpr uint64_t kParent = 20;
inline constexpr uint64_t kWord = 36;
inline constexpr uint64_t kQuantity = 48;
}  // namespace item_record

// The 56-byte inventory query filter.
namespace query_filter {
inline constexpr uint64_t kSize = 56;
inline constexpr uint64_t kKind = 0;
inline constexpr uint64_t kSecondKey = 4;
inline constexpr uint64_t kAnyFrom = 8;  // 0xFF up to kZeroFrom
inline constexpr uint64_t kZeroFrom = 36;
inline constexpr uint64_t kLastAnyFrom = 52;
inline constexpr uint32_t kAny = 0xFFFFFFFF;
}  // namespace query_filter

// The 40-byte spend request and the 80-byte add request.
namespace spend_request {
inline constexpr uint64_t kSize = 40;
inline constexpr uint64_t kBlock = 0;
inline constexpr uint64_t kFirstWord = 8;
inline constexpr uint64_t kZero = 12;  // 64-bit
inline constexpr uint64_t kSecondWord = 20;
inline constexpr uint64_t kAmount = 24;
inline constexpr uint64_t kThirdWord = 28;
inline constexpr uint64_t kList = 32;
inline constexpr uint64_t kBlockWord = 0x23d1470118d0f6ad;
inline constexpr uint32_t kFirstWordValue = 0xb17844b4;
inline constexpr uint32_t kSecondWordValue = 0x028fc7fc;
inline constexpr uint32_t kThirdWordValue = 0x039094f0;
}  // namespace spend_request

namespace add_request {
inline constexpr uint64_t kSize = 80;
inline constexpr uint64_t kBlock = 0;
inline constexpr uint64_t kFirstWord = 8;
inline constexpr uint64_t kZeroFrom = 12;
inline constexpr uint64_t kItem = 36;
inline constexpr uint64_t kOne = 40;
inline constexpr uint64_t kStorage = 44;
inline constexpr uint64_t kSecondWord = 60;
inline constexpr uint64_t kLastZeroFrom = 64;
inline constexpr uint64_t kBlockWord = 0xd21b3990df027728;
inline constexpr uint32_t kFirstWordValue = 0xbc9403c8;
inline constexpr uint32_t kSecondWordValue = 0xe99f1e83;
}  // namespace add_request

// The safe's 72-byte move request: its kind word, the cash row that the money leaves, the
// container it goes into, the money word, the amount, and the inventory, the 64-bit word that
// the native's first cell repeats. The bytes between them are zero.
namespace safe_move_request {
inline constexpr uint64_t kSize = 72;
inline constexpr uint64_t kKind = 0;
inline constexpr uint64_t kSourceRow = 8;
inline constexpr uint64_t kTargetContainer = 24;
inline constexpr uint64_t kMoneyWord = 40;
inline constexpr uint64_t kAmount = 48;
inline constexpr uint64_t kWord = 64;
inline constexpr uint32_t kKindValue = 0xdfadcfb3;
inline constexpr uint32_t kMoneyWordValue = 0xf8248dc6;
}  // namespace safe_move_request

// A counted list: the game's lists that natives hand out (32-bit count and element size) and
// the list form that the mod's requests carry (64-bit words: 0, count, 16, 16 zero bytes).
namespace counted_list {
inline constexpr uint64_t kCount = 8;
inline constexpr uint64_t kElementSize = 16;
inline constexpr uint64_t kEntries = 40;
inline constexpr uint64_t kEntrySize = 16;
}  // namespace counted_list

// The header of the property slot table and its records.
namespace property_slots {
inline constexpr uint64_t kRecords = 0;    // 64-bit address
inline constexpr uint64_t kCount = 8;      // 16-bit
inline constexpr uint64_t kCapacity = 10;  // 16-bit
inline constexpr uint64_t kHeaderSize = 12;
inline constexpr uint64_t kRecordSize = 64;
inline constexpr uint16_t kMostRecords = 64;
// A record: the game's item at its start, and a flag byte that is 0 while the slot is in use.
inline constexpr uint64_t kItem = 0;  // 32-bit
inline constexpr uint64_t kFlag = 60;
}  // namespace property_slots

// The record that the game makes one decal from (the decal natives take its address); every
// byte not named here is 0.
namespace decal_request {
inline constexpr size_t kSize = 128;
inline constexpr size_t kSetting = 0;  // 32-bit, the next four bytes 0
inline constexpr size_t kCentreX = 32;
inline constexpr size_t kCentreY = 36;
inline constexpr size_t kHeight = 40;
inline constexpr size_t kAcrossX = 64;
inline constexpr size_t kAcrossY = 68;
inline constexpr size_t kWidth = 80;
inline constexpr size_t kLength = 84;
inline constexpr size_t kRed = 92;
inline constexpr size_t kGreen = 96;
inline constexpr size_t kBlue = 100;
// The positions that always hold the same float, and the two bytes that are always 1.
struct FixedFloat {
    size_t position;
    float value;
};
inline constexpr std::array<FixedFloat, 5> kFixedFloats{
    {{56, -1.0f}, {88, 2.5f}, {104, 1.0f}, {108, -1.0f}, {112, 1.0f}}};
inline constexpr std::array<size_t, 2> kOneBytes{116, 117};
inline constexpr float kLineWidth = 0.12f;
}  // namespace decal_request

// The interiors pool's records, as the game lays them out.
namespace interior_pool {
// The header: slot 0's address, the slot size and count (32-bit), the slot-state words' address
// and the live mask (32-bit); a state word holds the slot's generation in bits 24 to 30.
inline constexpr uint64_t kFirstSlot = 0x00;
inline constexpr uint64_t kSlotSize = 0x08;
inline constexpr uint64_t kSlotCount = 0x0C;
inline constexpr uint64_t kStates = 0x28;
inline constexpr uint64_t kLiveMask = 0x30;
inline constexpr uint32_t kGenerationShift = 24;
// An instance: its rotation and position, the link whose word at 0x20 names the definition,
// its active-set count (32-bit) and records (24 bytes each, the hash first), and the count of
// its disabled sets.
inline constexpr uint64_t kRotation = 0x10;
inline constexpr uint64_t kPosition = 0x20;
inline constexpr uint64_t kLink = 0xC8;
inline constexpr uint64_t kLinkDefinition = 0x20;
inline constexpr uint64_t kActiveCount = 0xFC;
inline constexpr uint64_t kActiveRecords = 0x100;
inline constexpr uint64_t kActiveRecordSize = 24;
inline constexpr uint64_t kDisabledSets = 0x12C;
// A definition: the addresses of its entity list header and its set list header; a header holds
// its array's address and a 16-bit count at 8.
inline constexpr uint64_t kEntityList = 0xD0;
inline constexpr uint64_t kSetList = 0xE8;
inline constexpr uint64_t kListCount = 8;
inline constexpr uint64_t kSetRecordSize = 40;
inline constexpr uint64_t kSetRecordWord = 32;
inline constexpr uint64_t kEntityRecordSize = 116;
inline constexpr uint64_t kEntityRotation = 16;
inline constexpr uint64_t kEntityModel = 32;
inline constexpr uint64_t kEntityPosition = 56;
inline constexpr uint64_t kEntityWord = 68;
inline constexpr uint64_t kEntityTag = 112;
}  // namespace interior_pool

// ---- 6. The host's tables ----------------------------------------------------------------------

namespace host_table {
inline constexpr uint32_t kInterfaceVersion = 1;
inline constexpr uint32_t kSize = 1104;
inline constexpr uint64_t kVersionField = 0x000;
inline constexpr uint64_t kSizeField = 0x004;
inline constexpr uint64_t kImageBase = 0x008;
inline constexpr uint64_t kSaveFolder = 0x028;
inline constexpr uint64_t kSaveFolderLength = 0x030;
inline constexpr uint64_t kLogUser = 0x038;
inline constexpr uint64_t kLog = 0x040;
inline constexpr uint64_t kReadMemory = 0x0F8;
inline constexpr uint64_t kThreadBlock = 0x120;
inline constexpr uint64_t kAllocNear = 0x168;
inline constexpr uint64_t kInputUser = 0x170;
inline constexpr uint64_t kCaptureInput = 0x178;
inline constexpr uint64_t kCaptureFlags = 0x180;
inline constexpr uint64_t kKeyDown = 0x188;
inline constexpr uint64_t kGamepad = 0x190;
inline constexpr uint64_t kPointerPosition = 0x1A0;
inline constexpr uint64_t kShowCursor = 0x1A8;
inline constexpr uint64_t kGameActive = 0x1B0;
inline constexpr uint64_t kModFolder = 0x2C0;
inline constexpr uint64_t kModFolderLength = 0x2C8;
inline constexpr uint64_t kPatchUser = 0x2F0;
inline constexpr uint64_t kLivePatch = 0x318;
inline constexpr uint64_t kScreenSize = 0x320;
inline constexpr uint64_t kTextUser = 0x418;
inline constexpr uint64_t kTextInput = 0x430;
inline constexpr uint64_t kTakeTyped = 0x438;
}  // namespace host_table

// The gamepad record that the host fills: 16-bit buttons, then six 32-bit floats (the two
// triggers, the left stick's x and y, the right stick's x and y).
namespace host_pad {
inline constexpr uint64_t kSize = 28;
inline constexpr uint64_t kButtons = 0;
inline constexpr uint64_t kFloats = 4;
// The host's own bits of the two stick clicks in its button word.
inline constexpr uint16_t kLeftStickClick = 0x1000;
inline constexpr uint16_t kRightStickClick = 0x2000;
}  // namespace host_pad

namespace host_callbacks {
inline constexpr uint32_t kSize = 64;
inline constexpr uint64_t kSizeField = 0x00;
inline constexpr uint64_t kFirstEmpty = 0x08;
inline constexpr uint64_t kOnFrameInput = 0x10;
inline constexpr uint64_t kOnDraw = 0x18;
inline constexpr uint64_t kOnKey = 0x20;
inline constexpr uint64_t kOnMouse = 0x28;
inline constexpr uint64_t kSecondEmpty = 0x30;
inline constexpr uint64_t kOnUnload = 0x38;
}  // namespace host_callbacks

// ---- 7. The natives ----------------------------------------------------------------------------

// A native of the game: its hash, the name that natives.tsv gives it, its argument and result
// cells.
struct NativeDef {
    uint64_t hash;
    const char* name;
    uint32_t argument_cells;
    uint32_t result_cells;
};

namespace native {

// The player-state gates.
inline constexpr NativeDef kGateMission{0xfdf92e7c584eed5a, "gate_mission", 0, 1};
inline constexpr NativeDef kGateCharacterSwitch{0xad6886e212df34e0, "gate_character_switch", 0, 1};
inline constexpr NativeDef kGateCutscene{0x5729033625eda6f2, "gate_cutscene", 0, 1};
inline constexpr NativeDef kGateLoading{0x91c7dc428878e14f, "gate_loading", 0, 1};
inline constexpr NativeDef kGatePauseMenu{0x720e1feeb8c2f549, "gate_pause_menu", 0, 1};
inline constexpr NativeDef kGatePlayerBlocked{0x6f9a64f38e2b40a7, "gate_player_blocked", 0, 1};
inline constexpr NativeDef kGatePlayGoingOn{0xb7cb1bed799f158e, "gate_play_going_on", 0, 1};
// The pause menu's frontend controls: 2, the control's hash, 1.0 (a float in the cell's low half).
inline constexpr NativeDef kFrontendControl{0x45c4fa1175da798, "frontend_control", 3, 1};
inline constexpr NativeDef kGatePlayerControl{0x430b50dc8065bd9, "gate_player_control", 0, 1};
inline constexpr NativeDef kGatePlayerFree{0x93551a734004ca67, "gate_player_free", 1, 1};
inline constexpr NativeDef kPedExists{0x4c80a64dfe011982, "ped_exists", 2, 1};
inline constexpr NativeDef kPedDown{0x7736afc7cce82124, "ped_down", 3, 1};
inline constexpr NativeDef kPedTaken{0xa7e3a4aab81b1688, "ped_taken", 2, 1};
inline constexpr NativeDef kPedAway{0xe3b205c046d5efd, "ped_away", 2, 1};

// Entities.
inline constexpr NativeDef kEntityPresent{0xd1f0e9882bd42914, "entity_present", 2, 1};
inline constexpr NativeDef kEntityVisible{0x805bfb3500369134, "entity_visible", 2, 1};
inline constexpr NativeDef kEntityType{0x5b994b1f68096953, "entity_type", 2, 1};
inline constexpr NativeDef kEntityModel{0x6def2c9a2589560c, "entity_model", 2, 1};
inline constexpr NativeDef kEntityPosition{0x6c660bb25792a0f9, "entity_position", 3, 2};
inline constexpr NativeDef kEntityHeading{0x91d0aaf83dcf226a, "entity_heading", 2, 1};
inline constexpr NativeDef kEntityRoom{0x14ad5039f891b91f, "entity_room", 2, 1};
inline constexpr NativeDef kEntityInterior{0xa89b909e4be89767, "entity_interior", 2, 1};
inline constexpr NativeDef kInteriorAt{0xa3b96f8f322c9361, "interior_at", 2, 1};
inline constexpr NativeDef kCollisionInteriorAt{0xde705969afab2e5a, "collision_interior_at", 2, 1};
inline constexpr NativeDef kEntityScript{0x5b4d4934a2e49b9e, "entity_script", 2, 1};
inline constexpr NativeDef kEntityPopulation{0x492847a4521d779d, "entity_population", 2, 1};
// What the game says of an object outdoors.
inline constexpr NativeDef kEntityStatic{0x5f09479e79b97520, "entity_static", 2, 1};
inline constexpr NativeDef kEntityMission{0xb24b442eec7e6f09, "entity_mission", 2, 1};
inline constexpr NativeDef kEntityAttached{0x40a63f48119529c5, "entity_attached", 2, 1};
inline constexpr NativeDef kEntityDoor{0xb462b7d1ccf5fd3e, "entity_door", 2, 1};
inline constexpr NativeDef kObjectModel{0x4745bdc452b1af1, "object_model", 2, 1};
inline constexpr NativeDef kEntityOwnerScript{0x8f49ac9944bf22dd, "entity_owner_script", 3, 2};
inline constexpr NativeDef kEntityScriptPair{0x55b7a478431ada8f, "entity_script_pair", 4, 0};
inline constexpr NativeDef kEntityFirstTest{0x442ff77c7fbbda3b, "entity_first_test", 3, 1};
inline constexpr NativeDef kEntitySecondTest{0x742f4121381b7f0, "entity_second_test", 3, 1};
inline constexpr NativeDef kEntityThirdTest{0xebac5302b9e1929d, "entity_third_test", 2, 1};
inline constexpr NativeDef kEntitySetting{0x37b27ed0e86b4b03, "entity_setting", 3, 0};
inline constexpr NativeDef kEntitySecondSetting{0x294e68ab82610485, "entity_second_setting", 3, 0};
inline constexpr NativeDef kEntitySetHeading{0xba3b9ae430d463f9, "entity_set_heading", 3, 0};
inline constexpr NativeDef kEntityPlace{0x8a3bb2fcb3507760, "entity_place", 8, 0};
inline constexpr NativeDef kEntityClaim{0xf7d1a79123e63d77, "entity_claim", 4, 0};
inline constexpr NativeDef kEntityDelete{0x42e65b68b32c7387, "entity_delete", 1, 0};
inline constexpr NativeDef kEntityTint{0xacdb2fcc68e25ffa, "entity_tint", 3, 0};
inline constexpr NativeDef kInteriorSetEntities{0xe981890a1d04a3a6, "interior_set_entities", 2, 1};
inline constexpr NativeDef kModelExtents{0x2fab58182347222a, "model_extents", 3, 0};
inline constexpr NativeDef kProbeStart{0x5ce1aa79c886f927, "probe_start", 8, 1};
inline constexpr NativeDef kProbeResult{0xaef704e212175383, "probe_result", 6, 1};
inline constexpr NativeDef kWorldToScreen{0x3374f13934af2850, "world_to_screen", 4, 1};
inline constexpr NativeDef kSafeMove{0x6b17f62d4aaf7658, "safe_move", 2, 1};
inline constexpr NativeDef kCameraView{0xd81d29f467466460, "camera_view", 8, 1};
inline constexpr NativeDef kCameraValue{0x1b6bd1b0ccd7ee98, "camera_value", 6, 0};
inline constexpr NativeDef kEntityOutline{0xd770cef9b796c4af, "entity_outline", 5, 0};
inline constexpr NativeDef kEntityAlpha{0xe2618458f20896d4, "entity_alpha", 4, 0};
inline constexpr NativeDef kViewReset{0xce552407408387f8, "view_reset", 0, 1};
inline constexpr NativeDef kViewResetTaken{0x2c3f3e766539a5c9, "view_reset_taken", 0, 0};

// Peds.
inline constexpr NativeDef kPlayerPed{0x6471f11ff69d8a77, "player_ped", 0, 2};
inline constexpr NativeDef kPedOrder{0x15bcf836160842c5, "ped_order", 8, 0};
inline constexpr NativeDef kPedIdleAction{0xcb50c32eb2e09e03, "ped_idle_action", 12, 0};
inline constexpr NativeDef kPedState{0xcc532654bf7ae433, "ped_state", 2, 1};
inline constexpr NativeDef kPedFlag{0x566d8862467ff9e2, "ped_flag", 2, 1};
inline constexpr NativeDef kPedNear{0xeebc537984918413, "ped_near", 6, 1};
inline constexpr NativeDef kPedGroup{0xc2afef69cd5e1c47, "ped_group", 2, 2};
inline constexpr NativeDef kPlayerGroup{0xda47d31e9be29968, "player_group", 0, 2};
inline constexpr NativeDef kNearbyPeds{0x8173b594dc070a03, "nearby_peds", 4, 0};
inline constexpr NativeDef kPedFights{0x9959d871b7a60e03, "ped_fights", 4, 1};
inline constexpr NativeDef kPedStopFight{0xe9500d321e10c3ed, "ped_stop_fight", 4, 0};
// What the story says of its partner, the pair and a ped's idleness.
inline constexpr NativeDef kPartnerAvailable{0x11826210dd9800f0, "partner_available", 0, 1};
inline constexpr NativeDef kPlayerSwitching{0xdbcdb3c91e3f52b3, "player_switching", 3, 1};
inline constexpr NativeDef kPedsTogether{0xab7822dc01a10f2d, "peds_together", 4, 1};
inline constexpr NativeDef kCharacterId{0xe14d40f7f7b2b95d, "character_id", 2, 1};
inline constexpr NativeDef kCharacterScript{0xc50b713d7c403882, "character_script", 4, 1};
inline constexpr NativeDef kPedBusy{0x7f07aebca854b5cf, "ped_busy", 3, 1};
inline constexpr NativeDef kPedTaskActive{0x44f20b4ec549384f, "ped_task_active", 5, 1};
inline constexpr NativeDef kPedMoving{0x32f80e5ecb9e97d7, "ped_moving", 2, 1};
inline constexpr NativeDef kPedRelationshipGroup{0x9d26a0fb82422fb7, "ped_relationship_group", 2,
                                                 1};
inline constexpr NativeDef kSetPedRelationshipGroup{0x7d62226d37f58b53,
                                                    "SET_PED_RELATIONSHIP_GROUP_HASH", 3, 0};
inline constexpr NativeDef kBlockingEvents{0x9268240b607556b2,
                                           "SET_BLOCKING_OF_NON_TEMPORARY_EVENTS", 3, 0};
inline constexpr NativeDef kFixtureModel{0xa837dd93cb2953ee, "fixture_model", 3, 1};
inline constexpr NativeDef kPedFleeing{0xc7e07b7d44331ff4, "ped_fleeing", 2, 1};
inline constexpr NativeDef kPedWander{0x5c5f0cea1fabcb93, "ped_wander", 8, 0};

// Inventories, money and the story's characters.
inline constexpr NativeDef kOpenQuery{0xc1a5c0029bf076f3, "inventory_open_query", 3, 1};
inline constexpr NativeDef kReadRow{0x2c0326487d05db3c, "inventory_read_row", 3, 1};
inline constexpr NativeDef kFreeQuery{0xe6bd179abd5d0cc5, "inventory_free_query", 1, 1};
inline constexpr NativeDef kAddItem{0x89a26b655be4ee2c, "inventory_add", 2, 1};
inline constexpr NativeDef kSpend{0xc18c6fa3d796192a, "inventory_spend", 2, 1};
inline constexpr NativeDef kItemHeld{0x368842118780fa2, "inventory_held", 3, 1};
inline constexpr NativeDef kCharacterInventory{0xe31904351fec1b2a, "character_inventory", 1, 1};
inline constexpr NativeDef kItemValue{0x3b546f7668ff1710, "inventory_item_value", 4, 1};
inline constexpr NativeDef kPlayedCharacter{0x6bb683fc651cce47, "played_character", 1, 1};
inline constexpr NativeDef kPartnerCharacter{0xd619914e19aa62dd, "partner_character", 0, 1};
// The game's own save, asked for after a purchase.
inline constexpr NativeDef kSaveGame{0xc558fb942845f764, "save_game", 0, 1};

// The story, the world's parts and the interiors' entity sets.
inline constexpr NativeDef kStoryStepDone{0xd0d3fdb70a5fee95, "story_step_done", 1, 1};
inline constexpr NativeDef kWorldPartOn{0xef42c48328864646, "world_part_on", 1, 1};
inline constexpr NativeDef kWorldPartSwitchOn{0x85651925a68983a5, "world_part_switch_on", 1, 0};
inline constexpr NativeDef kWorldPartSwitchOff{0x4bfeb469a5c1a308, "world_part_switch_off", 1, 0};
inline constexpr NativeDef kHomeInterior{0xabbc7bd3b2060572, "home_interior", 1, 1};
inline constexpr NativeDef kInteriorReady{0x2ba240376bea9f2d, "interior_ready", 1, 1};
inline constexpr NativeDef kEntitySetOn{0xeda0a7bdcd7ef35d, "entity_set_on", 2, 1};
inline constexpr NativeDef kEntitySetSwitchOn{0xee3128c6e8b2f554, "entity_set_switch_on", 4, 0};
inline constexpr NativeDef kEntitySetSwitchOff{0xf85ae000cc47e5d3, "entity_set_switch_off", 3, 0};

// Model hides: a model not drawn within a radius of a point.
inline constexpr NativeDef kModelHide{0x04c3bbd9f967b74c, "model_hide", 6, 0};
inline constexpr NativeDef kModelHideMember{0x65554e822ec9f6f5, "model_hide_member", 5, 0};
inline constexpr NativeDef kModelUnhide{0x8909dec5c0c7567a, "model_unhide", 5, 0};

// The HUD's texts.
inline constexpr NativeDef kHelpText{0x808d0c83bece7ace, "help_text", 1, 1};
inline constexpr NativeDef kTipState{0x333b03b7d4be2e66, "tip_state", 2, 1};
inline constexpr NativeDef kWithdrawTip{0x28f05b3db4cb0fa, "withdraw_tip", 2, 0};
inline constexpr NativeDef kHudMessage{0x3d12b03b73a11760, "hud_message", 5, 0};
inline constexpr NativeDef kPromptText{0xda932caee92f54fb, "prompt_text", 2, 0};
inline constexpr NativeDef kMapIconLabel{0x6d506409f43f5177, "map_icon_label", 2, 0};

// The map's icons: made in a style at a point, put into a group, asked whether they exist and
// removed through a cell that holds the handle.
inline constexpr NativeDef kMapIconCreate{0x9692ffdaab262ac, "map_icon_create", 3, 1};
inline constexpr NativeDef kMapIconGroup{0xf812ada38b08b2cd, "map_icon_group", 3, 0};
inline constexpr NativeDef kMapIconExists{0xbf7f4c4e327d05e8, "map_icon_exists", 1, 1};
inline constexpr NativeDef kMapIconRemove{0xb8555ab50d3c3625, "map_icon_remove", 1, 0};

// The interaction prompts that the game puts up at a point, takes down and reports pressed.
inline constexpr NativeDef kPromptMake{0x80354d9fd1e3c19f, "prompt_make", 11, 1};
inline constexpr NativeDef kPromptRemove{0x5960d85e51d7d4e1, "prompt_remove", 1, 0};
inline constexpr NativeDef kPromptPressed{0xbbcac00c33d6cc3c, "prompt_pressed", 1, 1};
inline constexpr NativeDef kPromptEnable{0x9d6986b2c94d16fd, "prompt_enable", 1, 0};
// The game's controls: claimed from the game for one frame, and read as pressed.
inline constexpr NativeDef kControlClaim{0x11d6124e121b891a, "control_claim", 2, 0};
inline constexpr NativeDef kControlPressed{0x6a8da5b50c5de432, "control_pressed", 2, 1};

// The fridge: its door (moving or open), the door closed, the game's own prompt on an animated
// fridge (two records), the drink task asked for and started (the ped and the task record).
inline constexpr NativeDef kFridgeDoor{0xdee7a3a2ea5a5ad9, "fridge_door", 2, 1};
inline constexpr NativeDef kFridgeClose{0x12066ac5987d965f, "fridge_close", 4, 1};
inline constexpr NativeDef kFridgePrompt{0x43248c3614268fbd, "fridge_prompt", 2, 1};
inline constexpr NativeDef kDrinkTaskReady{0x09d93418d2e643b2, "drink_task_ready", 3, 1};
inline constexpr NativeDef kDrinkTaskStart{0xaba16e88ddc31078, "drink_task_start", 3, 1};
// The drink list: shown at a point, put up, an item asked whether it may be chosen, taken down,
// and its events peeked at and consumed under their key.
inline constexpr NativeDef kDrinkListShow{0x99e3b31a96bbcdb7, "drink_list_show", 4, 0};
inline constexpr NativeDef kDrinkListUp{0x2c6e0e183e98c78f, "drink_list_up", 1, 0};
inline constexpr NativeDef kDrinkItem{0xd3f95347d3dd9734, "drink_item", 1, 1};
inline constexpr NativeDef kDrinkListClose{0x147baa06e0592e15, "drink_list_close", 0, 0};
inline constexpr NativeDef kDrinkEventPeek{0xd8086c86fdc8efc, "drink_event_peek", 2, 1};
inline constexpr NativeDef kDrinkEventTake{0xb7137c67175dc96, "drink_event_take", 1, 0};

// Creation, in a game script's context with its task type's token last.
inline constexpr NativeDef kCreateVehicle{0xe964952958def7b3, "create_vehicle", 14, 1};
inline constexpr NativeDef kCreateObject{0xb5d931480f975ee7, "create_object", 11, 1};
inline constexpr NativeDef kCreatePed{0x84fac91ed5fe7b56, "create_ped", 14, 1};

// The game's doors by id: set the open ratio, change the lock bits, read the open ratio.
inline constexpr NativeDef kDoorSetRatio{0xd86113579ec79365, "door_set_ratio", 4, 0};
inline constexpr NativeDef kDoorLockBits{0x395269f19e3f424e, "door_lock_bits", 5, 0};
inline constexpr NativeDef kDoorOpenRatio{0x568293cb26f4dbbc, "door_open_ratio", 1, 1};

// The game's clock, an entity's lights and the object of a model at a point.
inline constexpr NativeDef kClockHours{0x3d4e6e6637d30df7, "clock_hours", 0, 1};
inline constexpr NativeDef kEntityLights{0xe2f865451423ed79, "entity_lights", 3, 0};
inline constexpr NativeDef kEntityLightsIntensity{0x53a80d1bf83f0785, "entity_lights_intensity", 3,
                                                  0};
inline constexpr NativeDef kClosestObjectOfModel{0xb6c9bc961ebc05dd, "closest_object_of_model", 7,
                                                 2};

// Vehicles, the game's language and the player's vehicle.
inline constexpr NativeDef kVehicleModItems{0xa94b764bc661fd57, "vehicle_mod_items", 3, 0};
inline constexpr NativeDef kVehicleFitItem{0xf8d9720ab9633c40, "vehicle_fit_item", 3, 0};
inline constexpr NativeDef kNearbyVehicles{0x05def27d30079634, "nearby_vehicles", 3, 0};
inline constexpr NativeDef kGameLanguage{0x397ca033246e825a, "game_language", 0, 1};
inline constexpr NativeDef kPlayerVehicle{0xf4f4e615d069188d, "player_vehicle", 0, 2};
inline constexpr NativeDef kLastDriver{0x011502588ba7c4e6, "vehicle_last_driver", 3, 2};
// Whether a vehicle carries anyone (one cell), whether it can be driven (the vehicle, 1, 1), a
// ped's wanted level and the hash of a script word's script.
inline constexpr NativeDef kVehicleOccupied{0x8832864da60c0e9a, "vehicle_occupied", 2, 1};
inline constexpr NativeDef kVehicleDriveable{0xf09d8c864792d64e, "vehicle_driveable", 4, 1};
inline constexpr NativeDef kPedWanted{0xf6740262543acd06, "ped_wanted", 2, 1};
inline constexpr NativeDef kScriptWordHash{0xca4d7c2f8db34762, "script_word_hash", 1, 1};

// The decals on the ground.
inline constexpr NativeDef kDecalReadySetting{0xc402774945653aa1, "decal_ready_setting", 1, 0};
inline constexpr NativeDef kDecalMake{0xd5fd8059a5add7f7, "decal_make", 1, 1};
inline constexpr NativeDef kDecalRemove{0xd14f4477b658dfaa, "decal_remove", 1, 0};

// The shower: its start (the tag as a text, 450, six zeros), whether it is ready, the washing
// of the player's ped in three and of the character, and its finish (the tag, 500, 0).
inline constexpr NativeDef kShowerStart{0xf9d89f596fc8a650, "shower_start", 8, 0};
inline constexpr NativeDef kShowerReady{0x20d007b80ab8d37f, "shower_ready", 0, 1};
inline constexpr NativeDef kShowerPedFirst{0x597bad5a9a7a26aa, "shower_ped_first", 2, 0};
inline constexpr NativeDef kShowerPedSecond{0x255bc181638df889, "shower_ped_second", 2, 0};
inline constexpr NativeDef kShowerPedThird{0x5a5ba7e8701dd98a, "shower_ped_third", 2, 0};
inline constexpr NativeDef kShowerCharacter{0xb97dfbc724bfcf47, "shower_character", 1, 0};
inline constexpr NativeDef kShowerFinish{0x4ceedcc24aa10604, "shower_finish", 3, 0};

// The television: a channel's movie asked for (the channel's id, 1, 0, 1, 0, 0; its handle),
// the movie's load state (2 loaded, 1 loading), the movie's three starting calls, its screen
// (the entity, 0, the movie: taken or not; -1 for no movie), the screen's four calls and the
// movie's volume (a 32-bit float), and the movie's end and release.
inline constexpr NativeDef kTvMovieRequest{0x41a3b779106f0024, "tv_movie_request", 6, 1};
inline constexpr NativeDef kTvMovieLoadState{0x0435b9de747f9ce2, "tv_movie_load_state", 1, 1};
inline constexpr NativeDef kTvMovieFirst{0x68e60cfd8037e898, "tv_movie_first", 2, 0};
inline constexpr NativeDef kTvMovieSecond{0xac491caf5fd9421c, "tv_movie_second", 2, 0};
inline constexpr NativeDef kTvMovieThird{0xa5016779eec949e3, "tv_movie_third", 1, 0};
inline constexpr NativeDef kTvScreenMovie{0xb385be27cfc70b7a, "tv_screen_movie", 4, 1};
inline constexpr NativeDef kTvScreenLink{0x9260b80be1cb2c3a, "tv_screen_link", 3, 0};
inline constexpr NativeDef kTvScreenOn{0xb89b3e498232e254, "tv_screen_on", 3, 0};
inline constexpr NativeDef kTvScreenLayer{0x48a2e72c85a0662a, "tv_screen_layer", 4, 0};
inline constexpr NativeDef kTvScreenDraw{0xf8d32a3691b174f6, "tv_screen_draw", 5, 0};
inline constexpr NativeDef kTvMovieVolume{0x1eb7555e83290bd6, "tv_movie_volume", 2, 0};
inline constexpr NativeDef kTvMovieEnd{0x2a7cf556b27dd496, "tv_movie_end", 1, 0};
inline constexpr NativeDef kTvMovieRelease{0x1f33dc2c833fd48b, "tv_movie_release", 1, 0};

// The story controller: the running script's name, the game clock's minute, the clock moved on
// (hours, minutes, seconds) and the alarm's time of a day fraction (the fraction's float bits,
// then the places of the hour, the minute and the second).
inline constexpr NativeDef kScriptName{0xa3d9b69f43d36d80, "script_name", 0, 1};
inline constexpr NativeDef kClockMinutes{0x47dc2440b1e9ddce, "clock_minutes", 0, 1};
inline constexpr NativeDef kClockAdvance{0x88fe2cc95483dae3, "clock_advance", 3, 0};
inline constexpr NativeDef kAlarmTime{0x55043c6de50ee2dd, "alarm_time", 4, 0};

// The map's waypoint.
inline constexpr NativeDef kWaypointSet{0x43d5f41aed047ff0, "waypoint_set", 4, 0};
inline constexpr NativeDef kWaypointActive{0x3954a11bdfd4e440, "waypoint_active", 0, 1};
inline constexpr NativeDef kWaypointPosition{0x3c0878c4d64cf2f8, "waypoint_position", 0, 2};

// The gym: the calling script's thread id and name hash, whether a script thread runs (the
// id, 0), whether a script of a name hash runs, a pin of an entity and its release; a bone's
// world position (the entity, the bone), whether an entity has a joint and a joint's turn (the
// entity, the joint, the phase), an entity's rotation (the entity, x and y, z, 2, 0), a held
// object paired with a ped (the object, the ped, 1), a further setting of a new object.
inline constexpr NativeDef kScriptThreadId{0x9410969faaada3cb, "script_thread_id", 0, 1};
inline constexpr NativeDef kScriptNameHash = kScriptName;
inline constexpr NativeDef kScriptThreadRuns{0x27059be8b91651c9, "script_thread_runs", 2, 1};
inline constexpr NativeDef kScriptLoaded{0x609d7d7b5cb1768b, "script_loaded", 1, 1};
inline constexpr NativeDef kPinByEntity{0xbd3e412c555348bb, "pin_by_entity", 2, 1};
inline constexpr NativeDef kPinRelease{0xc812a8a62d46387a, "pin_release", 1, 0};
inline constexpr NativeDef kBonePosition{0xcb97e35a7d305af1, "bone_position", 3, 2};
inline constexpr NativeDef kHasJoint{0x36281907a619c964, "has_joint", 3, 1};
inline constexpr NativeDef kTurnJoint{0xe0d1ff3d2ab4aa5c, "turn_joint", 4, 0};
inline constexpr NativeDef kSetRotation{0x0121bbe16337ceb2, "set_rotation", 6, 0};
inline constexpr NativeDef kHeldPair{0x7ddc3c721fc840f9, "held_pair", 5, 0};
inline constexpr NativeDef kNewObjectSetting{0xf6bac47309907df6, "new_object_setting", 5, 0};
// The sleep at a bed and the scripted cameras.
// The animals' idle action's native, with the sleep scenario.
inline constexpr NativeDef kSleepAtBed = kPedIdleAction;
inline constexpr NativeDef kCameraExists{0x3ac92c60bbea0759, "camera_exists", 1, 1};
inline constexpr NativeDef kCameraDestroy{0x2802aebab1981f49, "camera_destroy", 2, 0};

}  // namespace native

// Every native above.
inline constexpr auto kNatives = std::to_array<NativeDef>({
    native::kGateMission,
    native::kGateCharacterSwitch,
    native::kGateCutscene,
    native::kGateLoading,
    native::kGatePauseMenu,
    native::kGatePlayerBlocked,
    native::kGatePlayGoingOn,
    native::kFrontendControl,
    native::kGatePlayerControl,
    native::kGatePlayerFree,
    native::kPedExists,
    native::kPedDown,
    native::kPedTaken,
    native::kPedAway,
    native::kEntityPresent,
    native::kEntityVisible,
    native::kEntityType,
    native::kEntityModel,
    native::kEntityPosition,
    native::kEntityHeading,
    native::kEntityRoom,
    native::kEntityInterior,
    native::kInteriorAt,
    native::kCollisionInteriorAt,
    native::kEntityScript,
    native::kEntityPopulation,
    native::kEntityStatic,
    native::kEntityMission,
    native::kEntityAttached,
    native::kEntityDoor,
    native::kObjectModel,
    native::kEntityOwnerScript,
    native::kEntityScriptPair,
    native::kEntityFirstTest,
    native::kEntitySecondTest,
    native::kEntityThirdTest,
    native::kEntitySetting,
    native::kEntitySecondSetting,
    native::kEntityPlace,
    native::kEntityClaim,
    native::kEntityDelete,
    native::kEntityTint,
    native::kInteriorSetEntities,
    native::kModelExtents,
    native::kProbeStart,
    native::kProbeResult,
    native::kWorldToScreen,
    native::kSafeMove,
    native::kCameraView,
    native::kCameraValue,
    native::kEntityOutline,
    native::kEntityAlpha,
    native::kViewReset,
    native::kViewResetTaken,
    native::kPlayerPed,
    native::kPedOrder,
    native::kPedIdleAction,
    native::kPedState,
    native::kPedFlag,
    native::kPedNear,
    native::kPedGroup,
    native::kPlayerGroup,
    native::kNearbyPeds,
    native::kPedFights,
    native::kPedStopFight,
    native::kPartnerAvailable,
    native::kPlayerSwitching,
    native::kPedsTogether,
    native::kCharacterId,
    native::kCharacterScript,
    native::kPedBusy,
    native::kPedTaskActive,
    native::kPedMoving,
    native::kPedRelationshipGroup,
    native::kSetPedRelationshipGroup,
    native::kBlockingEvents,
    native::kFixtureModel,
    native::kPedFleeing,
    native::kPedWander,
    native::kOpenQuery,
    native::kReadRow,
    native::kFreeQuery,
    native::kAddItem,
    native::kSpend,
    native::kItemHeld,
    native::kCharacterInventory,
    native::kItemValue,
    native::kPlayedCharacter,
    native::kPartnerCharacter,
    native::kSaveGame,
    native::kVehicleModItems,
    native::kVehicleFitItem,
    native::kNearbyVehicles,
    native::kGameLanguage,
    native::kEntitySetHeading,
    native::kStoryStepDone,
    native::kWorldPartOn,
    native::kWorldPartSwitchOn,
    native::kWorldPartSwitchOff,
    native::kHomeInterior,
    native::kInteriorReady,
    native::kEntitySetOn,
    native::kEntitySetSwitchOn,
    native::kEntitySetSwitchOff,
    native::kModelHide,
    native::kModelHideMember,
    native::kModelUnhide,
    native::kHelpText,
    native::kTipState,
    native::kWithdrawTip,
    native::kHudMessage,
    native::kPromptText,
    native::kMapIconLabel,
    native::kMapIconCreate,
    native::kMapIconGroup,
    native::kMapIconExists,
    native::kMapIconRemove,
    native::kPromptMake,
    native::kPromptRemove,
    native::kPromptPressed,
    native::kPromptEnable,
    native::kControlClaim,
    native::kControlPressed,
    native::kPlayerVehicle,
    native::kLastDriver,
    native::kVehicleOccupied,
    native::kVehicleDriveable,
    native::kPedWanted,
    native::kScriptWordHash,
    native::kDecalReadySetting,
    native::kDecalMake,
    native::kDecalRemove,
    native::kShowerStart,
    native::kShowerReady,
    native::kShowerPedFirst,
    native::kShowerPedSecond,
    native::kShowerPedThird,
    native::kShowerCharacter,
    native::kShowerFinish,
    native::kTvMovieRequest,
    native::kTvMovieLoadState,
    native::kTvMovieFirst,
    native::kTvMovieSecond,
    native::kTvMovieThird,
    native::kTvScreenMovie,
    native::kTvScreenLink,
    native::kTvScreenOn,
    native::kTvScreenLayer,
    native::kTvScreenDraw,
    native::kTvMovieVolume,
    native::kTvMovieEnd,
    native::kTvMovieRelease,
    native::kCreateVehicle,
    native::kCreateObject,
    native::kCreatePed,
    native::kDoorSetRatio,
    native::kDoorLockBits,
    native::kDoorOpenRatio,
    native::kClockHours,
    native::kEntityLights,
    native::kEntityLightsIntensity,
    native::kClosestObjectOfModel,
    native::kWaypointSet,
    native::kWaypointActive,
    native::kWaypointPosition,
    native::kCameraExists,
    native::kCameraDestroy,
    native::kFridgeDoor,
    native::kFridgeClose,
    native::kFridgePrompt,
    native::kDrinkTaskReady,
    native::kDrinkTaskStart,
    native::kDrinkListShow,
    native::kDrinkListUp,
    native::kDrinkItem,
    native::kDrinkListClose,
    native::kDrinkEventPeek,
    native::kDrinkEventTake,
    native::kScriptThreadId,
    native::kScriptThreadRuns,
    native::kScriptLoaded,
    native::kPinByEntity,
    native::kPinRelease,
    native::kBonePosition,
    native::kHasJoint,
    native::kTurnJoint,
    native::kSetRotation,
    native::kHeldPair,
    native::kNewObjectSetting,
    native::kScriptName,
    native::kClockMinutes,
    native::kClockAdvance,
    native::kAlarmTime,
});

// ---- 8. The pause menu's functions, its tree and its events; the UI event hub -----------------

namespace pause_menu {
// push rsi, rdi, rbx; sub rsp, 0x30; mov rdi, rcx; mov rsi, rdx; mov ecx, [rcx + 0x1C]: a
// function of the pause menu that reads a word of its first argument, a record of the menu's.
inline constexpr uint64_t kActionFunction = 0x22BEE30;
inline constexpr std::string_view kActionPattern =
    "56 57 53 48 83 EC 30 48 89 CF 48 89 D6 8B 49 1C";
inline constexpr uint64_t kActionRecordWord = 0x1C;
// push r15, r14, r13, r12, rsi, rdi, rbp, rbx; sub rsp, 0x178: the script-event dispatch
// (the channel's hash second, the payload third).
inline constexpr uint64_t kEventDispatch = 0x1B96760;
inline constexpr std::string_view kEventPattern =
    "41 57 41 56 41 55 41 54 56 57 55 53 48 81 EC 78 01 00 00";
// push r14, rsi, rdi, rbx; sub rsp, 0x138; cmp dword [r8], imm32: the load of a UI tree (its
// data third, its 32-bit size fourth), which first compares the data's magic.
inline constexpr uint64_t kTreeLoad = 0x9DF920;
inline constexpr std::string_view kTreeLoadPattern = "41 56 56 57 53 48 81 EC 38 01 00 00 41 81 38";
inline constexpr uint32_t kTreeMagic = 0x30464252;  // "RBF0"
inline constexpr uint32_t kVersionWord = 0x0001FFFB;

// The name hashes that the game's code looks for in its pause-menu tree: a node of the screen,
// the pause menu, the holder of its navigation list, the Settings row, the last row (the
// counter), Cloakhall's row, and the holders of a row's action, label and icon.
inline constexpr uint32_t kScreenHash = 0x88CD24F5;
inline constexpr uint32_t kMenuHash = 0x54597B31;
inline constexpr uint32_t kNavigationHash = 0x3A9EDFD7;
inline constexpr uint32_t kSettingsRowHash = 0x1503B593;
inline constexpr uint32_t kCounterRowHash = 0x6649C1DA;
inline constexpr uint32_t kCloakhallRowHash = 0x59CAB10E;
inline constexpr uint32_t kActionHash = 0xC427433C;
inline constexpr uint32_t kLabelHash = 0x4A417805;
inline constexpr uint32_t kIconHash = 0x0FADAE02;

// The class names of the game's plain panel element and of its solid-colour fill parameters.
inline constexpr std::string_view kPlainPanelClass = "UIContainerBase";
inline constexpr std::string_view kSolidFillClass = "UISolidColorFillParametersData";

// A script event's payload: the word of a menu's script-event operation at 0, the hash of the
// operation's parameter at 8 (32-bit each).
inline constexpr uint32_t kScriptEventWord = 0xB841988C;
inline constexpr uint64_t kEventWordAt = 0;
inline constexpr uint64_t kEventParameterAt = 8;
inline constexpr size_t kEventPayloadSize = 16;
}  // namespace pause_menu

namespace ui_hub {
// mov rcx, [rip + d]: the variable that holds the hub's address.
inline constexpr uint64_t kHubLoad = 0x131C0E4;
inline constexpr std::string_view kHubLoadPattern = "48 8B 0D";
inline constexpr uint64_t kHubLoadEnd = 0x131C0EB;
// The hub's map of event keys: a 32-bit number of groups and the 64-bit address of the groups;
// a group is 16 control bytes and 16 entries of 12 bytes (the 32-bit key first).
inline constexpr uint64_t kMapCount = 0x38;
inline constexpr uint64_t kMapGroups = 0x40;
inline constexpr uint64_t kHubSize = 0x80;
inline constexpr size_t kSlots = 16;
inline constexpr size_t kEntrySize = 12;
inline constexpr size_t kGroupSize = kSlots + kSlots * kEntrySize;
inline constexpr uint32_t kMostGroups = 256;
}  // namespace ui_hub

namespace drink_list {
// mov rax, [rip + d]; ret: the load of the drink list's address from its cell.
inline constexpr uint64_t kLoad = 0x4C2BA0;
inline constexpr std::string_view kLoadPattern = "48 8B 05 41 5F 03 07 C3";
inline constexpr uint64_t kCell = 0x74F8AE8;
// The list's record: its id, its state and its position (x, y, z).
inline constexpr uint64_t kId = 32;
inline constexpr uint64_t kState = 364;
inline constexpr uint64_t kX = 600;
inline constexpr uint64_t kY = 604;
inline constexpr uint64_t kZ = 608;
inline constexpr size_t kSize = 612;
inline constexpr uint32_t kWaiting = 7;
// The list's events: their key, and the 24-byte record with its kind, item and code each in the
// low half of an 8-byte cell.
inline constexpr uint32_t kEventKey = 0x26b62001;
inline constexpr size_t kEventSize = 24;
inline constexpr uint64_t kEventKind = 0;
inline constexpr uint64_t kEventItem = 8;
inline constexpr uint64_t kEventCode = 16;
}  // namespace drink_list

// ---- 9. The sign props: their code, the texture requests and the records of a sign's drawable

namespace sign_props {

inline constexpr uint64_t kModel = 0x79e3c8844d3fe251;

// The ten spots in the order that they are compared, each an entry point but the two loads.
inline constexpr std::array<CodePlace, 10> kCode{
    CodePlace{0x350170, "56 48 83 EC 20 E8 56 71 0E 00 48 85 C0 74 1E"},
    CodePlace{0x6EBAA0, "41 57 41 56 41 55 41 54 56 57 55 53 48 83 EC 58"},
    CodePlace{0x4F66800, "89 C8 48 8B 0D 27 85 A9 04 48 6B C0 58"},
    CodePlace{0x1BD1F0, "41 57 41 56 41 54 56 57 53 48 83 EC 28 C5 F8 57 C0"},
    CodePlace{0x274DD60, "41 57 41 56 56 57 55 53 48 83 EC 48 C7 02 FF FF FF FF"},
    CodePlace{0x2899805, "48 8B 0D 44 BC 03 05"},
    CodePlace{0x2AF0CD, "48 8B 05 34 3E 89 0A"},
    CodePlace{0x4F29860, "56 57 53 48 83 EC 20 44 89 C3 89 D6 48 89 CF E8"},
    CodePlace{0x293E90, "41 57 41 56 41 54 56 57 55 53 48 83 EC 30 0F B7"},
    CodePlace{0xF9F00, "41 57 41 56 41 54 56 57 55 53 44 8B 0D 6B 42 51 07 48 83 C2"},
};
// What their concrete operands name: the CALL of the first routine, the global that the
// texture routine's first step loads, the global of the texture-request list's owner, the
// global after the texture table's record (which begins 8 bytes before it), and the global that
// the registry routine loads.
inline constexpr uint64_t kAddressCallTarget = 0x4372D0;
inline constexpr uint64_t kTextureNameGlobal = 0x99FED30;
inline constexpr uint64_t kRequestsGlobal = 0x78D5450;
inline constexpr uint64_t kTableGlobal = 0xAB42F08;
inline constexpr uint64_t kTableRecord = 0xAB42F00;
inline constexpr uint64_t kRegistryGlobal = 0x760E17C;

// An entity: its model information (the 64-bit model at +96) and its drawable holder (the
// drawable in use at +8).
namespace entity_record {
inline constexpr uint64_t kModelInfo = 32;
inline constexpr uint64_t kHolder = 40;
inline constexpr uint64_t kModelHash = 96;
inline constexpr uint64_t kDrawable = 8;
}  // namespace entity_record

// The three steps of a texture request and the records they read and fill.
namespace texture_request {
inline constexpr uint32_t kNameKind = 2;
inline constexpr uint32_t kNameStride = 0x58;  // the first step's imul
inline constexpr uint64_t kFileFormat = 7;
inline constexpr uint32_t kFiled = 4;
inline constexpr uint64_t kDescriptorSize = 56;
inline constexpr uint64_t kDescriptorFile = 16;
inline constexpr uint64_t kDescriptorLength = 24;
inline constexpr uint64_t kDescriptorOne = 28;      // 32-bit
inline constexpr uint64_t kDescriptorOneWord = 32;  // 64-bit
inline constexpr uint64_t kCount = 0x3B9C;
inline constexpr uint64_t kArray = 0x3BA0;
inline constexpr uint64_t kOwnerSize = 0x3BA8;
inline constexpr uint64_t kEntrySize = 264;
inline constexpr uint64_t kStatus = 0;
inline constexpr uint64_t kSlot = 0x90;
inline constexpr uint32_t kSlotBits = 22;
inline constexpr uint32_t kLoaded = 9;
// The table's record: the entries, their stride and count; an entry's record at +0x30 whose
// first word is the texture object; the object's size word and pixels.
inline constexpr uint64_t kTableEntries = 0x38;
inline constexpr uint64_t kTableStride = 0x40;
inline constexpr uint64_t kTableCount = 0x44;
inline constexpr uint64_t kEntryRecord = 0x30;
inline constexpr uint64_t kTextureSize = 0x38;
inline constexpr uint64_t kTexturePixels = 0x28;
}  // namespace texture_request

// A sign entity's own drawable with the shader and model records behind it, as the game lays
// them out.
namespace own_drawable {
inline constexpr uint64_t kSize = 256;
inline constexpr uint64_t kShaders = 16;
inline constexpr uint64_t kModel = 80;
inline constexpr uint64_t kZeroWords[] = {24, 88, 96, 104};
inline constexpr uint64_t kShadersSize = 64;
inline constexpr uint64_t kGroups = 16;
inline constexpr uint64_t kGroupCount = 24;  // 16-bit, 2
inline constexpr uint64_t kShaderSize = 64;
inline constexpr uint64_t kEffect = 0;
inline constexpr uint64_t kParameters = 16;     // 48 bytes
inline constexpr uint64_t kRegistry = 48;       // 16 bytes, then 16 whose first word is the key
inline constexpr uint64_t kEffectByte = 0xCFD;  // 8
inline constexpr uint64_t kVariablesCount = 4;  // a byte; the byte at +0 is 1
inline constexpr uint64_t kVariablesSlots = 8;
inline constexpr uint64_t kVariablesKinds = 0x50;
inline constexpr uint64_t kKindStride = 16;
inline constexpr uint64_t kKind = 8;
// The three texture parameters: hash, the byte of the slots, the kind.
struct Parameter {
    uint32_t hash;
    uint64_t slot_byte;
    uint16_t kind;
};
inline constexpr std::array<Parameter, 3> kParameters3{{
    {0xC8E8C282, 0, 0},
    {0x1E77BF4C, 5, 5},
    {0xC6F46E79, 4, 4},
}};
// The model: its geometries (count at +8, 1); a geometry: its vertex holder, type (2), a pointer
// to a zero 16-bit word and its levels (top 16 bits 2); the vertex data: the vertex buffer and
// the index record (the index buffer first); the vertex buffer: 4 in bits 32 to 43 at +8 and
// its format (320 bytes with four fixed bytes).
inline constexpr uint64_t kModelCount = 8;
inline constexpr uint64_t kGeometryHolder = 8;
inline constexpr uint64_t kGeometryType = 16;
inline constexpr uint64_t kGeometryZero = 32;
inline constexpr uint64_t kGeometryLevels = 48;
inline constexpr uint64_t kVertexBuffer = 8;
inline constexpr uint64_t kIndices = 64;
inline constexpr uint64_t kElement = 8;
inline constexpr uint64_t kFormat = 64;
inline constexpr uint64_t kFormatSize = 320;
inline constexpr std::array<std::pair<uint64_t, uint8_t>, 4> kFormatBytes{
    {{260, 0x10}, {264, 0x29}, {284, 0x1C}, {288, 0x10}}};
// A buffer template's two 16-bit words, and a made buffer's view.
inline constexpr uint64_t kTemplateFirst = 14;
inline constexpr uint64_t kTemplateSecond = 16;
inline constexpr uint64_t kBufferView = 8;
inline constexpr uint64_t kBufferViewSize = 56;
}  // namespace own_drawable

// The drawable record that the program gives a sign entity, and its geometry records.
namespace sign_record {
inline constexpr uint64_t kSize = 2000;
inline constexpr uint64_t kNear = 0;
inline constexpr uint64_t kFar = 256;
inline constexpr uint64_t kNearGeometry = 512;
inline constexpr uint64_t kFarGeometry = 1136;
inline constexpr uint64_t kShaders = 1760;
inline constexpr uint64_t kGroup = 1824;
inline constexpr uint64_t kShader = 1840;
inline constexpr uint64_t kParameters = 1904;
inline constexpr uint64_t kRegistry = 1952;
inline constexpr uint64_t kRegistryWord = 1968;
inline constexpr uint64_t kZero = 1976;
inline constexpr uint64_t kEntry = 1984;
inline constexpr uint64_t kOwn = 1992;
// A drawable's bounds: sphere, the box's corners (four floats each).
inline constexpr uint64_t kSphere = 32;
inline constexpr uint64_t kBoxMinimum = 48;
inline constexpr uint64_t kBoxMaximum = 64;
inline constexpr std::array<float, 12> kBounds{0.0f,  0.0f, 0.0f,  1.4f,  -0.78f, -0.08f,
                                               -1.1f, 0.0f, 0.62f, 0.08f, 0.82f,  0.0f};
// The geometry record's copies (model, list, geometry, holder, vertex data, vertex buffer,
// format, index record) and what the program writes into it.
inline constexpr uint64_t kGeometrySize = 624;
inline constexpr std::array<std::pair<uint64_t, uint64_t>, 8> kGeometryCopies{
    {{0, 16}, {16, 16}, {32, 64}, {96, 16}, {112, 80}, {192, 80}, {272, 320}, {592, 32}}};
inline constexpr std::array<std::pair<uint64_t, uint64_t>, 7> kGeometryLinks{
    {{0, 16}, {16, 32}, {40, 96}, {96, 112}, {120, 192}, {176, 592}, {256, 272}}};
inline constexpr uint64_t kTypeWord = 48;  // 0x10001
inline constexpr uint64_t kLevels = 86;    // 16-bit 1
inline constexpr uint64_t kView = 200;     // 56 bytes
inline constexpr std::array<uint64_t, 4> kStreams{272, 288, 368, 384};
inline constexpr uint64_t kVertexCount = 584;
inline constexpr uint64_t kIndexBuffer = 592;
inline constexpr uint64_t kCounts = 600;
}  // namespace sign_record

}  // namespace sign_props

// ---- 10. The gym: the map pins' handlers and the area clear's ---------------------------------

namespace gym {
// Each a native's handler: push rsi, rdi (rbx); sub rsp, n; cmp dword [rcx + 0x10], 0 (the
// argument count); mov rsi, rcx; js to its exit.
inline constexpr uint64_t kPinLookup = 0x3C0FA70;
inline constexpr std::string_view kPinLookupPattern =
    "56 57 48 83 EC 38 83 79 10 00 48 89 CE 78 43 48";
inline constexpr uint64_t kPinReady = 0x3C0ED20;
inline constexpr std::string_view kPinReadyPattern =
    "56 57 48 83 EC 28 83 79 10 00 48 89 CE 78 31 48";
inline constexpr uint64_t kPinEntity = 0x3C0C030;
inline constexpr std::string_view kPinEntityPattern =
    "56 57 53 48 83 EC 30 83 79 10 00 48 89 CE 78 3C";
inline constexpr uint64_t kPinRelease = 0x3C17B00;
inline constexpr std::string_view kPinReleasePattern =
    "56 57 48 83 EC 28 83 79 10 00 48 89 CE 78 27 48";
inline constexpr uint64_t kAreaClear = 0x3E82F40;
inline constexpr std::string_view kAreaClearPattern =
    "56 57 48 83 EC 38 83 79 10 00 48 89 CE 78 3B 48";
// The game's gym activity script, by its name hash.
inline constexpr uint32_t kScriptHash = 0x047430ea;
}  // namespace gym
namespace story {
// push rsi; push rbx; sub rsp, 0x38; mov rsi, rcx; mov ecx, [rsp + 0x78]; mov rax,
// [rsp + 0x70]: the game's script invocation (the script's object, its frame with the code
// position and the program, the mode, the argument cells, their count and the flags).
inline constexpr uint64_t kInvocation = 0x51860;
inline constexpr std::string_view kInvocationPattern =
    "56 53 48 83 EC 38 48 89 CE 8B 4C 24 78 48 8B 44 24 70";
inline constexpr uint32_t kScriptHash = 0x8d17348;
inline constexpr uint32_t kScriptName = 0x5b5eeffe;
inline constexpr uint64_t kProgramHash = 16;
inline constexpr uint64_t kProgramCode = 232;
inline constexpr uint64_t kCodeStart = 384;
inline constexpr uint64_t kTurnPosition = 0x7d7866;
inline constexpr std::string_view kTurnCode = "D6 96 E0 C4 A7 B6 03 8B 9D A1 60 14 B7 08 94 A7";
inline constexpr uint64_t kObjectWord = 0xd19340;
inline constexpr uint64_t kBlockWord = 0xba3d58;
inline constexpr uint64_t kMenuWord = 0xac0648;
inline constexpr uint64_t kMenuCheck = 0xac0660;
inline constexpr uint32_t kMenuCheckValue = 0x9a422d0b;
inline constexpr uint64_t kMenuEntry = 0xac06a0;
inline constexpr uint64_t kMenuState = 0xac06c6;
inline constexpr uint16_t kMenuIdle = 40;
inline constexpr uint16_t kMenuShown = 41;
inline constexpr uint64_t kMenuFunction = 0x167c57;
inline constexpr std::string_view kMenuCode = "37 AB 55 7A 08 B7 8C 11 2C 0D 7A 08 AB 9D 4F CA";
inline constexpr uint64_t kProgramSize = 0xac0700;
inline constexpr uint32_t kWardrobeKind = 0x19db49;
inline constexpr uint32_t kWardrobeHash = 0x17ca1d94;
inline constexpr uint64_t kOwnerWord = 0x3b77d8;
inline constexpr std::string_view kFitnessCode =
    "D6 96 4F 13 A7 B6 B7 8C 59 C6 E0 94 7A 08 68 40 E0 C5 33 9E 51 3B DB 94";
struct Fitness {
    uint32_t protagonist;
    uint32_t flag;
    uint32_t hash;
    uint64_t code_position;
    uint64_t program_offset;
};
inline constexpr Fitness kFitness[2] = {
    {0xd058819f, 1, 0xb3634b85, 0x256d04, 0x350b18},
    {0x72b3ff4, 0, 0x25350e5c, 0x264f35, 0x3825d8},
};
inline constexpr uint64_t kRestFlags = 0x1000100000000;
}  // namespace story

}  // namespace sim
