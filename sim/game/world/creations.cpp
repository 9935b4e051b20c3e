/*
 * Plays the game's side of creating vehicles, objects and peds: a call is checked cell by cell,
 * then turned into a task that adds the entity when it finishes. Each native's handler checks its
 * own cells, reads model, place and heading, and passes them to one shared closure that checks the
 * token and begins the task. Wrong cells are reported but do not stop the creation; a missing
 * script or a wrong token does. The handlers hold references to the problems and entities given to
 * install, so both must outlive them.
 */
#include "game/world/creations.hpp"

#include <array>
#include <utility>

#include "game/game_creation.hpp"

namespace sim {
namespace {

// One argument that must have a fixed value; the index counts whole 64-bit cells, not bytes.
struct CellRule {
    size_t index;
    uint64_t value;
};

// The constant cells of each native, as the game takes them.
constexpr std::array<CellRule, 9> kVehicleCells{{{1, 0},
                                                 {2, 0},
                                                 {3, 0xFFFFFFFF00000000},
                                                 {7, 0x10100},
                                                 {8, 0},
                                                 {9, 0},
                                                 {10, 0xBF80000000000000},
                                                 {11, 0},
                                                 {12, 0}}};
// Cells 0 to 2 have no rule because they carry the model and the packed position.
constexpr std::array<CellRule, 7> kObjectCells{
    {{3, 0}, {4, 1}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}};
// Cell 9 is left out on purpose: its right value depends on the outfit in cell 8, so the ped
// handler checks it.
constexpr std::array<CellRule, 7> kPedCells{
    {{4, 1}, {5, 0}, {6, 1}, {7, 0}, {10, 1}, {11, 0}, {12, 0}}};

// Compares all 64 bits, so noise in a high half counts as a mismatch, and goes on after one so
// that a single call can report several cells.
template <size_t N>
void check_cells(const NativeContext& call, const std::array<CellRule, N>& rules,
                 Problems& problems, const char* name) {
    for (const CellRule& rule : rules) {
        if (call.arguments[rule.index] != rule.value) {
            problems.addf("{}: cell {} is {:#x}, not {:#x}", name, rule.index,
                          call.arguments[rule.index], rule.value);
        }
    }
}

void check_low_half(const NativeContext& call, size_t index, Problems& problems, const char* name) {
    if ((call.arguments[index] >> 32) != 0)
        problems.addf("{}: cell {} has a high half", name, index);
}

}  // namespace

void Creations::install(NativeRegistry& natives, Problems& problems, Entities& entities) {
    // The common part: the token, the task object, the entity made when it finishes.
    auto create = [this, &problems, &entities](NativeContext& call, const NativeDef& native,
                                               uint64_t task_type, uint8_t entity_type,
                                               CreationRequest request) {
        // The answer starts at 0, so every path that begins no task already gives the refusal.
        call.results[0] = 0;
        // The hook runs before the switches below are read, so a change it makes to give_no_task,
        // made_model or ground_drop already counts for this call.
        if (on_request) on_request();
        const uint64_t token_cell = call.arguments[native.argument_cells - 1];
        check_low_half(call, native.argument_cells - 1, problems, native.name);
        request.token = static_cast<uint32_t>(token_cell);
        GameCreation* creation = GameCreation::current();
        const uint64_t program = GameCreation::calling_program();
        // This test must come first, since the next branch calls through the creation pointer.
        if (creation == nullptr || program == 0) {
            problems.addf("{}: called outside a game script", native.name);
        } else if (!creation->names_type(program, request.token, task_type)) {
            problems.addf("{}: token {} names no record of its task type in the program",
                          native.name, request.token);
        } else if (!give_no_task) {
            Entity made;
            made.type = entity_type;
            // The model native's cell carries noise above the model hash.
            made.model = word_answer(static_cast<uint32_t>(made_model.value_or(request.model)));
            made.model_hash = made_model.value_or(request.model);
            // With the default drop of 0.25, a request at z 10.0 makes an entity at z 9.75.
            made.position = {request.at.x, request.at.y, request.at.z - ground_drop};
            made.heading = entity_type == kObjectType ? 0.0f : request.heading;
            // A new object has the tint 0 until it is given another.
            made.tinted = entity_type == kObjectType;
            // A ped belongs to the game script that made it, in the scripted population.
            if (entity_type == kPedType) {
                made.script_entity = kCreatingScript;
                made.population = kScriptedPopulation;
                made.visible = !made_invisible;
                // Keeps the ped hidden even when a script later sends the setting that would draw
                // it.
                made.stays_unseen = made_invisible;
                if (interior_at) made.interior = interior_at(made.position);
            }
            // The entity is captured by copy because this call has returned by the time the task
            // finishes; its handle exists only from then on.
            request.task_object =
                creation->begin_task([&entities, made] { return entities.add(made).handle; });
            call.results[0] = request.task_object;
        }
        // Recorded last so that the task object is filled in; refused calls are kept too, with 0
        // there.
        requests.push_back(request);
    };

    add_native(natives, problems, native::kCreateVehicle, [=, &problems](NativeContext& call) {
        check_cells(call, kVehicleCells, problems, "create_vehicle");
        // Cell 5 holds z and cell 6 the heading, both 32-bit floats, so their high halves must be
        // empty.
        check_low_half(call, 5, problems, "create_vehicle");
        check_low_half(call, 6, problems, "create_vehicle");
        const Vector3 at = position_argument(call, 4, problems, "create_vehicle");
        create(
            call, native::kCreateVehicle, creation::kVehicleTaskType, kVehicleType,
            {native::kCreateVehicle.hash, call.arguments[0], at, call.float_argument(6), 0, 0, 0});
    });
    add_native(natives, problems, native::kCreateObject, [=, &problems](NativeContext& call) {
        check_cells(call, kObjectCells, problems, "create_object");
        const Vector3 at = position_argument(call, 1, problems, "create_object");
        create(call, native::kCreateObject, creation::kObjectTaskType, kObjectType,
               {native::kCreateObject.hash, call.arguments[0], at, 0, 0, 0, 0});
    });
    add_native(natives, problems, native::kCreatePed, [=, &problems](NativeContext& call) {
        check_cells(call, kPedCells, problems, "create_ped");
        check_low_half(call, 3, problems, "create_ped");
        const uint64_t outfit = call.arguments[8];
        // A ped without an outfit needs 0xFF0F0403 in cell 9, and one with any other outfit value
        // needs 0xFF030414.
        const uint64_t flags = outfit != 0 ? 0xFF030414 : 0xFF0F0403;
        if (call.arguments[9] != flags) {
            problems.addf("create_ped: cell 9 is {:#x}, not {:#x} for outfit {:#x}",
                          call.arguments[9], flags, outfit);
        }
        const Vector3 at = position_argument(call, 1, problems, "create_ped");
        create(
            call, native::kCreatePed, creation::kPetTaskType, kPedType,
            {native::kCreatePed.hash, call.arguments[0], at, call.float_argument(3), outfit, 0, 0});
    });
}

}  // namespace sim
