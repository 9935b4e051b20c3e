// The one game build that Marrowick supports: its identity, the places of its code that the
// program recognises, reads or patches (each offset beside the pattern it must match), and the
// natives it calls (each hash beside its argument and result cells). Every offset is from the
// game image's base. This is the only place that writes them; the patterns are read at build
// time, so a malformed one does not build.
// Threads: any thread.
//
// Sections:
//   1. The build
//   2. The script update, the frame task and the script thread routines
//   3. The mission flag, the property slot table, the door table and the lamp code
//   4. Entity creation: PLAYER_PED_ID's handler, the creation task routines, the game's records
//   5. The natives
//   6. The interiors pool
//   7. The pause menu: its three functions, the nodes of its tree and its event; the UI event hub
//   8. The sign props: the game's code they call and the game's records they read
//   9. The gym: the game's handlers of the map pins and of the area clear
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/patterns.hpp"

namespace marrowick {

// ---- 1. The build ------------------------------------------------------------------------------

struct KnownBuild {
    std::string_view label;
    uint32_t time_stamp;
    uint32_t image_size;
    std::array<uint8_t, 16> codeview_guid;
    uint32_t codeview_age;
};

inline constexpr KnownBuild kKnownBuild{
    "PE 6af783d4",
    0x6AF783D4,
    0x0B06D000,
    {0xBA, 0x12, 0x69, 0x2A, 0x4F, 0xEB, 0x7F, 0x42, 0x4C, 0x4C, 0x44, 0x20, 0x50, 0x44, 0x42,
     0x2E},
    1,
};

// A place of the game's code and the bytes it must hold.
struct CodeSite {
    uint64_t offset;
    BytePattern pattern;
};

// The address that a rip-relative instruction refers to, from the address of its 32-bit
// displacement, which ends the instruction.
constexpr uint64_t rel32_target(uint64_t displacement_address, uint32_t displacement) {
    return displacement_address + 4 +
           static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(displacement)));
}

// ---- 2. The script update, the frame task and the script thread routines ----------------------

inline constexpr uint64_t kScriptUpdate = 0x3DEC110;

// The script update's code: its start (which the build check also tests), the loads of the
// script thread array and count, the reads of a thread's id and state, and the two CALLs of
// the enter and leave routines.
inline constexpr CodeSite kScriptUpdateStart{
    kScriptUpdate,
    BytePattern{"41 57 41 56 56 57 53 48 81 EC A0 00 00 00 89 CB E8 ? ? ? ? E8 ? ? ? ? 80 3D ? ? "
                "? ? 01 C6 05 ? ? ? ? 00 75 1F 48 8B 0D"}};
inline constexpr CodeSite kThreadArrayLoad{0x3DEC13A, BytePattern{"48 8B 0D"}};
inline constexpr CodeSite kThreadCountLoad{0x3DEC141, BytePattern{"44 0F B7 05"}};
inline constexpr CodeSite kThreadIdCompare{0x3DEC17F, BytePattern{"83 BF ? ? ? ? 00"}};
inline constexpr CodeSite kThreadStateLoad{0x3DEC188, BytePattern{"8A 87"}};
inline constexpr CodeSite kEnterCall{0x3DEC223, BytePattern{"E8"}};
inline constexpr CodeSite kLeaveCall{0x3DEC24A, BytePattern{"E8"}};
inline constexpr std::array<CodeSite, 7> kScriptUpdateSites{
    kScriptUpdateStart, kThreadArrayLoad, kThreadCountLoad, kThreadIdCompare,
    kThreadStateLoad,   kEnterCall,       kLeaveCall};

// The operands that those instructions carry: rel32 displacements, and the positions of the id
// and the state byte inside a script thread record.
inline constexpr uint64_t kThreadArrayDisplacement = kThreadArrayLoad.offset + 3;
inline constexpr uint64_t kThreadCountDisplacement = kThreadCountLoad.offset + 4;
inline constexpr uint64_t kThreadIdOperand = kThreadIdCompare.offset + 2;
inline constexpr uint64_t kThreadStateOperand = kThreadStateLoad.offset + 2;
inline constexpr uint64_t kEnterDisplacement = kEnterCall.offset + 1;
inline constexpr uint64_t kLeaveDisplacement = kLeaveCall.offset + 1;

// The frame task, whose CALL of the script update the hook redirects.
inline constexpr CodeSite kFrameTask{0x29ED091, BytePattern{"8A 88 F6 06 00 00 E8"}};
inline constexpr uint64_t kFrameTaskCall = 0x29ED097;

// The routines that the script update calls, checked at the addresses its CALLs give. The
// enter routine's last CALL (its displacement at `kLookupDisplacement` from the routine) leads
// to the lookup routine.
inline constexpr BytePattern kEnterRoutine{
    "41 57 41 56 41 54 56 57 53 48 83 EC 28 4C 8D 7C 24 24 49 89 CE 44 89 CB 4C 89 C7 48 89 D6 "
    "4C 89 F9 E8 ? ? ? ? 41 8B 0F E8"};
inline constexpr BytePattern kLeaveRoutine{
    "41 56 56 57 55 53 48 83 EC 20 ? ? ? ? ? ? ? ? ? 48 8B 71 10 48 89 CF 4C 8B 30 49 8B 86"};
inline constexpr BytePattern kLookupRoutine{
    "56 48 83 EC 20 85 C9 75 08 31 C0 48 83 C4 20 5E C3 89 CE 48 8D 0D"};
inline constexpr uint64_t kLookupDisplacement = 0x2A;

// ---- 3. The mission flag, the property slot table, the door table and the lamp code ----------

// A CALL of the routine that compares (38 0D) and then stores (88 0D at +8) the flag byte,
// with a short jump (74 06) at +6 and a return at +14.
inline constexpr uint64_t kMissionFlagCall = 0x3E90E17;
inline constexpr uint64_t kMissionFlagRoutine = 0x3E95DE0;
inline constexpr uint64_t kMissionFlag = 0x13C81C7;
inline constexpr std::array<uint8_t, 1> kCallOpcode{0xE8};
inline constexpr std::array<uint8_t, 2> kFlagCompareOpcode{0x38, 0x0D};
inline constexpr std::array<uint8_t, 2> kFlagStoreOpcode{0x88, 0x0D};
inline constexpr uint64_t kFlagStorePosition = 8;
inline constexpr uint64_t kFlagJumpPosition = 6;
inline constexpr uint16_t kFlagJump = 0x0674;
inline constexpr uint64_t kFlagReturnPosition = 14;

// A 16-bit load of the table's count (at the header + 8) and a 64-bit load of its records
// pointer (the header itself).
inline constexpr uint64_t kPropertyCountLoad = 0x2B219D1;
inline constexpr std::array<uint8_t, 3> kPropertyCountOpcode{0x0F, 0xB7, 0x15};
inline constexpr uint64_t kPropertyRecordsLoad = 0x2B219DD;
inline constexpr std::array<uint8_t, 3> kPropertyRecordsOpcode{0x4C, 0x8B, 0x05};
inline constexpr uint64_t kPropertySlotHeader = 0x7BD5A40;

// The game's door table: a 32-bit load of its number of groups and a 64-bit load of the
// address of its first group.
inline constexpr uint64_t kDoorCountLoad = 0x6867f6;
inline constexpr std::array<uint8_t, 2> kDoorCountOpcode{0x8B, 0x15};
inline constexpr uint64_t kDoorTableLoad = 0x686807;
inline constexpr std::array<uint8_t, 3> kDoorTableOpcode{0x48, 0x8B, 0x05};

