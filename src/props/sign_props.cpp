/*
 * Keeps the one global sign record and the locked operations that fill or copy it. A hand-over
 * replaces the wanted list, prunes the failed keys and raises a counter, which can later be
 * compared without waiting for the tick that holds the mutex.
 */
#include "props/sign_props.hpp"

#include <algorithm>

namespace marrowick {

SignProps& sign_props() {
    // Never destroyed: the game may still draw with a record while the process exits.
    static auto* props = new SignProps();
    return *props;
}

uint64_t set_wanted_sign_props(const std::vector<SaleSign>& signs,
                               const std::optional<SaleSign>& focused) {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    props.wanted = signs;
    // The tick asks for at most one new sign, the first eligible in this order, so the front place
    // goes first.
    if (focused) {
        std::erase_if(props.wanted, [&](const SaleSign& sign) { return sign.key == focused->key; });
        props.wanted.insert(props.wanted.begin(), *focused);
    }
    // With failed keys 7 and 9 and only 9 wanted, 7 is dropped, so its sign can be tried again
    // later.
    std::erase_if(props.failed, [&](PropertyKey key) {
        return std::none_of(props.wanted.begin(), props.wanted.end(),
                            [key](const SaleSign& sign) { return sign.key == key; });
    });
    return count_wanted_change(props);
}

uint64_t count_wanted_change(SignProps& props) {
    // A separate load and store lose no count because callers hold the mutex; the release pairs
    // with the reader's acquire.
    const uint64_t changes = props.wanted_changes.load(std::memory_order_relaxed) + 1;
    props.wanted_changes.store(changes, std::memory_order_release);
    return changes;
}

uint64_t wanted_sign_props_changes() {
    return sign_props().wanted_changes.load(std::memory_order_acquire);
}

bool is_sign_prop_shown(const SaleSign& sign) {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    if (props.disabled) return false;
    return std::any_of(props.placed.begin(), props.placed.end(),
                       [&](const SignProp& prop) { return prop.shown && prop.sign == sign; });
}

SignPropsCopy copy_sign_props() {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    SignPropsCopy copy{props.wanted, props.requested, {}, props.failed, props.unconfirmed, {},
                       props.ticks,  props.disabled};
    // Each drawable has a single owner, so only its address is copied, which may outlive it after
    // unlocking.
    for (const SignProp& prop : props.placed) {
        std::optional<uint64_t> drawable;
        if (prop.drawable) drawable = prop.drawable->address();
        copy.placed.push_back({prop.entity, prop.sign, prop.shown, prop.far, drawable});
    }
    for (const RetiringDrawable& retiring : props.retiring)
        copy.retiring.push_back(retiring.until);
    copy.textures_loaded = static_cast<size_t>(std::count_if(
        props.textures.begin(), props.textures.end(),
        [](const PropTextureRequest& texture) { return texture.object.has_value(); }));
    return copy;
}

}  // namespace marrowick
