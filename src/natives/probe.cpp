/*
 * Starts a line probe with one native and collects its outcome with a second, using the handle
 * that the first returned. The second native answers through the addresses of four local places,
 * which are then read by byte position.
 */
#include "natives/probe.hpp"

#include <array>
#include <cstring>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {

namespace {

constexpr uint32_t kEverything = 0xFFFFFFFF;
constexpr uint32_t kProbeDone = 2;

struct alignas(8) ProbePlace {
    std::array<uint8_t, 32> bytes;
};

// Copies the value out, so `position` needs no alignment, but `position` plus the size of T must
// stay within the 32 bytes.
template <class T>
T place_value(const ProbePlace& place, size_t position) {
    T value;
    std::memcpy(&value, place.bytes.data() + position, sizeof value);
    return value;
}

}  // namespace

Result<std::optional<ProbeHit>> probe_ray(Vector3 start, Vector3 end, EntityHandle leave_out,
                                          uint32_t option) {
    const auto from = position_cells(start);
    const auto to = position_cells(end);
    const std::array<uint64_t, 8> started{from[0],     from[1],         to[0],         to[1],
                                          kEverything, leave_out.index, leave_out.tag, option};
    auto handle = call_native_cell(kStartProbeNative, started);
    if (!handle) return fail(handle.error());

    // Zeroed first, so that a place the game leaves unwritten reads as zero: no hit, or no entity.
    // `third` is handed over but not read.
    ProbePlace flag{}, point{}, third{}, entity{};
    const std::array<uint64_t, 6> asked{low32(*handle),        address_cell(&flag),
                                        address_cell(&point),  address_cell(&third),
                                        address_cell(&entity), 1};
    auto status = call_native_cell(kProbeResultNative, asked);
    if (!status) return fail(status.error());
    // Any other status, or a zero flag, is an empty answer and not an error.
    if (low32(*status) != kProbeDone || place_value<uint32_t>(flag, 0) == 0) {
        return std::optional<ProbeHit>{};
    }
    return ProbeHit{
        {place_value<uint64_t>(entity, 0), place_value<uint64_t>(entity, 8)},
        {place_value<float>(point, 0), place_value<float>(point, 4), place_value<float>(point, 8)}};
}

}  // namespace marrowick
