/*
 * Queues what scripts ask of doors and carries it out some frames later. The ratio and lock
 * natives check their cells, record the request and put it in the pending list; next_frame counts
 * the frames down and hands the due ones to apply, which changes the stored ratio or the door
 * object's state word. install must run before the natives are called, and a table must be
 * attached before requests fall due, or they are dropped without effect.
 */
#include "game/world/doors.hpp"

namespace sim {
namespace {

// The bits of a door's state word that scripts take over and give back.
constexpr uint32_t kLockBits = 0x270001;

uint32_t low_half(uint64_t cell) {
    return static_cast<uint32_t>(cell);
}

}  // namespace

void WorldDoors::install(NativeRegistry& natives, Problems& problems) {
    problems_ = &problems;
    add_native(natives, problems, native::kDoorSetRatio, [this](NativeContext& call) {
        if ((call.arguments[1] >> 32) != 0) {
            problems_->add("door_set_ratio: the ratio's cell has a high half");
        }
        if (call.arguments[2] != 0 || call.arguments[3] != 0) {
            problems_->add("door_set_ratio: the last two cells are not 0");
        }
        DoorRequest request{DoorRequest::Kind::Ratio, call.arguments[0]};
        request.ratio = cell_float(call.arguments[1]);
        requests.push_back(request);
        pending_.push_back({request, frames_to_take_effect});
    });
    add_native(natives, problems, native::kDoorLockBits, [this](NativeContext& call) {
        // The game reads the four words from the cells' low halves; the id is the whole cell.
        if (low_half(call.arguments[1]) != 1) {
            problems_->add("door_lock_bits: the second cell is not 1");
        }
        DoorRequest request{DoorRequest::Kind::Lock, call.arguments[0]};
        request.taken = low_half(call.arguments[2]);
        request.locked = low_half(call.arguments[3]);
        request.given_back = low_half(call.arguments[4]);
        // Tests the whole triple, so a mix of otherwise valid words, such as (1, 1, 1), is
        // reported.
        const auto is = [&](uint32_t taken, uint32_t locked, uint32_t given_back) {
            return request.taken == taken && request.locked == locked &&
                   request.given_back == given_back;
        };
        // Locked or unlocked with every lock bit, and given back; or, as a garage's shutter is
        // worked, its lock bit alone unlocked and given back.
        const bool known =
            is(1, 1, 0) || is(kLockBits, 0, 0) || is(0, 0, kLockBits) || is(1, 0, 0) || is(0, 0, 1);
        if (!known) {
            problems_->addf("door_lock_bits: ({:#x}, {:#x}, {:#x}) is no change the game knows",
                            call.arguments[2], call.arguments[3], call.arguments[4]);
        }
        requests.push_back(request);
        pending_.push_back({request, frames_to_take_effect});
    });
    add_native(natives, problems, native::kDoorOpenRatio, [this](NativeContext& call) {
        // Gives the ratio already in effect; one still pending does not show here.
        call.results[0] = kHighNoise | float_cell(ratio_of(call.arguments[0]));
    });
}

void WorldDoors::next_frame() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        // With 3 frames the count goes 2, 1, 0 and the request takes effect on the third call. The
        // test above zero keeps a delay of 0 from wrapping round; such a request applies on the
        // next call.
        if (it->frames_left > 0) --it->frames_left;
        if (it->frames_left == 0) {
            apply(it->request);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

float WorldDoors::ratio_of(uint64_t door) const {
    auto found = ratios_.find(door);
    // A door with no stored ratio counts as shut.
    return found == ratios_.end() ? 0.0f : found->second;
}

void WorldDoors::apply(const DoorRequest& request) {
    if (table_ == nullptr) return;
    const std::optional<uint64_t> object = table_->find_object(request.door);
    if (!object) return;  // the game knows no such door
    if (request.kind == DoorRequest::Kind::Ratio) {
        ratios_[request.door] = request.ratio;
        return;
    }
    uint32_t state = table_->state_of(*object);
    if (request.given_back != 0) {
        auto own = game_bits_.find(request.door);
        // Without bits saved by an earlier takeover there is nothing to restore, and the state
        // stays as it is.
        if (own != game_bits_.end()) {
            state = (state & ~request.given_back) | (own->second & request.given_back);
            game_bits_.erase(own);
        }
    }
    if (request.taken != 0) {
        // try_emplace keeps the first saved value, so a lock followed by an unlock does not
        // replace the game's own bits with the script's.
        game_bits_.try_emplace(request.door, state & kLockBits);
        // Only taken bits change: state 0x270000 with taken 1 and locked 1 becomes 0x270001.
        state = (state & ~request.taken) | (request.locked & request.taken);
    }
    table_->set_state(*object, state);
}

}  // namespace sim
