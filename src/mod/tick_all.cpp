#include "mod/tick_all.hpp"

#include <cstddef>
#include <string_view>
#include <utility>

#include "lib/clock.hpp"

#include "buy/purchase.hpp"
#include "cars/cars_tick.hpp"
#include "directory/directory_controller.hpp"
#include "doors/owner/owner_doors.hpp"
#include "fixtures/fixtures_tick.hpp"
#include "gym/gym_tick.hpp"
#include "home/home_tick.hpp"
#include "lamps/lamps_tick.hpp"
#include "landing/landing.hpp"
#include "language/language_tick.hpp"
#include "lento/lento.hpp"
#include "making/making_tick.hpp"
#include "marking/marking_tick.hpp"
#include "natives/tick_answers.hpp"
#include "nearby/map_icons.hpp"
#include "notices/notices.hpp"
#include "occupants/occupants_tick.hpp"
#include "parking_tick/parking_tick.hpp"
#include "partner/visit/partner_tick.hpp"
#include "placing/placed_objects.hpp"
#include "presets/presets_tick.hpp"
#include "props/sign_props_tick.hpp"
#include "residents/pets_tick.hpp"
#include "resume/return_home.hpp"
#include "sale/sale_tick.hpp"
#include "styling/styling.hpp"
#include "travel/travel.hpp"
#include "ui/ui_hub.hpp"
#include "yard/outside/yard_tick.hpp"

namespace marrowick {
namespace {

struct TickStep {
    // Null for the tick of a feature that is not built yet: its place is kept.
    void (*tick)();
    // The tick's name and its feature.
    std::string_view name;
};

// Each step keeps its own due times and returns at once when it has nothing to do; the order
// is fixed, so a step sees in the same update what the steps before it changed.
constexpr TickStep kTickSteps[] = {
    {language_tick, "language_tick: the game's language and the translated texts"},
    {lento_tick, "lento_tick: the fire-damaged property"},
    {gym_tick, "gym_tick: gym equipment"},
    {map_icons_tick, "map_icons_tick: map icons of owned and for-sale places"},
    {poll_purchase, "poll_purchase: the purchase under way and its payment"},
    {doors_tick, "doors_tick: doors, gates and garage doors"},
    {occupants_tick, "occupants_tick: the peds that the game places on owned grounds"},
    {presets_tick, "presets_tick: interior presets"},
    {styling_tick, "styling_tick: entity-set styling"},
    {travel_tick, "travel_tick: hop-by-hop travel"},
    {landing_tick, "landing_tick: the landing after a quick warp"},
    {ui_hub_tick, "ui_hub_tick: the watch on the game's UI event hub"},
    {directory_tick, "directory_tick: the directory, its opening, closing and commands"},
    {sale_tick, "sale_tick: the for-sale signs and their prompts"},
    {parking_tick, "parking_tick: the parking spaces of owned places"},
    {cars_tick, "cars_tick: the vehicles that the game parks on owned grounds"},
    {run_creation_task, "run_creation_task: the entity-creation tasks and their results"},
    {pets_tick, "pets_tick: adopted pets and farm animals"},
    {props_tick, "props_tick: the sale sign props"},
    {yard_tick, "yard_tick: yard and outside edits"},
    {home_tick, "home_tick: the current home, the editor and the furniture bill"},
    {partner_tick, "partner_tick: the visiting partner"},
    {marking_tick, "marking_tick: lot marking"},
    {placing_tick, "placing_tick: placing pieces into rooms"},
    {fixtures_tick, "fixtures_tick: fixture prompts and actions"},
    {lamps_tick, "lamps_tick: lamps and light switches"},
    {return_home_tick, "return_home_tick: the return home after a save is loaded"},
    {notices_tick, "notices_tick: the notice queue and its worker; always the last"},
};
static_assert(std::size(kTickSteps) == 28);

// One call per step, written out from the table at compile time: each names its constant
// step, so the compiler makes it a direct call (and drops a step that is not built). A loop over
// the table's pointers would make every step an indirect call from one place, whose target
// changes at each step and which the processor mispredicts. (Not `if constexpr`: with the
// sanitizers a function's address is no constant expression.)
template <size_t Step>
void run_step() {
    if (kTickSteps[Step].tick != nullptr) kTickSteps[Step].tick();
}

template <size_t... Step>
void run_steps(std::index_sequence<Step...>) {
    (run_step<Step>(), ...);
}

}  // namespace

void tick_all() {
    // The answers that the steps of this tick share, asked at most once in it, and the tick's one
    // instant, which the steps compare their due times with.
    TickAnswersScope answers;
    TickInstantScope instant;
    run_steps(std::make_index_sequence<std::size(kTickSteps)>());
}

}  // namespace marrowick