// The two routines that the lamp code calls come first.
inline constexpr std::array<CodeSite, 6> kLightCode{
    CodeSite{0x350170, BytePattern{"56 48 83 EC 20 E8 56 71 0E 00 48 85 C0 74 1E"}},
    CodeSite{0x5162130, BytePattern{"B8 11 05 00 00 48 8D 15 74 D2 A5 05 C4 E2 78 F7 C1 4C 69 C0 "
                                    "38 02 00 00"}},
    CodeSite{0x3C24D19, BytePattern{"E8 62 C9 02 FD 48 85 C0 74 19 C5 F8 28 CE C5 F8 28 74 24 30 "
                                    "8B 88 9C 00 00 00"}},
    CodeSite{0x3C24D50,
             BytePattern{"41 56 56 57 53 48 83 EC 38 C5 F8 29 74 24 20 C5 F8 28 F1 E8 C8 D3 53 "
                         "01 48 85 C0 74 33 8B 78 2C 48 89 C6 48 85 FF 74 28 48 8B 5E 30 48 C1 "
                         "E7 03 45 31 F6 4A 8B 14 33 48 89 F1 45 31 C0 E8 1E C4 B9 FC 49 83 C6 "
                         "08 C5 FA 11 70 2C 4C 39 F7 75 E3"}},
    CodeSite{0x7C11B0, BytePattern{"48 83 EC 28 48 8B 82 E0 00 00 00"}},
    CodeSite{0x5EFB3B0, BytePattern{"48 85 C9 74 19 0F B6 C2 BA 7F FF FF FF 23 91 B0 00 00 00 C1 "
                                    "E0 07 09 C2 89 91 B0 00 00 00 C3"}},
};

// What the lamp code reads of the records that those routines give: an entity record's flags
// word (bit 7 of its low byte: the lights are on) and the 32-bit id that the second routine
// takes; the lights record's count of lights (32-bit) and the address of its list of light
// pointers; a light's inner record and, in that, the light's intensity (a 32-bit float).
inline constexpr uint64_t kLampEntityFlags = 176;
inline constexpr uint64_t kLampEntityId = 156;
inline constexpr uint32_t kLampFullBit = 0x80;
inline constexpr uint64_t kLightsCount = 44;
inline constexpr uint64_t kLightsList = 48;
inline constexpr uint64_t kLightInner = 224;
inline constexpr uint64_t kLightIntensity = 44;

// The game's drink list: mov rax, [rip + d]; ret loads the address of the list's record, whose
// 32-bit id (-1 while no list is up), 32-bit state (0 idle, 7 waiting for a choice) and position
// (three 32-bit floats) the fridge reads. The list's events carry their kind, item and code each
// in the low half of one of the record's three 8-byte cells.
inline constexpr CodeSite kDrinkListLoad{0x4C2BA0, BytePattern{"48 8B 05 41 5F 03 07 C3"}};
inline constexpr uint64_t kDrinkListCell = rel32_target(0x4C2BA3, 0x07035F41);
static_assert(kDrinkListCell == 0x74F8AE8);
inline constexpr uint64_t kDrinkListId = 32;
inline constexpr uint64_t kDrinkListState = 364;
inline constexpr uint64_t kDrinkListPosition = 600;
inline constexpr uint64_t kDrinkListSize = 612;
inline constexpr uint32_t kDrinkListWaiting = 7;
inline constexpr uint32_t kDrinkEventKey = 0x26b62001;
inline constexpr uint64_t kDrinkEventSize = 24;
inline constexpr uint64_t kDrinkEventKind = 0;
inline constexpr uint64_t kDrinkEventItem = 8;
inline constexpr uint64_t kDrinkEventCode = 16;

// ---- 4. Entity creation: PLAYER_PED_ID's handler, the creation task routines, the game's records

// PLAYER_PED_ID's handler. Its pattern ends with the opcode of its inner CALL (at
// `kPlayerPedInnerCall`, the displacement after it), which in the unchanged game goes to the
// routine that gives the player's ped; the making hook redirects that CALL.
inline constexpr CodeSite kPlayerPedHandler{
    0x4504480, BytePattern{"56 57 53 48 83 EC 30 83 79 10 00 48 89 CE 78 37 48 8D 3D ? ? ? ? 48 89 "
                           "F9 E8 ? ? ? ? 48 8D 5C 24 20 48 89 D9 E8"}};
inline constexpr uint64_t kPlayerPedInnerCall = 0x45044A7;
inline constexpr uint64_t kPlayerPedRoutine = 0x5172940;
// How much of the handler a log line shows when it is not the game's own.
inline constexpr uint32_t kPlayerPedShownBytes = 48;

// The routines that fill a creation task's strong handle (a 32-byte buffer, the task object)
// and release one (the buffer).
inline constexpr CodeSite kStrongHandleFill{
    0x381A110, BytePattern{"41 57 41 56 41 54 56 57 53 48 83 EC 38 48 89 D7"}};
inline constexpr CodeSite kStrongHandleRelease{
    0x205D410, BytePattern{"41 57 41 56 41 54 56 57 53 48 83 EC 28 83 39 00"}};
inline constexpr uint32_t kStrongHandleSize = 32;

// A game thread block: the address of the object that holds the game's object pool, and the
// thread's script context, whose function table's fifth entry answers the script program.
inline constexpr uint64_t kBlockPoolOwner = 0x1470;
inline constexpr uint64_t kBlockScriptContext = 0x1478;
inline constexpr uint64_t kContextProgramEntry = 32;

// A script program: its number of type ranges (32-bit) and the address of their table
// (making/script_program.hpp lays out a range and a task type record).
inline constexpr uint64_t kProgramRangeCount = 0x144;
inline constexpr uint64_t kProgramRangeTable = 0x148;
inline constexpr uint32_t kMostTypeRanges = 64;
inline constexpr uint32_t kMostRangeRecords = 200000;

// The game's object pool: its base and its element size (32-bit), in the pool's owner. A
// strong handle's first 32-bit word names its entry: (word >> 4) & 0xFFFFFF; the entry's low
// 56 bits are the object's address.
inline constexpr uint64_t kPoolBase = 0x1610;
inline constexpr uint64_t kPoolElementSize = 0x161C;
inline constexpr uint32_t kPoolIndexShift = 4;
inline constexpr uint32_t kPoolIndexMask = 0xFFFFFF;
inline constexpr uint64_t kPoolAddressMask = 0x00FFFFFFFFFFFFFF;

// A game creation task object: its status byte (done at 5), its error word (32-bit) and the
// created entity (two cells).
inline constexpr uint64_t kTaskStatus = 0x12;
inline constexpr uint64_t kTaskError = 0x20;
inline constexpr uint64_t kTaskEntity = 0x28;
inline constexpr uint8_t kTaskDone = 5;

// The task types that a script program must declare for each creation.
inline constexpr uint64_t kVehicleTaskType = 0xb160382e3f59ff92;
inline constexpr uint64_t kObjectTaskType = 0x5a67ca801eb43ec7;
inline constexpr uint64_t kPetTaskType = 0x50c400f33d4a0d55;

// ---- 5. The natives ----------------------------------------------------------------------------

// A native: its hash, and the argument and result cells that natives.tsv must give it. It
// stands for its hash wherever a hash is taken.
struct NativeSpec {
    uint64_t hash;
    uint32_t argument_cells;
    uint32_t result_cells;
    constexpr operator uint64_t() const { return hash; }
};

// The player-state gates.
inline constexpr NativeSpec kMissionNative{0xfdf92e7c584eed5a, 0, 1};
inline constexpr NativeSpec kCharacterSwitchNative{0xad6886e212df34e0, 0, 1};
inline constexpr NativeSpec kCutsceneNative{0x5729033625eda6f2, 0, 1};
inline constexpr NativeSpec kLoadingNative{0x91c7dc428878e14f, 0, 1};
inline constexpr NativeSpec kPauseMenuNative{0x720e1feeb8c2f549, 0, 1};
inline constexpr NativeSpec kPlayerBlockedNative{0x6f9a64f38e2b40a7, 0, 1};
inline constexpr NativeSpec kPlayGoingOnNative{0xb7cb1bed799f158e, 0, 1};
// A frontend control of the pause menu: the cells 2, the control's hash and 1.0 as a 32-bit
// float; a non-zero answer means that the game took it.
inline constexpr NativeSpec kFrontendControlNative{0x45c4fa1175da798, 3, 1};
inline constexpr NativeSpec kPlayerControlNative{0x430b50dc8065bd9, 0, 1};
inline constexpr NativeSpec kPlayerFreeNative{0x93551a734004ca67, 1, 1};
inline constexpr NativeSpec kPedExistsNative{0x4c80a64dfe011982, 2, 1};
inline constexpr NativeSpec kPedDownNative{0x7736afc7cce82124, 3, 1};
inline constexpr NativeSpec kPedTakenNative{0xa7e3a4aab81b1688, 2, 1};
inline constexpr NativeSpec kPedAwayNative{0xe3b205c046d5efd, 2, 1};

