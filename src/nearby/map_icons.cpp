// The map icons' step, and the places by distance.
//
// Sections:
//   1. The icon each row wants
//   2. The wanted icons of a run, kept between runs
//   3. Following the map
//   4. The step, the sale label and the places by distance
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

// ---- 1. The icon each row wants -----------------------------------------------------------------

constexpr Duration kRunEvery = std::chrono::seconds(5);

// What one run asks of the game at most once: the game's garage list (read into the memo's
// records) and the protagonists' inventories, each read when the first managed garage is met.
struct GarageFacts {
    std::vector<PropertySlotRecord>& garage_list;
    bool garage_list_read = false;
    std::optional<Result<std::array<uint64_t, 2>>> inventories;
};

bool is_managed_garage(const Property& row, GarageFacts& facts) {
    if (!is_managed_garage_item(row.item)) return false;
    if (!facts.garage_list_read) {
        read_game_slot_list(facts.garage_list);
        facts.garage_list_read = true;
    }
    return find_slot_flag(facts.garage_list, row.item) == 0;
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

MapIconKind home_icon_kind(const Property& row, const OwnedKeys& owned) {
    if (owned.contains(row.key)) return MapIconKind::OwnHome;
    if (row.price && is_offered(row.key)) return MapIconKind::HomeForSale;
    return MapIconKind::None;
}

MapIconKind garage_icon_kind(const Property& row, GarageFacts& facts) {
    if (!is_managed_garage(row, facts)) return MapIconKind::None;
    const std::optional<bool> held = is_garage_held(row, facts);
    if (!held) return MapIconKind::None;
    if (*held) return MapIconKind::OwnGarage;
    if (!row.price) return MapIconKind::None;
    return MapIconKind::GarageForSale;
}

MapIcon icon_of(const Property& row, std::string label, uint32_t style, uint32_t group) {
    return MapIcon{std::move(label), style, group, {row.x, row.y, row.z}};
}

MapIcon make_icon(const Property& row, MapIconKind kind) {
    switch (kind) {
        case MapIconKind::OwnHome:
            return icon_of(row, tr_format("Your home: {}", row.name), kOwnHomeIconStyle,
                           kHomeIconGroup);
        case MapIconKind::HomeForSale:
            return icon_of(row, format_sale_icon_label(row), kForSaleIconStyle, kHomeIconGroup);
        case MapIconKind::OwnGarage:
            return icon_of(row, tr_format("Your garage: {}", row.name), kOwnGarageIconStyle,
                           kGarageIconGroup);
        case MapIconKind::GarageForSale:
            return icon_of(row, format_sale_icon_label(row), kForSaleIconStyle, kGarageIconGroup);
        case MapIconKind::None:
            break;
    }
    return {};
}

// ---- 2. The wanted icons of a run, kept between runs --------------------------------------------

// The memo's copy of the property table's homes and garages, copied again only when the table
// changed; the homes' kinds are then worked out again.
void follow_property_table(WantedIconMemo& memo) {
    // Copied under the table's read lock, which is not held while the game is asked.
    PropertyRowsReadGuard table = read_property_table();
    if (memo.table_revision == table.revision()) return;
    // Set again only once the copy and its order are whole, so that a copy cut short by a
    // failed allocation is made again at the next run.
    memo.table_revision.reset();
    memo.homes_owned.reset();
    memo.key_order.clear();
    memo.rows.clear();
    for (const Property& row : *table) {
        if (row.source == PropertySource::Place) continue;
        WantedIconRow& added = memo.rows.emplace_back();
        added.row = row;
    }
    memo.key_order.resize(memo.rows.size());
    for (uint32_t at = 0; at < memo.key_order.size(); ++at)
        memo.key_order[at] = at;
    sort_keeping_ties(memo.key_order, [&](uint32_t a, uint32_t b) {
        return memo.rows[a].row.key < memo.rows[b].row.key;
    });
    memo.table_revision = table.revision();
}

// Works out each row's wanted icon into the memo. The homes' kinds follow the owned keys and
// the table, so they are worked out again only when either changed; the garages' follow the
// game and are asked on every run. A label is formatted only when its icon's kind or the
// language changed.
Status find_wanted_icons(WantedIconMemo& memo) {
    if (!is_feature_on(feature::kMapIcons)) {
        for (WantedIconRow& each : memo.rows)
            each.kind = MapIconKind::None;
        memo.homes_owned.reset();
        return {};
    }
    Result<OwnedKeys> owned = visible_owned_keys();
    if (!owned) return fail(owned.error());
    follow_property_table(memo);
    const bool homes_known = memo.homes_owned && memo.homes_owned->is_same_read(*owned);
    GarageFacts facts{memo.garage_list, false, std::nullopt};
    for (WantedIconRow& each : memo.rows) {
        if (each.row.source == PropertySource::Home) {
            if (!homes_known) each.kind = home_icon_kind(each.row, *owned);
        } else {
            each.kind = garage_icon_kind(each.row, facts);
        }
    }
    memo.homes_owned = std::move(*owned);
    const UiLanguage language = current_language();
    for (WantedIconRow& each : memo.rows) {
        if (each.kind == MapIconKind::None) continue;
        if (each.icon_kind == each.kind && each.label_language == language) continue;
        each.icon = make_icon(each.row, each.kind);
        each.icon_kind = each.kind;
        each.label_language = language;
    }
    return {};
}

// The wanted icons by key: for each key, its row of the table's last one that wants an icon.
class WantedByKey {
public:
    explicit WantedByKey(WantedIconMemo& memo) : memo_(memo) {}

    // Calls `each` with the key's wanted row, in key order.
    template <class Each>
    Status for_each(Each each) const {
        const std::vector<uint32_t>& order = memo_.key_order;
        for (size_t at = 0; at < order.size();) {
            size_t end = at + 1;
            while (end < order.size() && key_at(end) == key_at(at))
                ++end;
            if (WantedIconRow* row = last_wanted(at, end)) {
                if (Status done = each(*row); !done) return done;
            }
            at = end;
        }
        return {};
    }

    // The key's wanted row; none when the key wants no icon.
    WantedIconRow* find(PropertyKey key) const {
        const std::vector<uint32_t>& order = memo_.key_order;
        const auto first = std::partition_point(
            order.begin(), order.end(), [&](uint32_t at) { return memo_.rows[at].row.key < key; });
        auto end = first;
        while (end != order.end() && memo_.rows[*end].row.key == key)
            ++end;
        return last_wanted(static_cast<size_t>(first - order.begin()),
                           static_cast<size_t>(end - order.begin()));
    }

private:
    PropertyKey key_at(size_t at) const { return memo_.rows[memo_.key_order[at]].row.key; }
    WantedIconRow* last_wanted(size_t begin, size_t end) const {
        for (size_t at = end; at > begin; --at) {
            WantedIconRow& row = memo_.rows[memo_.key_order[at - 1]];
            if (row.kind != MapIconKind::None) return &row;
        }
        return nullptr;
    }

    WantedIconMemo& memo_;
};

// ---- 3. Following the map -----------------------------------------------------------------------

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

std::string key_list(std::span<const PropertyKey> keys) {
    std::string text = "[";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i != 0) text += ", ";
        text += fmt::format("{:08x}", keys[i]);
    }
    return text + "]";
}

