// The map icons: markers on the game's map for each owned home, each owned garage with managed
// parking, and each home or managed garage for sale. `map_icons_tick`, the fourth step of every
// tick, works out every 5 seconds the icons that should exist, compares them with the icons it
// placed before, removes what is gone or changed (an icon that the game dropped on its own is
// only forgotten) and creates what is missing. Its state is the set of icons it placed, kept for
// the whole run behind one mutex, held for the whole step, and beside it what the last run
// worked out: the table's rows with their icons, rebuilt only where an input changed, so that a
// run where nothing changed allocates nothing and makes no system call.
//
// Beside it, `sort_nearest_first`, the ordering of places by their distance from a point.
// Threads: `map_icons_tick` the script thread only (natives); the rest any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "language/ui_language.hpp"
#include "lib/clock.hpp"
#include "lib/game_lists.hpp"
#include "lib/vector3.hpp"
#include "owned/owned_keys.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The styles that the creating native takes and the groups that the icons join.
inline constexpr uint32_t kOwnHomeIconStyle = 0xfa79d23f;
inline constexpr uint32_t kOwnGarageIconStyle = 0x493fe1fe;
inline constexpr uint32_t kForSaleIconStyle = 0xe87fc040;
inline constexpr uint32_t kHomeIconGroup = 0x9386a142;
inline constexpr uint32_t kGarageIconGroup = 0x79b23f08;

// An icon as it should exist. Two are the same when their labels are equal byte for byte,
// both hashes are equal and the coordinates are equal as floats.
struct MapIcon {
    std::string label;
    uint32_t style_hash = 0;
    uint32_t group_hash = 0;
    Vector3 at;
    friend bool operator==(const MapIcon&, const MapIcon&) = default;
};

// An icon that the step created, with the game's handle.
struct PlacedIcon {
    MapIcon icon;
    uint64_t handle = 0;
};

enum class MapIconKind : uint8_t { None, OwnHome, OwnGarage, HomeForSale, GarageForSale };

// A home or garage row of the property table with the icon it wants in the last run.
struct WantedIconRow {
    Property row;
    MapIconKind kind = MapIconKind::None;
    // The icon of `icon_kind` with its label in `label_language`; made again only when the
    // kind or the language changes, so that a label is formatted only when it changes.
    MapIcon icon;
    MapIconKind icon_kind = MapIconKind::None;
    UiLanguage label_language{};
    bool taken = false;  // this run found it placed and unchanged
};

// What the runs keep between them. The buffers are cleared and refilled, never given back.
struct WantedIconMemo {
    // The property table's revision that `rows` was copied from; none before the first copy.
    std::optional<uint64_t> table_revision;
    std::vector<WantedIconRow> rows;  // in table order
    std::vector<uint32_t> key_order;  // indices of `rows` by key, equal keys in table order
    // The owned keys that the homes' kinds were worked out with; none when they must be again.
    std::optional<OwnedKeys> homes_owned;
    std::vector<PropertySlotRecord> garage_list;
    std::vector<PropertyKey> switched_off;
    std::vector<PropertyKey> switched_on;
};

struct MapIconSet {
    std::mutex mutex;
    std::map<PropertyKey, PlacedIcon> placed;  // believed to exist, in key order
    DueTime next_due;                          // none before the first run
    std::string last_error;                    // logged last; empty after a run without one
    WantedIconMemo memo;
};
MapIconSet& map_icon_set();

// Step 4 of the tick; returns at once when not due.
void map_icons_tick();

// "For sale: {}, {}" with the place's name and its price as money ($0 when free); the place
// must have a price.
std::string format_sale_icon_label(const Property& place);

// A place with its straight distance from the point.
struct PlaceDistance {
    float distance = 0;
    const Property* place = nullptr;
};

// The places in ascending order of distance (equal distances, and the IEEE total order of
// floats, keep the given order), cut to the first `count`.
std::vector<PlaceDistance> sort_nearest_first(std::span<const Property* const> places,
                                              const Vector3& point, size_t count);

}  // namespace marrowick