// Entities.
inline constexpr NativeSpec kPresentNative{0xd1f0e9882bd42914, 2, 1};
inline constexpr NativeSpec kVisibleNative{0x805bfb3500369134, 2, 1};
inline constexpr NativeSpec kTypeNative{0x5b994b1f68096953, 2, 1};
inline constexpr NativeSpec kModelNative{0x6def2c9a2589560c, 2, 1};
inline constexpr NativeSpec kPositionNative{0x6c660bb25792a0f9, 3, 2};
inline constexpr NativeSpec kHeadingNative{0x91d0aaf83dcf226a, 2, 1};
inline constexpr NativeSpec kRoomNative{0x14ad5039f891b91f, 2, 1};
inline constexpr NativeSpec kInteriorNative{0xa89b909e4be89767, 2, 1};
inline constexpr NativeSpec kInteriorAtNative{0xa3b96f8f322c9361, 2, 1};
inline constexpr NativeSpec kCollisionInteriorNative{0xde705969afab2e5a, 2, 1};
inline constexpr NativeSpec kScriptEntityNative{0x5b4d4934a2e49b9e, 2, 1};
inline constexpr NativeSpec kPopulationNative{0x492847a4521d779d, 2, 1};
// What the game says of an object outdoors: static (1), a mission's, attached, a door (non-zero),
// and its model.
inline constexpr NativeSpec kStaticObjectNative{0x5f09479e79b97520, 2, 1};
inline constexpr NativeSpec kMissionObjectNative{0xb24b442eec7e6f09, 2, 1};
inline constexpr NativeSpec kAttachedNative{0x40a63f48119529c5, 2, 1};
inline constexpr NativeSpec kDoorObjectNative{0xb462b7d1ccf5fd3e, 2, 1};
inline constexpr NativeSpec kObjectModelNative{0x4745bdc452b1af1, 2, 1};
inline constexpr NativeSpec kOwnerScriptNative{0x8f49ac9944bf22dd, 3, 2};
inline constexpr NativeSpec kScriptPairNative{0x55b7a478431ada8f, 4, 0};
inline constexpr NativeSpec kTripleFirstNative{0x442ff77c7fbbda3b, 3, 1};
inline constexpr NativeSpec kTripleSecondNative{0x742f4121381b7f0, 3, 1};
inline constexpr NativeSpec kTripleThirdNative{0xebac5302b9e1929d, 2, 1};
inline constexpr NativeSpec kSettingNative{0x37b27ed0e86b4b03, 3, 0};
inline constexpr NativeSpec kSecondSettingNative{0x294e68ab82610485, 3, 0};
inline constexpr NativeSpec kSetHeadingNative{0xba3b9ae430d463f9, 3, 0};
inline constexpr NativeSpec kPlaceNative{0x8a3bb2fcb3507760, 8, 0};
inline constexpr NativeSpec kClaimNative{0xf7d1a79123e63d77, 4, 0};
inline constexpr NativeSpec kDeleteNative{0x42e65b68b32c7387, 1, 0};
// Gives an object a tint (entity, tint).
inline constexpr NativeSpec kTintNative{0xacdb2fcc68e25ffa, 3, 0};
inline constexpr NativeSpec kSetEntitiesNative{0xe981890a1d04a3a6, 2, 1};
inline constexpr NativeSpec kExtentsNative{0x2fab58182347222a, 3, 0};
inline constexpr NativeSpec kStartProbeNative{0x5ce1aa79c886f927, 8, 1};
inline constexpr NativeSpec kProbeResultNative{0xaef704e212175383, 6, 1};
inline constexpr NativeSpec kScreenNative{0x3374f13934af2850, 4, 1};
inline constexpr NativeSpec kSafeMoveNative{0x6b17f62d4aaf7658, 2, 1};
inline constexpr NativeSpec kCameraViewNative{0xD81D29F467466460, 8, 1};
inline constexpr NativeSpec kCameraValueNative{0x1B6BD1B0CCD7EE98, 6, 0};
// The editor's outline of a piece (entity, on, the two strengths packed, 0) and the alpha of a
// preview (entity, alpha, 0).
inline constexpr NativeSpec kOutlineNative{0xd770cef9b796c4af, 5, 0};
inline constexpr NativeSpec kPreviewAlphaNative{0xe2618458f20896d4, 4, 0};
// Whether the game's view was reset (then the editor refits its camera), and its acknowledgement.
inline constexpr NativeSpec kViewResetNative{0xce552407408387f8, 0, 1};
inline constexpr NativeSpec kViewResetTakenNative{0x2c3f3e766539a5c9, 0, 0};

// Peds.
inline constexpr NativeSpec kPlayerPedNative{0x6471f11ff69d8a77, 0, 2};
inline constexpr NativeSpec kOrderNative{0x15bcf836160842c5, 8, 0};
// An animal's idle action: the ped, the action, x and y, z, the heading (radians), 10000, the
// nap flag, 0, 0, -1.0 and 0.
inline constexpr NativeSpec kIdleActionNative{0xcb50c32eb2e09e03, 12, 0};
inline constexpr NativeSpec kPedStateNative{0xcc532654bf7ae433, 2, 1};
inline constexpr NativeSpec kPedFlagNative{0x566d8862467ff9e2, 2, 1};
inline constexpr NativeSpec kNearNative{0xeebc537984918413, 6, 1};
inline constexpr NativeSpec kPedGroupNative{0xc2afef69cd5e1c47, 2, 2};
inline constexpr NativeSpec kPlayerGroupNative{0xda47d31e9be29968, 0, 2};
inline constexpr NativeSpec kRelationshipGroupNative{0x9d26a0fb82422fb7, 2, 1};
inline constexpr NativeSpec kSetRelationshipGroupNative{0x7d62226d37f58b53, 3, 0};
inline constexpr NativeSpec kBlockingEventsNative{0x9268240b607556b2, 3, 0};
inline constexpr NativeSpec kFixtureModelNative{0xa837dd93cb2953ee, 3, 1};
// Whether a ped flees (the ped; a 32-bit answer), and a ped's wander inside a circle (the ped,
// the centre's x and y in one cell, its z, the radius, 1.0, 3.0, 0).
inline constexpr NativeSpec kFleeingNative{0xc7e07b7d44331ff4, 2, 1};
inline constexpr NativeSpec kWanderNative{0x5c5f0cea1fabcb93, 8, 0};
// The peds near a ped (the ped, the address of a list pointer, -1): the game writes the address
// of its counted list there.
inline constexpr NativeSpec kNearbyPedsNative{0x8173b594dc070a03, 4, 0};
// Whether a ped fights another (ped, other ped), and the end of a ped's fight (ped, 1, 0).
inline constexpr NativeSpec kPedFightsNative{0x9959d871b7a60e03, 4, 1};
inline constexpr NativeSpec kStopFightNative{0xe9500d321e10c3ed, 4, 0};
// The visiting partner's tests: the story's partner may be sent (no cells), the player (ped, 0),
// the two together (player ped, partner ped), a persistent character's id (its entity), its
// story script (its entity, the address of the script id, the address of the state value), and
// the idle tests of a ped: (ped, 0), (ped, 31, 0, 0) and (ped).
inline constexpr NativeSpec kPartnerAvailableNative{0x11826210dd9800f0, 0, 1};
inline constexpr NativeSpec kPlayerSwitchingNative{0xdbcdb3c91e3f52b3, 3, 1};
inline constexpr NativeSpec kPedsTogetherNative{0xab7822dc01a10f2d, 4, 1};
inline constexpr NativeSpec kCharacterIdNative{0xe14d40f7f7b2b95d, 2, 1};
inline constexpr NativeSpec kCharacterScriptNative{0xc50b713d7c403882, 4, 1};
inline constexpr NativeSpec kPedBusyNative{0x7f07aebca854b5cf, 3, 1};
inline constexpr NativeSpec kPedTaskActiveNative{0x44f20b4ec549384f, 5, 1};
inline constexpr NativeSpec kPedMovingNative{0x32f80e5ecb9e97d7, 2, 1};

