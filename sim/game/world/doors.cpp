#include "game/world/doors.hpp"

namespace sim {
namespace {

// The bits of a door's state word that scripts take over and give back.
constexpr uint32_t kLockBits = 0x270001;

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
        if (call.arguments[1] != 1) problems_->add("door_lock_bits: the second cell is not 1");
        DoorRequest request{DoorRequest::Kind::Lock, call.arguments[0]};
        request.taken = static_cast<uint32_t>(call.arguments[2]);
        request.locked = static_cast<uint32_t>(call.arguments[3]);
        request.given_back = static_cast<uint32_t>(call.arguments[4]);
        const bool lock = request.taken == 1 && request.locked == 1 && request.given_back == 0;
        const bool unlock =
            request.taken == kLockBits && request.locked == 0 && request.given_back == 0;
        const bool give_back =
            request.taken == 0 && request.locked == 0 && request.given_back == kLockBits;
        if (!lock && !unlock && !give_back) {
            problems_->addf("door_lock_bits: ({:#x}, {:#x}, {:#x}) is no change the game knows",
                            call.arguments[2], call.arguments[3], call.arguments[4]);
        }
        requests.push_back(request);
        pending_.push_back({request, frames_to_take_effect});
    });
    add_native(natives, problems, native::kDoorOpenRatio, [this](NativeContext& call) {
        call.results[0] = kHighNoise | float_cell(ratio_of(call.arguments[0]));
    });
}

void WorldDoors::next_frame() {
    for (auto it = pending_.begin(); it != pending_.end();) {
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
        if (own != game_bits_.end()) {
            state = (state & ~request.given_back) | (own->second & request.given_back);
            game_bits_.erase(own);
        }
    }
    if (request.taken != 0) {
        game_bits_.try_emplace(request.door, state & kLockBits);
        state = (state & ~request.taken) | (request.locked & request.taken);
    }
    table_->set_state(*object, state);
}

}  // namespace sim
