/*
 * Plays the game's side of fridges: doors that take frames to move, a drink list kept as a record
 * in the game image, a queue of list events, and the two drink tasks. The natives added by install
 * read and change this state, note each call by name, and report arguments of an unexpected form
 * to Problems. The list's state lives in image memory rather than in members, so a reader that
 * follows the cell sees the same values as the getters here. install_list has to run before the
 * list's getters and changers, which use the image unchecked. next_frame moves the doors and
 * returns a closed list to idle.
 */
#include "game/world/fridges.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

constexpr uint64_t kPage = 4096;
// The record lies this far into its page, so that the bytes before and after it are noise too.
constexpr uint64_t kRecordInPage = 0x200;
// The record's layout as the task handlers check it: the code in bytes 0 to 7, zeros up to 55, the
// flags in 56 to 63, zeros up to 127. In little-endian order the only non-zero byte of the flags
// is byte 62.
constexpr size_t kTaskRecordSize = 128;
constexpr uint64_t kTaskFlagsAt = 56;
constexpr uint64_t kTaskFlags = 0x0001000000000000;
// Compared exactly with what the mod passes, so the mod has to send these same float values, not
// ones that a calculation brought near them.
constexpr float kListOffsetX = -0.03f;
constexpr float kListOffsetY = -0.1f;

}  // namespace

// record_ is a place within the image, as the image's put and get take it; the cell needs the
// address that this makes of it.
uint64_t Fridges::record_address() const {
    return image_->address(record_);
}

void Fridges::put_u32(uint64_t at, uint32_t value) {
    image_->put<uint32_t>(record_ + at, value);
}

uint32_t Fridges::get_u32(uint64_t at) const {
    return image_->get<uint32_t>(record_ + at);
}

int32_t Fridges::list_id() const {
    return static_cast<int32_t>(get_u32(drink_list::kId));
}

uint32_t Fridges::list_state() const {
    return get_u32(drink_list::kState);
}

Vector3 Fridges::list_position() const {
    return {image_->get<float>(record_ + drink_list::kX),
            image_->get<float>(record_ + drink_list::kY),
            image_->get<float>(record_ + drink_list::kZ)};
}

// Writes only the id, the state and the position; the rest of the page keeps its noise.
void Fridges::set_list(int32_t id, uint32_t state, const Vector3& at) {
    put_u32(drink_list::kId, static_cast<uint32_t>(id));
    put_u32(drink_list::kState, state);
    image_->put<float>(record_ + drink_list::kX, at.x);
    image_->put<float>(record_ + drink_list::kY, at.y);
    image_->put<float>(record_ + drink_list::kZ, at.z);
}

void Fridges::install_list(GameImage& image) {
    image_ = &image;
    const uint64_t page = image.alloc_data(kPage, kPage);
    for (uint64_t at = 0; at < kPage; ++at) {
        // A linear congruential step. The top byte is taken because the low bits of such a
        // generator repeat after short periods.
        noise_ = noise_ * 6364136223846793005 + 1442695040888963407;
        *image.at(page + at) = static_cast<uint8_t>(noise_ >> 56);
    }
    record_ = page + kRecordInPage;
    // The list as the game leaves it while none is up: id -1, idle, where the last one stood.
    set_list(-1, 0, {812.5f, -97.25f, 31.0f});
    image.put<uint64_t>(drink_list::kCell, record_address());
    // The build's own bytes, which load the cell relative to the next instruction and return.
    image.put_pattern(drink_list::kLoad, drink_list::kLoadPattern);
    // The load is 7 bytes long with a signed 32-bit displacement from its fourth byte on, counted
    // from the end of the instruction: a displacement of 0x100 would name kLoad + 0x107. A pattern
    // and a cell that disagree stop the setup here.
    if (drink_list::kLoad + 7 + image.get<int32_t>(drink_list::kLoad + 3) != drink_list::kCell) {
        throw std::logic_error("the drink list's load does not name its cell");
    }
}

// Flips one bit of the load's second byte, so the pattern no longer matches; a second call
// restores it.
void Fridges::change_load_instruction() {
    *image_->at(drink_list::kLoad + 1) ^= 0x01;
}

// Only the cell is emptied. The record stays where it was, and the getters and natives here go on
// using it through record_.
void Fridges::clear_list_cell() {
    image_->put<uint64_t>(drink_list::kCell, 0);
}

