// The sign props' record: the for-sale signs wanted in the world (the sale tick hands over the
// signs near the player), the signs whose objects were asked for, the sign objects that stand
// with their drawable records, the keys that failed while shown (kept while their signs stay
// wanted) and those whose creation failed (kept for the run), the drawable records of retired
// signs until the game can no longer hold them, the textures' requests, the props' assets and
// the text that disabled them. One global record behind its mutex, made on first use: the props
// tick holds it for its whole run, the sale tick's two operations for their copy or change.
// Threads: any thread; the props tick (sign_props_tick.hpp) on the script thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/known_build.hpp"
#include "natives/entity_handle.hpp"
#include "property_rows/property.hpp"
#include "props/drawable/prop_drawable.hpp"
#include "sale_sign/sale_sign.hpp"

namespace marrowick {

// One sign object in the world.
struct SignProp {
    EntityHandle entity;
    // The program's drawable record given to the entity; none before the first swap.
    std::unique_ptr<PropDrawableRecord> drawable;
    // The sign it was last placed at.
    SaleSign sign;
    // It carries the program's drawable and stands at its sign.
    bool shown = false;
    // The far level of detail is in use.
    bool far = false;
};

// A retired sign's drawable record, kept until the tick counter reaches `until`.
struct RetiringDrawable {
    uint64_t until = 0;
    std::unique_ptr<PropDrawableRecord> record;
};

// One texture's request: its index in the game's request list once asked for, and its game
// object once loaded.
struct PropTextureRequest {
    std::optional<int32_t> index;
    std::optional<uint64_t> object;
    // What the game was handed for the request, kept for the run: the file's descriptor and
    // the answer of the name's step.
    std::array<uint8_t, kTextureDescriptorSize> descriptor{};
    uint64_t named = 0;
};

struct SignProps {
    std::mutex mutex;
    std::vector<SaleSign> wanted;
    std::vector<SaleSign> requested;
    std::vector<SignProp> placed;
    std::vector<PropertyKey> failed;
    std::vector<PropertyKey> unconfirmed;
    std::vector<RetiringDrawable> retiring;
    // Ticks that found the assets ready.
    uint64_t ticks = 0;
    // Once set, no new sign is made and every placed sign is retired; it stays for the run.
    std::optional<std::string> disabled;
    // In the order of kPropTextures.
    std::array<PropTextureRequest, 3> textures;
    std::optional<PropTextureObjects> textures_ready;
    std::optional<PropAssets> assets;
    // How many times the wanted signs or the failed keys were changed: counted under the mutex
    // at each change, read without it (`wanted_sign_props_changes`).
    std::atomic<uint64_t> wanted_changes{0};
};

// The one record.
SignProps& sign_props();

// Counts a change of the record's wanted signs or failed keys, under its mutex; answers the new
// count.
uint64_t count_wanted_change(SignProps& props);

// Replaces the wanted signs by these, in their order; a focused sign is put first in place of
// every sign of its key. Then only the failed keys that a wanted sign has stay.
// The list is copied into the record's own, whose room is kept from one hand-over to the next.
// Answers the count of changes that this one made, read under the mutex with it.
uint64_t set_wanted_sign_props(const std::vector<SaleSign>& signs,
                               const std::optional<SaleSign>& focused = std::nullopt);

// The count of changes of the wanted signs and the failed keys so far, read without the mutex:
// while it still answers what a hand-over answered, the record holds what that hand-over left.
uint64_t wanted_sign_props_changes();

// True when the props are not disabled and a placed sign of the key stands at exactly this
// sign (position and heading compared as numbers), shown.
bool is_sign_prop_shown(const SaleSign& sign);

// What the record holds, copied, for the tests and the log.
struct PlacedSignCopy {
    EntityHandle entity;
    SaleSign sign;
    bool shown = false;
    bool far = false;
    // The drawable record's address, when it has one.
    std::optional<uint64_t> drawable;
    bool operator==(const PlacedSignCopy&) const = default;
};

struct SignPropsCopy {
    std::vector<SaleSign> wanted;
    std::vector<SaleSign> requested;
    std::vector<PlacedSignCopy> placed;
    std::vector<PropertyKey> failed;
    std::vector<PropertyKey> unconfirmed;
    // The ticks at which the retired signs' records are freed.
    std::vector<uint64_t> retiring;
    uint64_t ticks = 0;
    std::optional<std::string> disabled;
    // The textures that are loaded.
    size_t textures_loaded = 0;
};

SignPropsCopy copy_sign_props();

}  // namespace marrowick
