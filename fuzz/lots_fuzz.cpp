// Reads arbitrary text as lots.tsv and puts each lot it accepts through the geometry: a point
// in a lot is in it unchecked too and on no distance from its line, a footprint in a lot has
// every corner in it, and no overhang is below zero.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"

namespace {

using marrowick::LotEntries;
using marrowick::Vector3;

// `lot` must be the entries stored under `key`, since the checks that take the key are compared
// with those that take the lot.
void check_point(marrowick::PropertyKey key, const LotEntries& lot, const Vector3& p) {
    for (float margin : {0.0f, 0.5f, 2.0f}) {
        if (!marrowick::point_in_lot(lot, p, margin)) continue;
        // These hold one way only: a point outside the lot at this margin was skipped above and
        // proves nothing.
        if (!marrowick::point_in_lot_unchecked(lot, p) ||
            !marrowick::is_lot_outline_valid(lot.corners) ||
            marrowick::distance_to_lot_edge(lot, p) != 0 ||
            !marrowick::point_in_polygon(lot.corners, p, margin) ||
            !marrowick::is_near_lot(key, p)) {
            __builtin_trap();
        }
    }
    // Unlike the checks above, this one must agree both ways, for points inside and outside, at
    // margin 0.
    if (marrowick::is_point_on_property_lot(key, p) != marrowick::point_in_lot(lot, p, 0)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto rows = marrowick::parse_lots_text(text);
    if (!rows) {
        if (!rows.error().starts_with("line ") &&
            rows.error() != "the first line is not `# marrowick lots 1`") {
            __builtin_trap();
        }
        return 0;
    }
    // Up to four distinct keys in order of first appearance, gathered before the rows are moved
    // away: keys 7, 7, 9 give 7 and 9.
    std::vector<marrowick::PropertyKey> keys;
    for (const marrowick::LotRow& row : *rows) {
        if (keys.size() < 4 && std::find(keys.begin(), keys.end(), row.key) == keys.end()) {
            keys.push_back(row.key);
        }
    }
    {
        // The table outlives this call, so its rows are replaced whole, and the block releases the
        // lock before the lookups below.
        auto& table = marrowick::lots_table();
        std::unique_lock lock(table.lock);
        table.rows = std::move(*rows);
    }
    for (marrowick::PropertyKey key : keys) {
        const LotEntries lot = marrowick::lot_entries(key);
        if (lot.corners.size() > 64) continue;
        std::vector<Vector3> points = lot.rooms;
        points.insert(points.end(), lot.neighbourhood.begin(), lot.neighbourhood.end());
        points.insert(points.end(), lot.corners.begin(), lot.corners.end());
        // Corners were added last, so they are cut first: 3 rooms, 5 neighbourhood points and 12
        // corners make 20, and the last 4 corners go.
        if (points.size() > 16) points.resize(16);
        for (const Vector3& p : points)
            check_point(key, lot, p);
        if (points.size() >= 4) {
            // A span of fixed extent 4 needs four elements, hence the size check. The four are
            // simply the first points, in whatever shape they form.
            const std::span<const Vector3, 4> footprint(points.data(), 4);
            if (marrowick::is_footprint_in_lot(lot, footprint)) {
                for (const Vector3& corner : footprint) {
                    if (!marrowick::point_in_lot(lot, corner, 0)) __builtin_trap();
                }
            }
            // Written as a negated >= so that a NaN overhang traps as well as a negative one.
            if (!(marrowick::max_footprint_overhang(lot, footprint) >= 0)) __builtin_trap();
        }
    }
    return 0;
}
