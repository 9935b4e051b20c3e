/*
 * Plays the game's side of four natives: it hands a mod the address of a vehicle's item record or
 * of a list of nearby entities, and adds items to a vehicle. The natives that answer an address
 * check that the mod's output word is cleared, find the entity, build the bytes in storage the
 * class owns, then write their address into the word. Records pile up, while lists reuse eight
 * buffers in turn. Fitting an item changes only the entity, so a record handed out earlier keeps
 * its old contents.
 */
#include "game/world/vehicles.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

constexpr size_t kRecordHeader = counted_list::kEntries;
constexpr uint8_t kRecordNoise = 0xA7;
constexpr uint32_t kWordNoise = 0x5EED5EED;
// In the first page, which is never mapped.
constexpr uint64_t kUnreadableAddress = 0x18;

template <class T>
void put(std::vector<uint8_t>& bytes, size_t position, const T& value) {
    std::memcpy(bytes.data() + position, &value, sizeof value);
}

// The mod's place for the address must be a cleared 64-bit word.
bool is_cleared_word(uint64_t address) {
    // A word that cannot be read counts as not cleared, so the callers stop before they write to
    // it.
    auto word = read_mod_bytes<8>(address);
    return word && all_bytes(*word, 0, 8, 0);
}

}  // namespace

uint64_t Vehicles::place_mod_record(const Entity& vehicle) {
    // A mod_count set on the entity wins over the real number of items, so a record can claim more
    // or fewer than it holds.
    const uint32_t count =
        vehicle.mod_count.value_or(static_cast<uint32_t>(vehicle.mod_items.size()));
    // With 2 items and a claimed count of 5 the buffer has 40 + 4 * 5 + 8 = 68 bytes: items at 40
    // and 44, then noise, so a reader that goes by the count stays inside it. A deque leaves
    // earlier records in place when it grows at the end.
    std::vector<uint8_t>& record = records_.emplace_back(
        kRecordHeader + 4 * std::max<size_t>(vehicle.mod_items.size(), count) + 8, kRecordNoise);
    // Noise in the halves beside the count and the size, and where elements would follow.
    put(record, 8, count);
    put(record, 12, kWordNoise);
    put(record, 16, vehicle.mod_element_size);
    put(record, 20, kWordNoise);
    for (size_t index = 0; index < vehicle.mod_items.size(); ++index)
        put(record, kRecordHeader + 4 * index, vehicle.mod_items[index]);
    return reinterpret_cast<uint64_t>(record.data());
}

Vehicles::Vehicles() {
    // Later rewrites keep this capacity, so a list of up to 256 entries of 16 bytes stays at one
    // address.
    for (std::vector<uint8_t>& list : nearby_lists_)
        list.reserve(kRecordHeader + 16 * 256);
}

uint64_t Vehicles::place_nearby_list(const Entity& ped, Entities& entities, uint8_t type,
                                     float reach) {
    // Vehicle and ped lists draw on the same eight buffers, so the ninth call writes over the
    // first call's list.
    std::vector<uint8_t>& list = nearby_lists_[next_nearby_];
    next_nearby_ = (next_nearby_ + 1) % nearby_lists_.size();
    list.assign(kRecordHeader, 0);
    uint32_t count = 0;
    for (const Entity& entity : entities.all()) {
        if (entity.type != type || entity.deleted || !entity.present) continue;
        const float dx = entity.position.x - ped.position.x;
        const float dy = entity.position.y - ped.position.y;
        // Height is left out: 30 along x and 40 along y make 50, whatever z is. An entity exactly
        // at the reach is kept.
        if (std::sqrt(dx * dx + dy * dy) > reach) continue;
        list.resize(list.size() + 16);
        put(list, kRecordHeader + 16 * count, entity.handle.index);
        put(list, kRecordHeader + 16 * count + 8, entity.handle.tag);
        ++count;
    }
    // The game's counted list: the count and the entry size 16, noise in their high halves.
    put(list, 8, count);
    put(list, 12, kWordNoise);
    put(list, 16, uint32_t{16});
    put(list, 20, kWordNoise);
    return reinterpret_cast<uint64_t>(list.data());
}

void Vehicles::install(NativeRegistry& natives, Problems& problems, Entities& entities) {
    add_native(natives, problems, native::kVehicleModItems,
               [this, &problems, &entities](NativeContext& call) {
                   if (!is_cleared_word(call.arguments[2])) {
                       return problems.add("vehicle_mod_items: the address place was not cleared");
                   }
                   const Entity* vehicle = entities.find(entity_argument(call, 0));
                   uint64_t address = 0;
                   // An unknown or deleted vehicle, or one without a record, is answered with
                   // address 0 and no problem is recorded.
                   if (vehicle != nullptr && !vehicle->deleted && vehicle->has_mod_record) {
                       address =
                           unreadable_records ? kUnreadableAddress : place_mod_record(*vehicle);
                   }
                   write_mod_memory(call.arguments[2], &address, sizeof address);
               });
    add_native(natives, problems, native::kVehicleFitItem,
               [this, &problems, &entities](NativeContext& call) {
                   if ((call.arguments[2] >> 32) != 0) {
                       problems.add("vehicle_fit_item: the item cell has a high half");
                   }
                   const auto item = static_cast<uint32_t>(call.arguments[2]);
                   Entity* vehicle = entities.find(entity_argument(call, 0));
                   if (vehicle == nullptr || vehicle->deleted) return;
                   // A refused item is dropped without a problem or an answer; the mod can see it
                   // by asking for the record again.
                   if (std::find(refused_items.begin(), refused_items.end(), item) !=
                       refused_items.end()) {
                       return;
                   }
                   vehicle->mod_items.push_back(item);
               });
    add_native(natives, problems, native::kNearbyVehicles,
               [this, &problems, &entities](NativeContext& call) {
                   if (!is_cleared_word(call.arguments[2])) {
                       return problems.add("nearby_vehicles: the address place was not cleared");
                   }
                   const Entity* ped = entities.find(entity_argument(call, 0));
                   uint64_t address = 0;
                   if (ped != nullptr && !ped->deleted) {
                       address = place_nearby_list(*ped, entities, kVehicleType, nearby_reach);
                   }
                   write_mod_memory(call.arguments[2], &address, sizeof address);
               });
    add_native(natives, problems, native::kNearbyPeds,
               [this, &problems, &entities](NativeContext& call) {
                   if (!is_cleared_word(call.arguments[2])) {
                       return problems.add("nearby_peds: the address place was not cleared");
                   }
                   // All 64 bits must be set: 0xFFFFFFFF in the low half alone is turned away.
                   if (call.arguments[3] != ~uint64_t{0}) {
                       return problems.add("nearby_peds: the last cell is not -1");
                   }
                   const Entity* ped = entities.find(entity_argument(call, 0));
                   uint64_t address = 0;
                   if (ped != nullptr && !ped->deleted) {
                       address = place_nearby_list(*ped, entities, kPedType, nearby_peds_reach);
                   }
                   write_mod_memory(call.arguments[2], &address, sizeof address);
               });
}

}  // namespace sim