// Copies the whole page, noise included, so the record keeps its contents and its offset in the
// page. The old page is left as it was, but later changes reach only the new one, so an address
// kept from before goes stale. The cell is written anew, which also undoes clear_list_cell.
void Fridges::move_list_record() {
    const uint64_t page = image_->alloc_data(kPage, kPage);
    std::memcpy(image_->at(page), image_->at(record_ - kRecordInPage), kPage);
    record_ = page + kRecordInPage;
    image_->put<uint64_t>(drink_list::kCell, record_address());
}

void Fridges::make_list_unreadable() {
    image_->make_unreadable(record_ - kRecordInPage, kPage);
}

// Doors are keyed by the handle's index alone, so the tag plays no part, and a fridge that was
// never touched counts as shut.
FridgeDoor Fridges::door_of(const EntityHandle& fridge) const {
    auto found = doors.find(fridge.index);
    return found == doors.end() ? FridgeDoor::Shut : found->second;
}

// Starts the full count again whatever the door was doing, even if it already stood open.
void Fridges::open_door(const EntityHandle& fridge) {
    doors[fridge.index] = FridgeDoor::Opening;
    door_left_[fridge.index] = door_frames;
}

void Fridges::next_frame() {
    for (auto& [fridge, door] : doors) {
        if (door != FridgeDoor::Opening && door != FridgeDoor::Closing) continue;
        // With door_frames at 3, the door still moves after the first two calls and comes to rest
        // in the third.
        if (--door_left_[fridge] > 0) continue;
        door = door == FridgeDoor::Opening ? FridgeDoor::Open : FridgeDoor::Shut;
    }
    // The countdown that the close native starts. With close_frames at 2, the first call leaves 1
    // and the second sets the state to 0; at 0 no countdown runs and the state stays as it was.
    if (image_ != nullptr && list_idle_in_ > 0 && --list_idle_in_ == 0) {
        put_u32(drink_list::kState, 0);
    }
}

