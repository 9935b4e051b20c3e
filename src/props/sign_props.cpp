#include "props/sign_props.hpp"

#include <algorithm>
#include <mutex>

namespace marrowick {
namespace {

struct SignProps {
    std::mutex mutex;
    std::vector<SaleSign> wanted;
    std::vector<PropertyKey> kept_keys;
    std::optional<std::vector<StandingSignProp>> standing;
};

SignProps& sign_props() {
    static auto* props = new SignProps();
    return *props;
}

void forget_standing(std::vector<StandingSignProp>& standing, PropertyKey key) {
    std::erase_if(standing, [key](const StandingSignProp& prop) { return prop.sign.key == key; });
}

}  // namespace

void set_wanted_sign_props(const std::vector<SaleSign>& signs,
                           const std::optional<SaleSign>& focused) {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    props.wanted = signs;
    if (focused) {
        std::erase_if(props.wanted, [&](const SaleSign& sign) { return sign.key == focused->key; });
        props.wanted.insert(props.wanted.begin(), *focused);
    }
    std::erase_if(props.kept_keys, [&](PropertyKey key) {
        return std::none_of(props.wanted.begin(), props.wanted.end(),
                            [key](const SaleSign& sign) { return sign.key == key; });
    });
}

bool is_sign_prop_shown(const SaleSign& sign) {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    if (!props.standing) return false;
    return std::any_of(
        props.standing->begin(), props.standing->end(),
        [&](const StandingSignProp& prop) { return prop.ready && prop.sign == sign; });
}

void record_sign_prop(const SaleSign& sign, bool ready) {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    if (!props.standing) props.standing.emplace();
    forget_standing(*props.standing, sign.key);
    props.standing->push_back({sign, ready});
}

void take_down_sign_prop(PropertyKey key) {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    if (props.standing) forget_standing(*props.standing, key);
}

void mark_sign_props_unavailable() {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    props.standing.reset();
}

void keep_sign_prop_key(PropertyKey key) {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    if (std::find(props.kept_keys.begin(), props.kept_keys.end(), key) == props.kept_keys.end()) {
        props.kept_keys.push_back(key);
    }
}

SignPropsCopy copy_sign_props() {
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    return {props.wanted, props.kept_keys, props.standing};
}

}  // namespace marrowick
