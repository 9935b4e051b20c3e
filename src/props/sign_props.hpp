// The sign props' record: which for-sale signs are wanted in the world (the sale tick hands
// over the signs near the player), the keys that the props keep while their signs stay wanted,
// and which sign props stand. One global record behind a mutex, made on first use; every
// operation takes the mutex for its copy or change alone.
// Threads: any thread.
#pragma once

#include <optional>
#include <vector>

#include "catalogue/packs/property.hpp"
#include "sale/sign/sale_sign.hpp"

namespace marrowick {

// A sign prop in the world: the sign it stands at, and whether it is shown with its own
// drawable.
struct StandingSignProp {
    SaleSign sign;
    bool ready = false;
    bool operator==(const StandingSignProp&) const = default;
};

struct SignPropsCopy {
    std::vector<SaleSign> wanted;
    std::vector<PropertyKey> kept_keys;
    // None while the props are unavailable (at start, until the props say which stand).
    std::optional<std::vector<StandingSignProp>> standing;
};

// Replaces the wanted signs by these, in their order; a focused sign is put first in place of
// every sign of its key. Then only the kept keys that a wanted sign has stay.
// The list is copied into the record's own, whose room is kept from one hand-over to the next.
void set_wanted_sign_props(const std::vector<SaleSign>& signs,
                           const std::optional<SaleSign>& focused = std::nullopt);

// True when the standing props are known and one stands at exactly this sign, ready.
bool is_sign_prop_shown(const SaleSign& sign);

// The props' side. A sign prop stands at the sign (replacing the entry of its key), ready or
// not yet; the standing props become known.
void record_sign_prop(const SaleSign& sign, bool ready);
// The sign prop of the key was taken down.
void take_down_sign_prop(PropertyKey key);
// The props can show no sign: none stands, and none is known to until one is recorded again.
void mark_sign_props_unavailable();
// Keeps a key (a sign that failed, say) while its sign stays wanted.
void keep_sign_prop_key(PropertyKey key);

SignPropsCopy copy_sign_props();

}  // namespace marrowick