// Inventories, money and the story's characters.
inline constexpr NativeSpec kOpenQueryNative{0xc1a5c0029bf076f3, 3, 1};
inline constexpr NativeSpec kReadRowNative{0x2c0326487d05db3c, 3, 1};
inline constexpr NativeSpec kFreeQueryNative{0xe6bd179abd5d0cc5, 1, 1};
inline constexpr NativeSpec kAddItemNative{0x89a26b655be4ee2c, 2, 1};
inline constexpr NativeSpec kSpendNative{0xc18c6fa3d796192a, 2, 1};
inline constexpr NativeSpec kItemHeldNative{0x368842118780fa2, 3, 1};
inline constexpr NativeSpec kInventoryOfNative{0xe31904351fec1b2a, 1, 1};
inline constexpr NativeSpec kItemValueNative{0x3b546f7668ff1710, 4, 1};
inline constexpr NativeSpec kPlayedCharacterNative{0x6bb683fc651cce47, 1, 1};
inline constexpr NativeSpec kPartnerCharacterNative{0xd619914e19aa62dd, 0, 1};
// The game's own save, asked for after a purchase or a furniture payment.
inline constexpr NativeSpec kSaveGameNative{0xC558FB942845F764, 0, 1};

// The story, the world's parts and the interiors' entity sets.
inline constexpr NativeSpec kStoryStepNative{0xD0D3FDB70A5FEE95, 1, 1};
inline constexpr NativeSpec kIsPartOnNative{0xEF42C48328864646, 1, 1};
inline constexpr NativeSpec kPartOnNative{0x85651925A68983A5, 1, 0};
inline constexpr NativeSpec kPartOffNative{0x4BFEB469A5C1A308, 1, 0};
inline constexpr NativeSpec kHomeInteriorNative{0xABBC7BD3B2060572, 1, 1};
inline constexpr NativeSpec kInteriorReadyNative{0x2BA240376BEA9F2D, 1, 1};
inline constexpr NativeSpec kIsSetOnNative{0xEDA0A7BDCD7EF35D, 2, 1};
inline constexpr NativeSpec kSetOnNative{0xEE3128C6E8B2F554, 4, 0};
inline constexpr NativeSpec kSetOffNative{0xF85AE000CC47E5D3, 3, 0};

// Model hides: every instance of a model within a radius of a point is not drawn. The single
// hide takes two spare cells after the model, the hide of a group member and the unhide one.
inline constexpr NativeSpec kHideModelNative{0x04C3BBD9F967B74C, 6, 0};
inline constexpr NativeSpec kHideModelNearNative{0x65554E822EC9F6F5, 5, 0};
inline constexpr NativeSpec kUnhideModelNative{0x8909DEC5C0C7567A, 5, 0};

// The HUD's texts.
inline constexpr NativeSpec kHelpTextNative{0x808d0c83bece7ace, 1, 1};
inline constexpr NativeSpec kTipStateNative{0x333b03b7d4be2e66, 2, 1};
inline constexpr NativeSpec kWithdrawTipNative{0x28f05b3db4cb0fa, 2, 0};
inline constexpr NativeSpec kHudMessageNative{0x3d12b03b73a11760, 5, 0};
inline constexpr NativeSpec kPromptTextNative{0xda932caee92f54fb, 2, 0};
inline constexpr NativeSpec kMapIconLabelNative{0x6d506409f43f5177, 2, 0};

// The map's icons: made in a style at a point (the 64-bit handle, 0 when none was made), put
// into a group (the handle, the group, 0), asked whether they still exist, and removed through
// the address of a cell that holds the handle.
inline constexpr NativeSpec kMakeMapIconNative{0x9692ffdaab262ac, 3, 1};
inline constexpr NativeSpec kMapIconGroupNative{0xf812ada38b08b2cd, 3, 0};
inline constexpr NativeSpec kMapIconExistsNative{0xbf7f4c4e327d05e8, 1, 1};
inline constexpr NativeSpec kRemoveMapIconNative{0xb8555ab50d3c3625, 1, 0};

// The purchase prompts at the for-sale signs: made at a point with the prompt kind's word first
// (a 32-bit handle, 0 when refused), removed by their handle, and asked whether the player
// pressed them (the low byte of the answer).
inline constexpr NativeSpec kMakePromptNative{0x80354d9fd1e3c19f, 11, 1};
inline constexpr NativeSpec kRemovePromptNative{0x5960d85e51d7d4e1, 1, 0};
inline constexpr NativeSpec kPromptPressedNative{0xbbcac00c33d6cc3c, 1, 1};
inline constexpr uint64_t kSalePromptKind = 0x86466347;
// The fixtures' prompts use the same natives and word; a prompt taken down is disabled and may
// be handed out again by the game, to be enabled again.
inline constexpr NativeSpec kEnablePromptNative{0x9d6986b2c94d16fd, 1, 0};
// A game control claimed for this tick (0, its id) and whether it is pressed (0, its id; a byte).
inline constexpr NativeSpec kClaimControlNative{0x11d6124e121b891a, 2, 0};
inline constexpr NativeSpec kControlPressedNative{0x6a8da5b50c5de432, 2, 1};

// Creation, inside a game script's context with its task type's token last.
inline constexpr NativeSpec kCreateVehicleNative{0xe964952958def7b3, 14, 1};
inline constexpr NativeSpec kCreateObjectNative{0xb5d931480f975ee7, 11, 1};
inline constexpr NativeSpec kCreatePedNative{0x84fac91ed5fe7b56, 14, 1};

// The game's doors by their ids: set a door's open ratio (id, ratio, 0, 0; 0.0 shuts it), change
// its lock bits (id, 1 and three cells) and read its current open ratio.
inline constexpr NativeSpec kDoorRatioNative{0xd86113579ec79365, 4, 0};
inline constexpr NativeSpec kDoorLockNative{0x395269f19e3f424e, 5, 0};
inline constexpr NativeSpec kDoorOpenRatioNative{0x568293cb26f4dbbc, 1, 1};

// The lamps: the game clock's hour, an entity's lights on or off (entity, 0 or 1) and their
// intensity (entity, a 32-bit float's bits), and the object of a model at a point (x and y, z,
// the radius, the model, 0, 0, 0; an entity).
inline constexpr NativeSpec kClockHourNative{0x3d4e6e6637d30df7, 0, 1};
inline constexpr NativeSpec kEntityLightsNative{0xe2f865451423ed79, 3, 0};
inline constexpr NativeSpec kLightsIntensityNative{0x53a80d1bf83f0785, 3, 0};
inline constexpr NativeSpec kObjectOfModelNative{0xb6c9bc961ebc05dd, 7, 2};

// Vehicles, the game's language and the player's vehicle.
inline constexpr NativeSpec kModItemsNative{0xa94b764bc661fd57, 3, 0};
inline constexpr NativeSpec kFitItemNative{0xf8d9720ab9633c40, 3, 0};
inline constexpr NativeSpec kNearbyVehiclesNative{0x05def27d30079634, 3, 0};
inline constexpr NativeSpec kCurrentLanguageNative{0x397ca033246e825a, 0, 1};
inline constexpr NativeSpec kPlayerVehicleNative{0xf4f4e615d069188d, 0, 2};
// The ped that last sat at a vehicle's wheel (the vehicle, -1; two cells, zero for none).
inline constexpr NativeSpec kLastDriverNative{0x011502588ba7c4e6, 3, 2};
// Whether anyone sits in a vehicle, whether it can be driven (the vehicle, 1, 1; 0: not), a
// ped's wanted level, and the hash of the script that a script word names.
inline constexpr NativeSpec kVehicleOccupiedNative{0x8832864da60c0e9a, 2, 1};
inline constexpr NativeSpec kVehicleDriveableNative{0xf09d8c864792d64e, 4, 1};
inline constexpr NativeSpec kPedWantedNative{0xf6740262543acd06, 2, 1};
inline constexpr NativeSpec kScriptWordHashNative{0xca4d7c2f8db34762, 1, 1};

// The decals that line the parking bays.
inline constexpr NativeSpec kDecalSettingNative{0xc402774945653aa1, 1, 0};
inline constexpr NativeSpec kDecalNative{0xd5fd8059a5add7f7, 1, 1};
inline constexpr NativeSpec kRemoveDecalNative{0xd14f4477b658dfaa, 1, 0};