// The handlers keep this object and problems by reference, so both must outlive the registry's use
// of them.
void Fridges::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kFridgeDoor, [this](NativeContext& call) {
        note("door");
        // Yes for a door that is opening, open or closing: it counts as shut only once its closing
        // frames are up.
        call.results[0] = byte_answer(door_of(entity_argument(call, 0)) != FridgeDoor::Shut);
    });
    add_native(natives, problems, native::kFridgeClose, [this, &problems](NativeContext& call) {
        note("close door");
        if (call.arguments[2] != 0 || call.arguments[3] != 0) {
            problems.addf("fridge_close: the cells after the fridge are {:#x} and {:#x}, not 0",
                          call.arguments[2], call.arguments[3]);
        }
        const EntityHandle fridge = entity_argument(call, 0);
        const FridgeDoor door = door_of(fridge);
        // A door already closing answers no and keeps its count, so asking again does not prolong
        // the closing.
        const bool closes =
            !refuse_close && (door == FridgeDoor::Open || door == FridgeDoor::Opening);
        if (closes) {
            doors[fridge.index] = FridgeDoor::Closing;
            door_left_[fridge.index] = door_frames;
        }
        call.results[0] = byte_answer(closes);
    });
    add_native(natives, problems, native::kDrinkListShow, [this, &problems](NativeContext& call) {
        note("show list");
        if (image_ == nullptr) return problems.add("drink_list_show: the list has no record");
        const Vector3 at = position_argument(call, 0, problems, "drink_list_show");
        // One cell carries both offsets: x in its low 32 bits, y in its high 32 bits.
        const float dx = cell_float(call.arguments[2]);
        const float dy = cell_float(call.arguments[2] >> 32);
        if (dx != kListOffsetX || dy != kListOffsetY || call.arguments[3] != 0) {
            problems.addf("drink_list_show: the offsets {} and {} and the last cell {:#x}", dx, dy,
                          call.arguments[3]);
        }
        if (list_id() != -1) problems.add("drink_list_show: a list is up already");
        shows.push_back({at, dx, dy});
        set_list(next_id_, 0, at);
        // Gives each show an id of its own, so a list shown later can be told from the one before.
        next_id_ += 0x100;
        // Drops the countdown of an earlier close, which would otherwise set this list back to
        // idle after it had gone up.
        list_idle_in_ = 0;
    });
    add_native(natives, problems, native::kDrinkListUp, [this, &problems](NativeContext& call) {
        note("list up");
        if (call.arguments[0] != 0) problems.addf("drink_list_up: {:#x}, not 0", call.arguments[0]);
        if (image_ == nullptr || list_id() == -1) {
            return problems.add("drink_list_up: no list was shown");
        }
        ++ups;
        put_u32(drink_list::kState, drink_list::kWaiting);
    });
    add_native(natives, problems, native::kDrinkItem, [this](NativeContext& call) {
        note("item");
        // Only the low 32 bits name the item; whatever the cell holds above them is ignored.
        const auto item = static_cast<uint32_t>(call.arguments[0]);
        const bool refused = std::find(unavailable_items.begin(), unavailable_items.end(), item) !=
                             unavailable_items.end();
        call.results[0] = byte_answer(!refused);
    });
    add_native(natives, problems, native::kDrinkListClose, [this, &problems](NativeContext&) {
        note("close list");
        if (image_ == nullptr) return problems.add("drink_list_close: the list has no record");
        ++closes;
        // The id reads as -1 at once, while the state keeps its value until next_frame has counted
        // close_frames down. In between, the record shows no list but a state that may not be idle
        // yet.
        put_u32(drink_list::kId, 0xFFFFFFFF);
        list_idle_in_ = close_frames;
    });
    // Compares the low half of the cell only, but reports the whole cell.
    auto check_key = [&problems](const NativeContext& call, const char* name) {
        if (static_cast<uint32_t>(call.arguments[0]) != drink_list::kEventKey) {
            problems.addf("{}: the key is {:#x}", name, call.arguments[0]);
            return false;
        }
        return true;
    };
    add_native(natives, problems, native::kDrinkEventPeek,
               [this, &problems, check_key](NativeContext& call) {
                   note("peek");
                   // The answer is set to no first, so that each early return below leaves it so;
                   // it turns to yes only after the record is written.
                   call.results[0] = byte_answer(false);
                   // An empty queue is an ordinary no here, whereas taking from one is reported as
                   // a problem. Peeking leaves the event in place, so it is seen again until the
                   // take native removes it.
                   if (!check_key(call, "drink_event_peek") || events.empty()) return;
                   const DrinkListEventRecord& event = events.front();
                   std::array<uint8_t, drink_list::kEventSize> bytes{};
                   // Each word in the low half of its cell, the game's own bytes above it.
                   put_bytes_value(bytes, drink_list::kEventKind, kHighNoise | event.kind);
                   put_bytes_value(bytes, drink_list::kEventItem, kHighNoise | event.item);
                   put_bytes_value(bytes, drink_list::kEventCode, kHighNoise | event.code);
                   if (!write_mod_memory(call.arguments[1], bytes.data(), bytes.size())) {
                       return problems.addf(
                           "drink_event_peek: the record at {:#x} cannot be written",
                           call.arguments[1]);
                   }
                   call.results[0] = byte_answer(true);
               });
    add_native(natives, problems, native::kDrinkEventTake,
               [this, &problems, check_key](NativeContext& call) {
                   note("take");
                   if (!check_key(call, "drink_event_take")) return;
                   if (events.empty()) return problems.add("drink_event_take: no event waits");
                   events.pop_front();
               });
    // Builds the handler for either task native. The name and the definition are captured by value
    // because the handler runs after install has returned.
    auto task = [this, &problems](const char* name, const NativeDef& def) {
        return [this, &problems, name, def](NativeContext& call) {
            note(std::string("task ") + name);
            call.results[0] = byte_answer(false);
            auto bytes = read_mod_bytes<kTaskRecordSize>(call.arguments[2]);
            if (!bytes) return problems.addf("{}: the task record cannot be read", def.name);
            const auto code = bytes_value<uint64_t>(*bytes, 0);
            // A record of the wrong form is reported but still logged and answered; only one that
            // cannot be read ends the call with no and without an entry in tasks.
            if (!all_bytes(*bytes, 8, kTaskFlagsAt, 0) ||
                bytes_value<uint64_t>(*bytes, kTaskFlagsAt) != kTaskFlags ||
                !all_bytes(*bytes, kTaskFlagsAt + 8, kTaskRecordSize, 0)) {
                problems.addf("{}: the task record is not the game's form", def.name);
            }
            tasks.push_back({name, entity_argument(call, 0), code});
            const bool yes = std::string_view(name) == "ready" ? task_ready : task_starts;
            call.results[0] = byte_answer(yes);
        };
    };
    add_native(natives, problems, native::kDrinkTaskReady, task("ready", native::kDrinkTaskReady));
    add_native(natives, problems, native::kDrinkTaskStart, task("start", native::kDrinkTaskStart));
}

}  // namespace sim