// Step 6: keeps the placed icons that still exist as wanted, and marks their rows taken.
Status follow_placed_icons(MapIconSet& set, const WantedByKey& wanted) {
    for (auto placed = set.placed.begin(); placed != set.placed.end();) {
        const PropertyKey key = placed->first;
        Result<bool> exists = does_icon_exist(placed->second.handle);
        if (!exists) return fail(exists.error());
        if (*exists) {
            WantedIconRow* same = wanted.find(key);
            if (same != nullptr && same->icon == placed->second.icon) {
                same->taken = true;
                ++placed;
                continue;
            }
            if (Status removed = remove_icon(placed->second.handle); !removed) return removed;
        }
        placed = set.placed.erase(placed);
        set.memo.switched_off.push_back(key);
    }
    return {};
}

Status create_icon(MapIconSet& set, PropertyKey key, const MapIcon& icon) {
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
    set.memo.switched_on.push_back(key);
    return {};
}

// Step 7: the icons that are not for sale first, then the for-sale ones, each in key order.
Status create_missing_icons(MapIconSet& set, const WantedByKey& wanted) {
    for (const bool for_sale : {false, true}) {
        Status created = wanted.for_each([&](const WantedIconRow& each) -> Status {
            if (each.taken || (each.icon.style_hash == kForSaleIconStyle) != for_sale) return {};
            return create_icon(set, each.row.key, each.icon);
        });
        if (!created) return created;
    }
    return {};
}

Status run_map_icons(MapIconSet& set) {
    WantedIconMemo& memo = set.memo;
    memo.switched_off.clear();
    memo.switched_on.clear();
    for (WantedIconRow& each : memo.rows)
        each.taken = false;
    if (Status found = find_wanted_icons(memo); !found) return found;
    const WantedByKey wanted(memo);
    if (Status followed = follow_placed_icons(set, wanted); !followed) return followed;
    if (Status created = create_missing_icons(set, wanted); !created) return created;
    if (!memo.switched_off.empty() || !memo.switched_on.empty()) {
        logf("map: blips off {}, on {}", key_list(memo.switched_off), key_list(memo.switched_on));
    }
    return {};
}

// ---- 4. The step, the sale label and the places by distance -------------------------------------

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
    const Instant at = tick_now();
    if (!set.next_due.is_due(at)) return;  // the lock only when the run is due
    std::lock_guard lock(set.mutex);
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