// The television: a channel's movie asked for and its load state, the movie's three starting
// calls, the screen that shows it (taken or not) with its four calls and the volume, and the
// movie's end and release.
inline constexpr NativeSpec kTvMovieNative{0x41a3b779106f0024, 6, 1};
inline constexpr NativeSpec kTvLoadStateNative{0x0435b9de747f9ce2, 1, 1};
inline constexpr NativeSpec kTvMovieFirstNative{0x68e60cfd8037e898, 2, 0};
inline constexpr NativeSpec kTvMovieSecondNative{0xac491caf5fd9421c, 2, 0};
inline constexpr NativeSpec kTvMovieThirdNative{0xa5016779eec949e3, 1, 0};
inline constexpr NativeSpec kTvScreenMovieNative{0xb385be27cfc70b7a, 4, 1};
inline constexpr NativeSpec kTvScreenLinkNative{0x9260b80be1cb2c3a, 3, 0};
inline constexpr NativeSpec kTvScreenOnNative{0xb89b3e498232e254, 3, 0};
inline constexpr NativeSpec kTvScreenLayerNative{0x48a2e72c85a0662a, 4, 0};
inline constexpr NativeSpec kTvScreenDrawNative{0xf8d32a3691b174f6, 5, 0};
inline constexpr NativeSpec kTvVolumeNative{0x1eb7555e83290bd6, 2, 0};
inline constexpr NativeSpec kTvMovieEndNative{0x2a7cf556b27dd496, 1, 0};
inline constexpr NativeSpec kTvMovieReleaseNative{0x1f33dc2c833fd48b, 1, 0};

// The shower: started with its tag (a text) and 450, asked whether it is ready, the player's ped
// and the character washed, and finished with the tag and 500.
inline constexpr NativeSpec kShowerStartNative{0xf9d89f596fc8a650, 8, 0};
inline constexpr NativeSpec kShowerReadyNative{0x20d007b80ab8d37f, 0, 1};
inline constexpr NativeSpec kShowerPedFirstNative{0x597bad5a9a7a26aa, 2, 0};
inline constexpr NativeSpec kShowerPedSecondNative{0x255bc181638df889, 2, 0};
inline constexpr NativeSpec kShowerPedThirdNative{0x5a5ba7e8701dd98a, 2, 0};
inline constexpr NativeSpec kShowerCharacterNative{0xb97dfbc724bfcf47, 1, 0};
inline constexpr NativeSpec kShowerFinishNative{0x4ceedcc24aa10604, 3, 0};

// The fridge: whether its door moves or stands open (the entity; the low byte), the door closed
// again (the entity, 0, 0; yes when the game takes it), the game's own prompt of a fridge whose
// door it animates (two records; the handle), and the drink task asked whether it may run and
// started (the ped and the task record; the low byte each).
inline constexpr NativeSpec kFridgeDoorNative{0xdee7a3a2ea5a5ad9, 2, 1};
inline constexpr NativeSpec kFridgeCloseNative{0x12066ac5987d965f, 4, 1};
inline constexpr NativeSpec kFridgePromptNative{0x43248c3614268fbd, 2, 1};
inline constexpr NativeSpec kDrinkTaskReadyNative{0x09d93418d2e643b2, 3, 1};
inline constexpr NativeSpec kDrinkTaskStartNative{0xaba16e88ddc31078, 3, 1};
// The game's choice list of the drinks: shown at a point (x and y, z, the two offsets packed,
// 0), its rows given as HUD messages and then put up (0), whether a row's item may be chosen
// (the item; the low byte), taken down, and its events under their key: the first waiting one
// copied into a 24-byte record (the key, the record; the low byte: whether one waits) and
// consumed (the key).
inline constexpr NativeSpec kDrinkListShowNative{0x99e3b31a96bbcdb7, 4, 0};
inline constexpr NativeSpec kDrinkListUpNative{0x2c6e0e183e98c78f, 1, 0};
inline constexpr NativeSpec kDrinkItemNative{0xd3f95347d3dd9734, 1, 1};
inline constexpr NativeSpec kDrinkListCloseNative{0x147baa06e0592e15, 0, 0};
inline constexpr NativeSpec kDrinkEventPeekNative{0xd8086c86fdc8efc, 2, 1};
inline constexpr NativeSpec kDrinkEventTakeNative{0xb7137c67175dc96, 1, 0};

// The map's waypoint: set at a point (x, y and z each in its own cell, then 0), whether one is
// active, and where it is.
inline constexpr NativeSpec kSetWaypointNative{0x43d5f41aed047ff0, 4, 0};
inline constexpr NativeSpec kWaypointActiveNative{0x3954a11bdfd4e440, 0, 1};
inline constexpr NativeSpec kWaypointPositionNative{0x3c0878c4d64cf2f8, 0, 2};
// The sleep at a bed (the ped, its sleep state, the mattress and heading, the scenario's values)
// and the scripted camera's existence and removal.
// The same native as the animals' idle action: a ped set to a scenario at a point.
inline constexpr NativeSpec kSleepAtBedNative = kIdleActionNative;
inline constexpr NativeSpec kCameraExistsNative{0x3ac92c60bbea0759, 1, 1};
inline constexpr NativeSpec kCameraDestroyNative{0x2802aebab1981f49, 2, 0};

// The story controller: the running script's name, the game clock's minute, the clock moved
// on (hours, minutes, seconds) and the alarm's time of a day fraction (the fraction as a 32-bit
// float, then the places of the hour, the minute and the second).
inline constexpr NativeSpec kScriptNameNative{0xa3d9b69f43d36d80, 0, 1};
inline constexpr NativeSpec kClockMinuteNative{0x47dc2440b1e9ddce, 0, 1};
inline constexpr NativeSpec kClockAdvanceNative{0x88fe2cc95483dae3, 3, 0};
inline constexpr NativeSpec kAlarmTimeNative{0x55043c6de50ee2dd, 4, 0};

// The gym: the calling script's thread id and name hash, whether a script thread still runs
// (the id, 0), whether a script of a name hash runs, a pin of an entity and a pin's release;
// then what the gym tick asks and sets: a bone's world position (the entity, the bone index),
// whether an entity has a joint (the entity, the joint), a joint turned to a phase (the entity,
// the joint, the phase), an entity's rotation (the entity, x and y, z, 2, 0), a held object
// paired with its ped (the object, the ped, 1) and a further setting of a new object (the
// entity, 0, 1, 0).
inline constexpr NativeSpec kScriptThreadIdNative{0x9410969faaada3cb, 0, 1};
inline constexpr NativeSpec kScriptNameHashNative = kScriptNameNative;
inline constexpr NativeSpec kScriptThreadRunsNative{0x27059be8b91651c9, 2, 1};
inline constexpr NativeSpec kScriptLoadedNative{0x609d7d7b5cb1768b, 1, 1};
inline constexpr NativeSpec kPinByEntityNative{0xbd3e412c555348bb, 2, 1};
inline constexpr NativeSpec kPinReleaseNative{0xc812a8a62d46387a, 1, 0};
inline constexpr NativeSpec kBonePositionNative{0xcb97e35a7d305af1, 3, 2};
inline constexpr NativeSpec kHasJointNative{0x36281907a619c964, 3, 1};
inline constexpr NativeSpec kTurnJointNative{0xe0d1ff3d2ab4aa5c, 4, 0};
inline constexpr NativeSpec kRotationNative{0x0121bbe16337ceb2, 6, 0};
inline constexpr NativeSpec kHeldPairNative{0x7ddc3c721fc840f9, 5, 0};
inline constexpr NativeSpec kNewObjectSettingNative{0xf6bac47309907df6, 5, 0};

