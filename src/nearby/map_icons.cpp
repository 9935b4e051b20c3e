#include "nearby/map_icons.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "catalogue/catalogue.hpp"
#include "inventory/characters.hpp"
#include "inventory/item_ownership.hpp"
#include "language/hud_markup.hpp"
#include "language/hud_texts.hpp"
#include "language/translations.hpp"
#include "lib/game_lists.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/stable_order.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"
#include "natives/position_cells.hpp"
#include "owned/owned_keys.hpp"
#include "settings/offers_table.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

constexpr Duration kRunEvery = std::chrono::seconds(5);

using WantedIcons = std::map<PropertyKey, MapIcon>;

// What one run asks of the game at most once: the game's garage list and the protagonists'
// inventories, each read when the first managed garage is met.
struct GarageFacts {
    std::optional<std::vector<PropertySlotRecord>> garage_list;
    std::optional<Result<std::array<uint64_t, 2>>> inventories;
};

bool is_managed_garage(const Property& row, GarageFacts& facts) {
    if (!is_managed_garage_item(row.item)) return false;
    if (!facts.garage_list) facts.garage_list = read_game_slot_list();
    return find_slot_flag(*facts.garage_list, row.item) == 0;
}

const Result<std::array<uint64_t, 2>>& protagonists_inventories(GarageFacts& facts) {
    if (!facts.inventories) {
        if (Status profile = check_settings_profile(); !profile) {
            facts.inventories = Result<std::array<uint64_t, 2>>(fail(profile.error()));
        } else {
            facts.inventories = get_character_inventories();
        }
    }
    return *facts.inventories;
}

// Whether one of the protagonists holds the garage's item; none when it cannot be told.
std::optional<bool> is_garage_held(const Property& row, GarageFacts& facts) {
    const Result<std::array<uint64_t, 2>>& inventories = protagonists_inventories(facts);
    if (!inventories) return std::nullopt;
    for (uint64_t inventory : *inventories) {
        Result<bool> held = is_item_in_inventory(inventory, row.item);
        if (!held) return std::nullopt;
        if (*held) return true;
    }
    return false;
}

MapIcon icon_of(const Property& row, std::string label, uint32_t style, uint32_t group) {
    return MapIcon{std::move(label), style, group, {row.x, row.y, row.z}};
}

std::optional<MapIcon> wanted_icon(const Property& row, const OwnedKeys& owned,
                                   GarageFacts& facts) {
    switch (row.source) {
        case PropertySource::Home:
            if (owned.contains(row.key)) {
                return icon_of(row, tr_format("Your home: {}", row.name), kOwnHomeIconStyle,
                               kHomeIconGroup);
            }
            if (row.price && is_offered(row.key)) {
                return icon_of(row, format_sale_icon_label(row), kForSaleIconStyle, kHomeIconGroup);
            }
            return std::nullopt;
        case PropertySource::Garage: {
            if (!is_managed_garage(row, facts)) return std::nullopt;
            const std::optional<bool> held = is_garage_held(row, facts);
            if (!held) return std::nullopt;
            if (*held) {
                return icon_of(row, tr_format("Your garage: {}", row.name), kOwnGarageIconStyle,
                               kGarageIconGroup);
            }
            if (!row.price) return std::nullopt;
            return icon_of(row, format_sale_icon_label(row), kForSaleIconStyle, kGarageIconGroup);
        }
        case PropertySource::Place:
            return std::nullopt;
    }
    return std::nullopt;
}

Result<WantedIcons> find_wanted_icons() {
    WantedIcons wanted;
    if (!is_feature_on(feature::kMapIcons)) return wanted;
    Result<OwnedKeys> owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    // Copied under the table's read lock, which is not held while the game is asked.
    std::vector<Property> rows;
    {
        PropertyRowsReadGuard table = read_property_table();
        for (const Property& row : *table) {
            if (row.source != PropertySource::Place) rows.push_back(row);
        }
    }
    GarageFacts facts;
    for (const Property& row : rows) {
        if (std::optional<MapIcon> icon = wanted_icon(row, *owned, facts)) {
            wanted.insert_or_assign(row.key, std::move(*icon));
        }
    }
    return wanted;
}

Result<bool> does_icon_exist(uint64_t handle) {
    const std::array<uint64_t, 1> cells{handle};
    return call_native_bool(kMapIconExistsNative, cells);
}

Status remove_icon(uint64_t handle) {
    const uint64_t held = handle;
    const std::array<uint64_t, 1> cells{address_cell(&held)};
    return call_native(kRemoveMapIconNative, cells, {});
}

Status finish_icon(uint64_t handle, const MapIcon& icon) {
    const std::array<uint64_t, 3> cells{handle, icon.group_hash, 0};
    if (Status grouped = call_native(kMapIconGroupNative, cells, {}); !grouped) return grouped;
    return set_map_icon_label(handle, icon.label);
}