// Every native above, for the checks of the catalogue.
inline constexpr auto kKnownNatives = std::to_array<NativeSpec>({
    kMissionNative,
    kCharacterSwitchNative,
    kCutsceneNative,
    kLoadingNative,
    kPauseMenuNative,
    kPlayerBlockedNative,
    kPlayGoingOnNative,
    kFrontendControlNative,
    kPlayerControlNative,
    kPlayerFreeNative,
    kPedExistsNative,
    kPedDownNative,
    kPedTakenNative,
    kPedAwayNative,
    kPresentNative,
    kVisibleNative,
    kTypeNative,
    kModelNative,
    kPositionNative,
    kHeadingNative,
    kRoomNative,
    kInteriorNative,
    kInteriorAtNative,
    kCollisionInteriorNative,
    kScriptEntityNative,
    kPopulationNative,
    kStaticObjectNative,
    kMissionObjectNative,
    kAttachedNative,
    kDoorObjectNative,
    kObjectModelNative,
    kOwnerScriptNative,
    kScriptPairNative,
    kTripleFirstNative,
    kTripleSecondNative,
    kTripleThirdNative,
    kSettingNative,
    kSecondSettingNative,
    kPlaceNative,
    kClaimNative,
    kDeleteNative,
    kTintNative,
    kSetEntitiesNative,
    kExtentsNative,
    kStartProbeNative,
    kProbeResultNative,
    kScreenNative,
    kSafeMoveNative,
    kCameraViewNative,
    kCameraValueNative,
    kOutlineNative,
    kPreviewAlphaNative,
    kViewResetNative,
    kViewResetTakenNative,
    kPlayerPedNative,
    kOrderNative,
    kIdleActionNative,
    kPedStateNative,
    kPedFlagNative,
    kNearNative,
    kPedGroupNative,
    kPlayerGroupNative,
    kRelationshipGroupNative,
    kSetRelationshipGroupNative,
    kBlockingEventsNative,
    kFixtureModelNative,
    kFleeingNative,
    kWanderNative,
    kNearbyPedsNative,
    kPedFightsNative,
    kStopFightNative,
    kPartnerAvailableNative,
    kPlayerSwitchingNative,
    kPedsTogetherNative,
    kCharacterIdNative,
    kCharacterScriptNative,
    kPedBusyNative,
    kPedTaskActiveNative,
    kPedMovingNative,
    kOpenQueryNative,
    kReadRowNative,
    kFreeQueryNative,
    kAddItemNative,
    kSpendNative,
    kItemHeldNative,
    kInventoryOfNative,
    kItemValueNative,
    kPlayedCharacterNative,
    kPartnerCharacterNative,
    kSaveGameNative,
    kModItemsNative,
    kFitItemNative,
    kNearbyVehiclesNative,
    kCurrentLanguageNative,
    kSetHeadingNative,
    kStoryStepNative,
    kIsPartOnNative,
    kPartOnNative,
    kPartOffNative,
    kHomeInteriorNative,
    kInteriorReadyNative,
    kIsSetOnNative,
    kSetOnNative,
    kSetOffNative,
    kHideModelNative,
    kHideModelNearNative,
    kUnhideModelNative,
    kHelpTextNative,
    kTipStateNative,
    kWithdrawTipNative,
    kHudMessageNative,
    kPromptTextNative,
    kMapIconLabelNative,
    kMakeMapIconNative,
    kMapIconGroupNative,
    kMapIconExistsNative,
    kRemoveMapIconNative,
    kMakePromptNative,
    kRemovePromptNative,
    kPromptPressedNative,
    kEnablePromptNative,
    kClaimControlNative,
    kControlPressedNative,
    kPlayerVehicleNative,
    kLastDriverNative,
    kVehicleOccupiedNative,
    kVehicleDriveableNative,
    kPedWantedNative,
    kScriptWordHashNative,
    kDecalSettingNative,
    kDecalNative,
    kRemoveDecalNative,
    kShowerStartNative,
    kShowerReadyNative,
    kShowerPedFirstNative,
    kShowerPedSecondNative,
    kShowerPedThirdNative,
    kShowerCharacterNative,
    kShowerFinishNative,
    kTvMovieNative,
    kTvLoadStateNative,
    kTvMovieFirstNative,
    kTvMovieSecondNative,
    kTvMovieThirdNative,
    kTvScreenMovieNative,
    kTvScreenLinkNative,
    kTvScreenOnNative,
    kTvScreenLayerNative,
    kTvScreenDrawNative,
    kTvVolumeNative,
    kTvMovieEndNative,
    kTvMovieReleaseNative,
    kCreateVehicleNative,
    kCreateObjectNative,
    kCreatePedNative,
    kDoorRatioNative,
    kDoorLockNative,
    kDoorOpenRatioNative,
    kClockHourNative,
    kEntityLightsNative,
    kLightsIntensityNative,
    kObjectOfModelNative,
    kSetWaypointNative,
    kWaypointActiveNative,
    kWaypointPositionNative,
    kCameraExistsNative,
    kCameraDestroyNative,
    kFridgeDoorNative,
    kFridgeCloseNative,
    kFridgePromptNative,
    kDrinkTaskReadyNative,
    kDrinkTaskStartNative,
    kDrinkListShowNative,
    kDrinkListUpNative,
    kDrinkItemNative,
    kDrinkListCloseNative,
    kDrinkEventPeekNative,
    kDrinkEventTakeNative,
    kScriptThreadIdNative,
    kScriptThreadRunsNative,
    kScriptLoadedNative,
    kPinByEntityNative,
    kPinReleaseNative,
    kBonePositionNative,
    kHasJointNative,
    kTurnJointNative,
    kRotationNative,
    kHeldPairNative,
    kNewObjectSettingNative,
    kScriptNameNative,
    kClockMinuteNative,
    kClockAdvanceNative,
    kAlarmTimeNative,
});

// ---- 6. The interiors pool ------------------------------------------------------------------

// mov rcx, [rip + d]: the pointer to the pool's header lies at the end of the instruction plus d.
inline constexpr uint64_t kInteriorPoolLoad = 0x3E93953;
inline constexpr std::array<uint8_t, 3> kInteriorPoolOpcode{0x48, 0x8B, 0x0D};

// The pool's header: the address of slot 0, the slot size and count (32-bit), the address of
// the slot-state words (one 32-bit word a slot, its generation in bits 24 to 30) and the live
// mask (32-bit) whose every bit a live slot's word holds.
inline constexpr uint64_t kPoolFirstSlot = 0x00;
inline constexpr uint64_t kPoolSlotSize = 0x08;
inline constexpr uint64_t kPoolSlotCount = 0x0C;
inline constexpr uint64_t kPoolSlotStates = 0x28;
inline constexpr uint64_t kPoolLiveMask = 0x30;
inline constexpr uint32_t kSlotGenerationShift = 24;

// An interior instance: its rotation (four floats) and position (three), the link to its
// definition (the link's own word at +0x20 holds the definition's address), its active sets (a
// 32-bit count and the address of 24-byte records, the set hash first) and its 32-bit count
// of disabled sets.
inline constexpr uint64_t kInstanceRotation = 0x10;
inline constexpr uint64_t kInstancePosition = 0x20;
inline constexpr uint64_t kInstanceLink = 0xC8;
inline constexpr uint64_t kLinkDefinition = 0x20;
inline constexpr uint64_t kInstanceActiveCount = 0xFC;
inline constexpr uint64_t kInstanceActiveRecords = 0x100;
inline constexpr uint64_t kActiveRecordSize = 24;
inline constexpr uint64_t kInstanceDisabledSets = 0x12C;

// An interior definition: the headers of its entity list (the address of an array of record
// addresses, then a 16-bit count at +8) and of its set list (the address of the set records,
// then a 16-bit count at +8).
inline constexpr uint64_t kDefinitionEntities = 0xD0;
inline constexpr uint64_t kDefinitionSets = 0xE8;
inline constexpr uint64_t kListCount = 8;

// A set record: the set hash and a 16-bit word at 32.
inline constexpr uint64_t kSetRecordSize = 40;
inline constexpr uint64_t kSetRecordWord = 32;

// An entity record: its rotation (four floats), model hash (64-bit), position (three floats),
// a 32-bit word and the tag, all relative to the interior.
inline constexpr uint64_t kEntityRecordSize = 116;
inline constexpr uint64_t kEntityRecordRotation = 16;
inline constexpr uint64_t kEntityRecordModel = 32;
inline constexpr uint64_t kEntityRecordPosition = 56;
inline constexpr uint64_t kEntityRecordWord = 68;
inline constexpr uint64_t kEntityRecordTag = 112;

// ---- 7. The pause menu: its three functions, the nodes of its tree and its event; the UI event
// hub

// The three functions of the pause menu that the directory's entry detours, with the number of
// bytes of each that the detour's jump displaces (whole instructions of the pattern): a
// pause-menu function of two arguments that answers a boolean, the script-event dispatch (the
// event's channel hash second, its payload third) and the load of a UI tree (six arguments: the
// tree's data third, its size in bytes, 32-bit, fourth).
inline constexpr CodeSite kPauseMenuAction{
    0x22BEE30, BytePattern{"56 57 53 48 83 EC 30 48 89 CF 48 89 D6 8B 49 1C"}};
inline constexpr uint32_t kPauseMenuActionDisplaced = 7;
inline constexpr CodeSite kScriptEventDispatch{
    0x1B96760, BytePattern{"41 57 41 56 41 55 41 54 56 57 55 53 48 81 EC 78 01 00 00"}};
inline constexpr uint32_t kScriptEventDispatchDisplaced = 6;
inline constexpr CodeSite kUiTreeLoad{0x9DF920,
                                      BytePattern{"41 56 56 57 53 48 81 EC 38 01 00 00 41 81 38"}};
inline constexpr uint32_t kUiTreeLoadDisplaced = 5;

// The name hashes of the pause menu's nodes (a node's hash is that of the text of its `Name`
// child): a node of the pause-menu screen, the pause menu, the holder of its navigation list,
// the Settings row, the last row, Cloakhall's row, and inside a row the holders of its action,
// its label and its icon.
inline constexpr uint32_t kPauseScreenHash = 0x88CD24F5;
inline constexpr uint32_t kPauseMenuHash = 0x54597B31;
inline constexpr uint32_t kPauseNavigationHash = 0x3A9EDFD7;
inline constexpr uint32_t kSettingsRowHash = 0x1503B593;
inline constexpr uint32_t kLastRowHash = 0x6649C1DA;
inline constexpr uint32_t kCloakhallRowHash = 0x59CAB10E;
inline constexpr uint32_t kRowActionHash = 0xC427433C;
inline constexpr uint32_t kRowLabelHash = 0x4A417805;
inline constexpr uint32_t kRowIconHash = 0x0FADAE02;

// The game's class names of its plain panel element and of its solid-colour fill parameters.
inline constexpr std::string_view kPlainPanelClass = "UIContainerBase";
inline constexpr std::string_view kSolidFillClass = "UISolidColorFillParametersData";
static_assert(kPlainPanelClass.size() == 15 && kSolidFillClass.size() == 30);

// A script event's payload: the word that marks the event of a menu's script-event operation,
// and 8 bytes on the hash of the operation's parameter. The channel is the hash of its name.
inline constexpr uint32_t kScriptEventWord = 0xB841988C;
inline constexpr uint64_t kScriptEventParameter = 8;

// The UI event hub: mov rcx, [rip + d] loads the variable that holds the hub's address (0 until
// the game made the hub). The hub's map of registered event keys at +0x38: a 32-bit number of
// groups (at most 256) and at +0x40 the address of the groups; a group is 16 control bytes (a
// top bit set marks an empty or deleted slot) and 16 entries of 12 bytes, each beginning with
// its 32-bit key.
inline constexpr uint64_t kUiHubLoad = 0x131C0E4;
inline constexpr std::array<uint8_t, 3> kUiHubLoadOpcode{0x48, 0x8B, 0x0D};
inline constexpr uint64_t kUiHubEventMap = 0x38;
inline constexpr uint64_t kUiHubGroupsAfterCount = 8;
inline constexpr uint32_t kUiHubEventEntry = 12;
inline constexpr uint32_t kUiHubMostGroups = 256;

// ---- 8. The sign props: the game's code they call and the game's records they read ----------

// The for-sale sign's model: the object that the sign props ask the game to make.
inline constexpr uint64_t kSignModel = 0x79e3c8844d3fe251;

// The ten places of the game's code that the sign props rely on, compared in this order: the
// routines that turn an entity handle into the entity's address, create a vertex or index
// buffer, and take the three steps of a texture request; the loads (rip-relative) of the
// texture-request list and of the texture table; the routines that find a shader parameter and
// set a shader texture by the parameter's 32-bit name hash, and the one that gives the game
// object of a new registry entry.
inline constexpr std::array<CodeSite, 10> kSignPropCode{
    CodeSite{0x350170, BytePattern{"56 48 83 EC 20 E8 56 71 0E 00 48 85 C0 74 1E"}},
    CodeSite{0x6EBAA0, BytePattern{"41 57 41 56 41 55 41 54 56 57 55 53 48 83 EC 58"}},
    CodeSite{0x4F66800, BytePattern{"89 C8 48 8B 0D 27 85 A9 04 48 6B C0 58"}},
    CodeSite{0x1BD1F0, BytePattern{"41 57 41 56 41 54 56 57 53 48 83 EC 28 C5 F8 57 C0"}},
    CodeSite{0x274DD60, BytePattern{"41 57 41 56 56 57 55 53 48 83 EC 48 C7 02 FF FF FF FF"}},
    CodeSite{0x2899805, BytePattern{"48 8B 0D 44 BC 03 05"}},
    CodeSite{0x2AF0CD, BytePattern{"48 8B 05 34 3E 89 0A"}},
    CodeSite{0x4F29860, BytePattern{"56 57 53 48 83 EC 20 44 89 C3 89 D6 48 89 CF E8"}},
    CodeSite{0x293E90, BytePattern{"41 57 41 56 41 54 56 57 55 53 48 83 EC 30 0F B7"}},
    CodeSite{0xF9F00, BytePattern{"41 57 41 56 41 54 56 57 55 53 44 8B 0D 6B 42 51 07 48 83 C2"}},
};
// The places by their use.
inline constexpr size_t kEntityAddressSpot = 0;
inline constexpr size_t kCreateBufferSpot = 1;
inline constexpr size_t kTextureNameSpot = 2;
inline constexpr size_t kTextureLoadSpot = 3;
inline constexpr size_t kTextureRequestSpot = 4;
inline constexpr size_t kTextureRequestsLoadSpot = 5;
inline constexpr size_t kTextureTableLoadSpot = 6;
inline constexpr size_t kFindParameterSpot = 7;
inline constexpr size_t kSetParameterSpot = 8;
inline constexpr size_t kRegistryObjectSpot = 9;
// The two loads: mov rcx, [rip + d] and mov rax, [rip + d]. The texture table's record begins
// 8 bytes before the global that its load names.
inline constexpr std::array<uint8_t, 3> kTextureRequestsOpcode{0x48, 0x8B, 0x0D};
inline constexpr std::array<uint8_t, 3> kTextureTableOpcode{0x48, 0x8B, 0x05};
inline constexpr uint64_t kTextureTableBefore = 8;

// An entity's record: its model information (whose 64-bit model hash lies at +96) and its
// drawable holder (whose word at +8 is the drawable that the game draws it with).
inline constexpr uint64_t kEntityModelInfo = 32;
inline constexpr uint64_t kModelInfoHash = 96;
inline constexpr uint64_t kEntityDrawableHolder = 40;
inline constexpr uint64_t kHolderDrawable = 8;
// The smallest address that the game's records and objects lie at.
inline constexpr uint64_t kLowestGameAddress = 0x10000;

// A texture request: the first step names the texture (kind 2), the second takes the
// texture's file (a 56-byte descriptor) in format 7, the third files the request in the
// request list, answering 4 with the request's index.
inline constexpr uint64_t kTextureNameKind = 2;
inline constexpr uint64_t kTextureFileFormat = 7;
inline constexpr uint64_t kTextureRequestFiled = 4;
inline constexpr uint64_t kTextureDescriptorSize = 56;
inline constexpr uint64_t kTextureDescriptorBytes = 16;   // the file's address
inline constexpr uint64_t kTextureDescriptorLength = 24;  // its length (32-bit), then 1
inline constexpr uint64_t kTextureDescriptorOne = 32;     // 64-bit 1
// The request list's owner: the count of requests (32-bit) and their array; a request of 264
// bytes: its status (32-bit) and its texture slot (the low 22 bits of a 32-bit word).
inline constexpr uint64_t kTextureRequestCount = 0x3B9C;
inline constexpr uint64_t kTextureRequestArray = 0x3BA0;
inline constexpr uint64_t kTextureRequestSize = 264;
inline constexpr uint64_t kTextureRequestStatus = 0;
inline constexpr uint64_t kTextureRequestSlot = 0x90;
inline constexpr uint32_t kTextureSlotMask = 0x3FFFFF;
inline constexpr uint32_t kTextureLoaded = 9;
inline constexpr std::array<uint32_t, 3> kTextureFailures{6, 7, 10};
// The texture table's record: its entries (64-bit address), their stride and their count
// (32-bit each); an entry's record at +0x30, whose first word is the texture object; the
// object's size word (the side times 0x10001) and its pixels.
inline constexpr uint64_t kTextureEntries = 0x38;
inline constexpr uint64_t kTextureStride = 0x40;
inline constexpr uint64_t kTextureEntryCount = 0x44;
inline constexpr uint64_t kTextureEntryRecord = 0x30;
inline constexpr uint64_t kTextureSizeWord = 0x38;
inline constexpr uint64_t kTexturePixels = 0x28;
inline constexpr uint32_t kTextureSideFactor = 0x10001;