// The keys that one run switched off and on.
struct Switched {
    std::vector<PropertyKey> off;
    std::vector<PropertyKey> on;
};

std::string key_list(std::span<const PropertyKey> keys) {
    std::string text = "[";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i != 0) text += ", ";
        text += fmt::format("{:08x}", keys[i]);
    }
    return text + "]";
}

// Step 6: keeps the placed icons that still exist as wanted, and takes them out of `wanted`.
Status follow_placed_icons(MapIconSet& set, WantedIcons& wanted, Switched& switched) {
    for (auto placed = set.placed.begin(); placed != set.placed.end();) {
        const PropertyKey key = placed->first;
        Result<bool> exists = does_icon_exist(placed->second.handle);
        if (!exists) return fail(exists.error());
        if (*exists) {
            const auto same = wanted.find(key);
            if (same != wanted.end() && same->second == placed->second.icon) {
                wanted.erase(same);
                ++placed;
                continue;
            }
            if (Status removed = remove_icon(placed->second.handle); !removed) return removed;
        }
        placed = set.placed.erase(placed);
        switched.off.push_back(key);
    }
    return {};
}

Status create_icon(MapIconSet& set, PropertyKey key, const MapIcon& icon, Switched& switched) {
    const std::array<uint64_t, 2> where = position_cells(icon.at);
    const std::array<uint64_t, 3> cells{icon.style_hash, where[0], where[1]};
    Result<uint64_t> handle = call_native_cell(kMakeMapIconNative, cells);
    if (!handle) return fail(handle.error());
    if (*handle == 0) return failf("the game made no blip for {:08x}", key);
    if (Status finished = finish_icon(*handle, icon); !finished) {
        if (Status removed = remove_icon(*handle); !removed) return removed;
        return failf("the blip for {:08x}: {}", key, finished.error());
    }
    set.placed.insert_or_assign(key, PlacedIcon{icon, *handle});
    switched.on.push_back(key);
    return {};
}

// Step 7: the icons that are not for sale first, then the for-sale ones, each in key order.
Status create_missing_icons(MapIconSet& set, const WantedIcons& wanted, Switched& switched) {
    for (const bool for_sale : {false, true}) {
        for (const auto& [key, icon] : wanted) {
            if ((icon.style_hash == kForSaleIconStyle) != for_sale) continue;
            if (Status created = create_icon(set, key, icon, switched); !created) return created;
        }
    }
    return {};
}

Status run_map_icons(MapIconSet& set) {
    Result<WantedIcons> wanted = find_wanted_icons();
    if (!wanted) return fail(wanted.error());
    Switched switched;
    if (Status followed = follow_placed_icons(set, *wanted, switched); !followed) return followed;
    if (Status created = create_missing_icons(set, *wanted, switched); !created) return created;
    if (!switched.off.empty() || !switched.on.empty()) {
        logf("map: blips off {}, on {}", key_list(switched.off), key_list(switched.on));
    }
    return {};
}

// The bits of a float ordered by the IEEE total order: negative values reversed below the
// positive ones.
int32_t total_order_key(float value) {
    const auto bits = std::bit_cast<int32_t>(value);
    return bits ^ ((bits >> 31) & 0x7fffffff);
}

}  // namespace

MapIconSet& map_icon_set() {
    static auto* set = new MapIconSet();
    return *set;
}

void map_icons_tick() {
    MapIconSet& set = map_icon_set();
    std::lock_guard lock(set.mutex);
    const Instant at = now();
    if (set.next_due && at < *set.next_due) return;
    set.next_due = at + kRunEvery;
    Status run = catch_no_memory("the map's icons", [&] { return run_map_icons(set); });
    if (run) {
        set.last_error.clear();
        return;
    }
    if (run.error() != set.last_error) {
        logf("map: blips not refreshed: {}", run.error());
        set.last_error = run.error();
    }
}

std::string format_sale_icon_label(const Property& place) {
    return tr_format("For sale: {}, {}", place.name, format_money(place.price.value_or(0)));
}

std::vector<PlaceDistance> sort_nearest_first(std::span<const Property* const> places,
                                              const Vector3& point, size_t count) {
    std::vector<PlaceDistance> sorted;
    sorted.reserve(places.size());
    for (const Property* place : places) {
        sorted.push_back({distance3({place->x, place->y, place->z}, point), place});
    }
    sort_keeping_ties(sorted, [](const PlaceDistance& a, const PlaceDistance& b) {
        return total_order_key(a.distance) < total_order_key(b.distance);
    });
    if (sorted.size() > count) sorted.resize(count);
    return sorted;
}

}  // namespace marrowick