// ---- 9. The gym: the game's handlers of the map pins and of the area clear -------------------

// The handlers of four map-pin natives (a pin of a map object of a model near a point, whether a
// pin is ready, a pin's entity, a pin's release) and of one area clear, each a call context's
// handler: push rsi, rdi (and rbx); sub rsp; cmp dword [rcx + 0x10], 0; mov rsi, rcx; js. Each
// is detoured at its entry, its first instructions (`...Displaced` bytes) moved to the way back.
inline constexpr CodeSite kGymPinLookup{
    0x3C0FA70, BytePattern{"56 57 48 83 EC 38 83 79 10 00 48 89 CE 78 43 48"}};
inline constexpr CodeSite kGymPinReady{
    0x3C0ED20, BytePattern{"56 57 48 83 EC 28 83 79 10 00 48 89 CE 78 31 48"}};
inline constexpr CodeSite kGymPinEntity{
    0x3C0C030, BytePattern{"56 57 53 48 83 EC 30 83 79 10 00 48 89 CE 78 3C"}};
inline constexpr CodeSite kGymPinRelease{
    0x3C17B00, BytePattern{"56 57 48 83 EC 28 83 79 10 00 48 89 CE 78 27 48"}};
inline constexpr CodeSite kGymAreaClear{
    0x3E82F40, BytePattern{"56 57 48 83 EC 38 83 79 10 00 48 89 CE 78 3B 48"}};
inline constexpr uint32_t kGymPinLookupDisplaced = 6;
inline constexpr uint32_t kGymPinReadyDisplaced = 6;
inline constexpr uint32_t kGymPinEntityDisplaced = 7;
inline constexpr uint32_t kGymPinReleaseDisplaced = 6;
inline constexpr uint32_t kGymAreaClearDisplaced = 6;
// The name hash of the game's gym activity script.
inline constexpr uint32_t kGymScriptHash = 0x047430ea;

// ---- 9. The story controller: the game's script invocation and the story program's records --

// push rsi; push rbx; sub rsp, 0x38; mov rsi, rcx; mov ecx, [rsp + 0x78]; mov rax, [rsp + 0x70]:
// the function that runs a script's code from a position of its program (six arguments: the
// script's object, the frame that holds the position and the program, the mode, the argument
// cells, their count and the flags). Its first three instructions make way for the detour.
inline constexpr CodeSite kScriptInvocation{
    0x51860, BytePattern{"56 53 48 83 EC 38 48 89 CE 8B 4C 24 78 48 8B 44 24 70"}};
inline constexpr uint32_t kScriptInvocationDisplaced = 6;
// The frame: the 64-bit code position, then the program's address.
inline constexpr uint64_t kFramePosition = 0;
inline constexpr uint64_t kFrameProgram = 8;

// The story controller's program: its script hash (32-bit at +16), its code pointer (at +232,
// the program + 384), the position of its turn in its code and the code there.
inline constexpr uint32_t kStoryScriptHash = 0x8d17348;
inline constexpr uint64_t kProgramScriptHash = 16;
inline constexpr uint64_t kProgramCodePointer = 232;
inline constexpr uint64_t kProgramCodeStart = 384;
inline constexpr uint64_t kStoryTurnPosition = 0x7d7866;
inline constexpr std::string_view kStoryTurnCode =
    "D6 96 E0 C4 A7 B6 03 8B 9D A1 60 14 B7 08 94 A7";
// The name that the running script's name native answers inside the story controller's turn.
inline constexpr uint32_t kStoryScriptName = 0x5b5eeffe;

// The chain from the story's object to its wardrobe: the object's first word, its block (at
// +16) with its first word, the block's list holder (at +128) and the list header (at +16 of
// the holder); the header's count (32-bit at +0), capacity (32-bit at +8) and mark (at +16);
// the entries' addresses from +40 on.
inline constexpr uint64_t kStoryObjectWord = 0xd19340;
inline constexpr uint64_t kStoryObjectBlock = 16;
inline constexpr uint64_t kStoryBlockWord = 0xba3d58;
inline constexpr uint64_t kStoryBlockHolder = 128;
inline constexpr uint64_t kStoryHolderList = 16;
inline constexpr uint64_t kStoryListCount = 0;
inline constexpr uint64_t kStoryListCapacity = 8;
inline constexpr uint64_t kStoryListMark = 16;
inline constexpr uint64_t kStoryListMarkValue = 0x100000008;
inline constexpr uint64_t kStoryListEntries = 40;
inline constexpr uint32_t kStoryListMost = 64;
inline constexpr uint32_t kStoryListMostCapacity = 128;
// An entry: its kind (32-bit at +24), its record (+32) and its menu (+40). The wardrobe's
// record holds its hash (32-bit at +16) and its owner (+40), whose first word is the record +
// 0x3b77d8 and whose second is the story's object; its menu's first word is the program +
// 0xac0648.
inline constexpr uint64_t kStoryEntryKind = 24;
inline constexpr uint64_t kStoryEntryRecord = 32;
inline constexpr uint64_t kStoryEntryMenu = 40;
inline constexpr uint32_t kWardrobeEntryKind = 0x19db49;
inline constexpr uint64_t kWardrobeRecordHash = 16;
inline constexpr uint32_t kWardrobeRecordHashValue = 0x17ca1d94;
inline constexpr uint64_t kWardrobeRecordOwner = 40;
inline constexpr uint64_t kWardrobeOwnerWord = 0x3b77d8;
inline constexpr uint64_t kWardrobeOwnerObject = 8;
inline constexpr uint64_t kWardrobeMenuWord = 0xac0648;
// The wardrobe menu in the program: the pointer to its entry (whose 64-bit value at +288 is the
// menu function's code position), its check value and its state (40 while no menu is open).
inline constexpr uint64_t kWardrobeMenuEntry = 0xac06a0;
inline constexpr uint64_t kWardrobeMenuEntryPosition = 288;
inline constexpr uint64_t kWardrobeMenuFunction = 0x167c57;
inline constexpr uint64_t kWardrobeMenuCheck = 0xac0660;
inline constexpr uint32_t kWardrobeMenuCheckValue = 0x9a422d0b;
inline constexpr uint64_t kWardrobeMenuState = 0xac06c6;
inline constexpr uint16_t kWardrobeMenuIdle = 40;
inline constexpr std::string_view kWardrobeMenuCode =
    "37 AB 55 7A 08 B7 8C 11 2C 0D 7A 08 AB 9D 4F CA";

// A character's rest record ("Fitness"): the protagonist, its flag and record hash, the
// position of the story's rest function in the code and the record's first word (the program
// plus the offset).
struct FitnessSpot {
    uint32_t protagonist;
    uint32_t flag;
    uint32_t hash;
    uint64_t code_position;
    uint64_t program_offset;
};
inline constexpr std::array<FitnessSpot, 2> kFitnessSpots{{
    {0xd058819f, 1, 0xb3634b85, 0x256d04, 0x350b18},
    {0x72b3ff4, 0, 0x25350e5c, 0x264f35, 0x3825d8},
}};
inline constexpr std::string_view kFitnessCode =
    "D6 96 4F 13 A7 B6 B7 8C 59 C6 E0 94 7A 08 68 40 E0 C5 33 9E 51 3B DB 94";
// The record's fields: the protagonist (+12), the flag (+16), the hash (+20), the flag word
// (+88, bit 2 clear), the ready byte (+102, 1), the last sleep (32-bit at +120), tired (+128)
// and hungry (+129).
inline constexpr uint64_t kFitnessProtagonist = 12;
inline constexpr uint64_t kFitnessFlag = 16;
inline constexpr uint64_t kFitnessHash = 20;
inline constexpr uint64_t kFitnessFlags = 88;
inline constexpr uint32_t kFitnessFlagsRefused = 4;
inline constexpr uint64_t kFitnessReady = 102;
inline constexpr uint64_t kFitnessLastSleep = 120;
inline constexpr uint64_t kFitnessTired = 128;
inline constexpr uint64_t kFitnessHungry = 129;
// Added to the character id that the rest function is given: its two flag bytes.
inline constexpr uint64_t kRestCharacterFlags = 0x1000100000000;
// The pointers that a chain follows lie within these.
inline constexpr uint64_t kLowestGamePointer = 0x10000;
inline constexpr uint64_t kHighestGamePointer = 0x7fffffff0000;

}  // namespace marrowick
