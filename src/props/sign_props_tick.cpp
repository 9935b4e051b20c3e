// The props tick.
//
// Sections:
//   1. The sign objects' receiver and what the tick reads of an entity
//   2. The assets and the textures
//   3. Retiring a sign
//   4. Showing a sign
//   5. The tick
#include "props/sign_props_tick.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <variant>

#include "gates/player_gates.hpp"
#include "lib/activity_board.hpp"
#include "lib/game_image.hpp"
#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/numbers.hpp"
#include "lib/once_cell.hpp"
#include "making/creation_tasks.hpp"
#include "making/task/creation_receivers.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/game_calls.hpp"
#include "natives/native_table.hpp"
#include "natives/ped_wrappers.hpp"
#include "props/sign_props_textures.hpp"
#include "props/tracked_headings.hpp"

namespace marrowick {
namespace {

// ---- 1. The sign objects' receiver and what the tick reads of an entity --------------------

// A retired sign's record stays this many ticks: the game may still draw with it for a few
// frames.
constexpr uint64_t kRetiringTicks = 180;
// A near sign turns far beyond this distance from its front point, a far one near within the
// second: the gap keeps a player at the edge from switching it on every tick.
constexpr float kNearReach = 15.0f;
constexpr float kFarReach = 12.0f;
// A new sign object is made this far below its place, out of sight until its drawable is in.
constexpr float kBelowTheSign = 2.0f;

// On the script thread, inside the making tick. An object that could not be turned or placed is
// kept all the same: it stands where the game put it, and the failure goes into the line.
Status receive_sign_object(const MadeCreation& made) {
    const Status turned =
        set_heading_tracked(made.entity, made.task.heading_radians * kDegreesPerRadian);
    const Status placed = place_entity_at(made.entity, made.task.at);
    keep_creation_result({made.task, made.entity});
    if (!turned) return fail("not turned: " + turned.error());
    if (!placed) return fail("not placed: " + placed.error());
    return {};
}

// Where the game keeps a sign entity's drawable: the holder, and the drawable in use.
struct DrawableInUse {
    uint64_t holder = 0;
    uint64_t drawable = 0;
};

// None when the handle is not valid, the entity is not of the sign's model or its drawable
// cannot be read.
std::optional<DrawableInUse> read_drawable_in_use(const PropGameFunctions& functions,
                                                  EntityHandle entity) {
    const uint64_t address = find_entity_address(functions, entity);
    if (address < kLowestGameAddress) return std::nullopt;
    // The model information's pointer and the drawable holder's lie side by side in the entity:
    // one read gives both, and fails where either of two would.
    static_assert(kEntityDrawableHolder == kEntityModelInfo + 8);
    std::array<uint64_t, 2> pointers{};
    if (!read_game_memory(address + kEntityModelInfo, pointers.data(), sizeof pointers)) {
        return std::nullopt;
    }
    const auto [info, holder] = pointers;
    if (read_game_u64(info + kModelInfoHash) != kSignModel) return std::nullopt;
    const auto drawable = read_game_u64(holder + kHolderDrawable);
    if (!drawable || *drawable < kLowestGameAddress) return std::nullopt;
    return DrawableInUse{holder, *drawable};
}

bool has_key(const std::vector<PropertyKey>& keys, PropertyKey key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool is_requested(const SignProps& props, PropertyKey key) {
    return std::any_of(props.requested.begin(), props.requested.end(),
                       [key](const SaleSign& sign) { return sign.key == key; });
}

bool is_placed(const SignProps& props, PropertyKey key) {
    return std::any_of(props.placed.begin(), props.placed.end(),
                       [key](const SignProp& prop) { return prop.sign.key == key; });
}

// ---- 2. The assets and the textures --------------------------------------------------------

OnceCell<Result<PropGameFunctions>> prop_functions;

// Fills the texture's descriptor and names it, files its request and keeps the index.
Status ask_for_texture(PropTextureRequest& request, const PropTexture& texture,
                       const PropGameFunctions& functions, uint64_t owner) {
    const std::span<const uint8_t> png = texture.png();
    request.descriptor.fill(0);
    const auto bytes = reinterpret_cast<uint64_t>(png.data());
    const auto length = static_cast<uint32_t>(png.size());
    const uint32_t one = 1;
    const uint64_t one_word = 1;
    std::memcpy(request.descriptor.data() + kTextureDescriptorBytes, &bytes, sizeof bytes);
    std::memcpy(request.descriptor.data() + kTextureDescriptorLength, &length, sizeof length);
    std::memcpy(request.descriptor.data() + kTextureDescriptorLength + 4, &one, sizeof one);
    std::memcpy(request.descriptor.data() + kTextureDescriptorOne, &one_word, sizeof one_word);
    const auto name = reinterpret_cast<uint64_t>(texture.name.data());
    request.named =
        call_two_values("props: a texture's name", functions.texture_name, kTextureNameKind, name);
    call_three_values("props: a texture's file", functions.texture_file,
                      reinterpret_cast<uint64_t>(request.descriptor.data()), name,
                      kTextureFileFormat);
    int32_t index = -1;
    const auto answer = static_cast<uint32_t>(call_three_values(
        "props: a texture request", functions.texture_request, owner,
        reinterpret_cast<uint64_t>(&index), reinterpret_cast<uint64_t>(&request.named)));
    if (answer != kTextureRequestFiled || index < 0) {
        return failf("texture {} request failed ({})", texture.text(), answer);
    }
    request.index = index;
    return {};
}

// The loaded texture's game object, found through the texture table by its slot.
Result<uint64_t> find_loaded_texture(const PropTexture& texture, const PropGameFunctions& functions,
                                     uint32_t slot) {
    const uint64_t table = functions.texture_table;
    const auto entries = read_game_u64(table + kTextureEntries);
    const auto stride = read_game_u32(table + kTextureStride);
    const auto count = read_game_u32(table + kTextureEntryCount);
    if (!entries || !stride || !count || slot >= *count) {
        return fail("unexpected prop texture layout");
    }
    const auto record = read_game_u64(*entries + uint64_t{slot} * *stride + kTextureEntryRecord);
    const auto object = record ? read_game_u64(*record) : std::nullopt;
    const auto size = object ? read_game_u32(*object + kTextureSizeWord) : std::nullopt;
    const auto pixels = object ? read_game_u64(*object + kTexturePixels) : std::nullopt;
    if (!size || *size != texture.side * kTextureSideFactor || !pixels || *pixels == 0) {
        return fail("unexpected prop texture layout");
    }
    return *object;
}

// ---- 3. Retiring a sign --------------------------------------------------------------------

void add_failed(SignProps& props, PropertyKey key) {
    if (has_key(props.failed, key)) return;
    props.failed.push_back(key);
    count_wanted_change(props);
}

// ---- 4. Showing a sign ---------------------------------------------------------------------

// What one tick knows for the signs it shows.
struct ShowView {
    const PropAssets* assets = nullptr;
    PropTextureObjects textures;
    Vector3 player;
};

// Shows the placed sign at the wanted one; a failure is the reason to skip it. A sign whose
// drawable cannot be read stays placed, not shown, for this tick.
Status show_sign(SignProps& props, size_t index, const SaleSign& wanted, ShowView& view) {
    SignProp& prop = props.placed[index];
    const PropGameFunctions& functions = view.assets->functions;
    prop.shown = false;
    const bool move = !prop.drawable || !(prop.sign == wanted);
    if (move) {
        if (Status set = apply_entity_setting_2(prop.entity, 1); !set) return set;
    }
    const std::optional<DrawableInUse> in_use = read_drawable_in_use(functions, prop.entity);
    if (!in_use) return {};
    const bool had_record = prop.drawable != nullptr;
    if (!had_record) {
        prop.drawable = register_prop_drawable(*props.assets, in_use->drawable, view.textures);
        if (!prop.drawable) return fail("unsupported drawable or failed upload");
    }
    const float reach = prop.far ? kFarReach : kNearReach;
    const bool far = !is_near_sale_sign(wanted, view.player, reach);
    if (!swap_entity_drawable(*prop.drawable, in_use->holder, in_use->drawable,
                              far ? DrawableMode::Far : DrawableMode::Near)) {
        return fail("draw handler changed");
    }
    if (move) {
        if (Status turned = set_heading_tracked(prop.entity, wanted.heading_degrees); !turned) {
            return turned;
        }
        const Vector3 at = sign_front_point(wanted);
        if (Status placed = place_entity_at(prop.entity, at); !placed) return placed;
        prop.sign = wanted;
        logf("props: sign {:08x} at {}, {} degrees", wanted.key, format_shortest_point(at),
             format_plain_float(wanted.heading_degrees));
    }
    prop.shown = true;
    if (had_record && far == prop.far) return {};
    logf("props: {:08x} LOD {}", wanted.key, far ? "true" : "false");
    prop.far = far;
    return {};
}

// ---- 5. The tick ---------------------------------------------------------------------------

// The text replaces any before it; the tick logs it when the props were not disabled before.
void disable(SignProps& props, std::string text) {
    props.disabled = std::move(text);
}

// Step 5: the delivered objects become placed signs; a creation that failed marks its key.
void take_delivered(SignProps& props) {
    for (auto it = props.requested.begin(); it != props.requested.end();) {
        const TaggedCreation taken = take_tagged_creation(it->key);
        if (std::holds_alternative<CreationPending>(taken)) {
            ++it;
            continue;
        }
        if (const auto* entity = std::get_if<EntityHandle>(&taken)) {
            props.placed.push_back({*entity, nullptr, *it, false, false});
        } else {
            props.unconfirmed.push_back(it->key);
            logf("props: unconfirmed sign {:08x}, restart to retry this listing", it->key);
        }
        it = props.requested.erase(it);
    }
}

// Step 7: whether the player may act (both gates say yes), and where the player stands.
bool read_player(SignProps& props, Vector3& player) {
    bool may_act = false;
    auto can = can_player_act();
    if (!can) {
        disable(props, can.error());
    } else if (*can) {
        auto in_play = is_game_in_play();
        if (!in_play) {
            disable(props, in_play.error());
        } else {
            may_act = *in_play;
        }
    }
    if (props.disabled) return false;
    auto position = get_player_position();
    if (!position) {
        disable(props, position.error());
        return false;
    }
    player = *position;
    return may_act;
}

// Step 9, one placed sign.
void tend_sign(SignProps& props, size_t index, ShowView& view, bool ready) {
    const PropGameFunctions& functions = view.assets->functions;
    const EntityHandle entity = props.placed[index].entity;
    const PropertyKey key = props.placed[index].sign.key;
    bool intact = false;
    auto present = is_entity_present(entity);
    if (!present) {
        disable(props, present.error());
    } else if (*present) {
        auto model = get_entity_model(entity);
        if (!model) {
            disable(props, model.error());
        } else {
            // The model's hash is the cell's low 32 bits.
            intact = (*model & 0xFFFFFFFF) == (kSignModel & 0xFFFFFFFF);
        }
    }
    const auto wanted = std::find_if(props.wanted.begin(), props.wanted.end(),
                                     [key](const SaleSign& sign) { return sign.key == key; });
    if (intact && wanted != props.wanted.end() && !props.disabled) {
        if (!ready) return;
        const SaleSign sign = *wanted;
        const Status shown = show_sign(props, index, sign, view);
        if (shown) return;
        logf("props: skipped {:08x}, {}", key, shown.error());
        add_failed(props, key);
        if (Status retired = retire_sign_prop(props, index, functions, true); !retired) {
            disable(props, retired.error());
        }
        return;
    }
    if (Status retired = retire_sign_prop(props, index, functions, intact); !retired) {
        disable(props, retired.error());
    }
}

// Step 10: at most one new sign per tick, the first wanted one that none of the lists holds.
// The placed signs are asked first: on most ticks every wanted sign stands.
void ask_for_new_sign(SignProps& props, uint64_t image_base) {
    const auto next =
        std::find_if(props.wanted.begin(), props.wanted.end(), [&](const SaleSign& s) {
            return !is_placed(props, s.key) && !is_requested(props, s.key) &&
                   !has_key(props.failed, s.key) && !has_key(props.unconfirmed, s.key);
        });
    if (next == props.wanted.end() || is_landing_under_way() || is_creation_busy()) return;
    Vector3 at = sign_front_point(*next);
    at.z -= kBelowTheSign;
    const CreationTask task{CreationKind::TaggedObject,
                            next->key,
                            0,
                            kSignModel,
                            at,
                            next->heading_degrees * kDegreesToRadians};
    register_sign_creation_receiver();
    if (Status started = start_creation_task(image_base, task); !started) {
        disable(props, started.error());
        return;
    }
    props.requested.push_back(*next);
}

// Steps 3 to 10, under the mutex.
void run_props(SignProps& props, uint64_t image_base) {
    auto assets = get_prop_assets(props);
    if (!assets) return disable(props, assets.error());
    ++props.ticks;
    std::erase_if(props.retiring,
                  [&](const RetiringDrawable& retiring) { return retiring.until <= props.ticks; });
    take_delivered(props);
    if (props.wanted.empty() && props.placed.empty()) return;

    ShowView view;
    view.assets = *assets;
    const bool may_act = read_player(props, view.player);
    bool ready = false;
    if (may_act && !props.wanted.empty() && !props.disabled) {
        auto textures = upload_prop_textures(props, **assets);
        if (!textures) {
            disable(props, textures.error());
        } else if (*textures) {
            ready = true;
            view.textures = **textures;
        }
    }
    for (size_t i = props.placed.size(); i-- > 0;)
        tend_sign(props, i, view, ready);
    if (ready && !props.wanted.empty() && !props.disabled) ask_for_new_sign(props, image_base);
}

}  // namespace

Result<PropAssets*> get_prop_assets(SignProps& props) {
    if (!in_script_flag()) return fail("prop outside script tick");
    const uint64_t* image = sign_props_game_image().get();
    if (image == nullptr) return fail("the game image is not known yet");
    const Result<PropGameFunctions>& functions =
        prop_functions.get_or_init([&] { return check_prop_functions(*image); });
    if (!functions) return fail(functions.error());
    if (!props.assets) props.assets.emplace(PropAssets{*functions, {}, {}, false});
    return &*props.assets;
}

Result<std::optional<PropTextureObjects>> upload_prop_textures(SignProps& props,
                                                               const PropAssets& assets) {
    if (props.textures_ready) return props.textures_ready;
    const PropGameFunctions& functions = assets.functions;
    const auto owner = read_game_u64(functions.texture_requests);
    if (!owner || *owner == 0) return std::nullopt;
    for (size_t i = 0; i < kPropTextures.size(); ++i) {
        PropTextureRequest& request = props.textures[i];
        const PropTexture& texture = kPropTextures[i];
        if (request.object) continue;
        if (!request.index) {
            if (Status asked = ask_for_texture(request, texture, functions, *owner); !asked) {
                return fail(asked.error());
            }
            return std::nullopt;
        }
        const auto count = read_game_u32(*owner + kTextureRequestCount);
        const auto array = read_game_u64(*owner + kTextureRequestArray);
        if (!count || !array) return std::nullopt;
        if (static_cast<uint32_t>(*request.index) >= *count) {
            return fail("lost prop texture request");
        }
        const uint64_t entry = *array + static_cast<uint64_t>(*request.index) * kTextureRequestSize;
        const auto status = read_game_u32(entry + kTextureRequestStatus);
        const auto slot = read_game_u32(entry + kTextureRequestSlot);
        if (!status || !slot) return std::nullopt;
        if (std::find(kTextureFailures.begin(), kTextureFailures.end(), *status) !=
            kTextureFailures.end()) {
            return failf("texture {} failed ({})", texture.text(), *status);
        }
        if (*status != kTextureLoaded) return std::nullopt;
        auto object = find_loaded_texture(texture, functions, *slot & kTextureSlotMask);
        if (!object) return fail(object.error());
        request.object = *object;
    }
    log_line("props: colour, normal and specular maps ready");
    props.textures_ready = PropTextureObjects{*props.textures[0].object, *props.textures[1].object,
                                              *props.textures[2].object};
    return props.textures_ready;
}

Status retire_sign_prop(SignProps& props, size_t index, const PropGameFunctions& functions,
                        bool restore) {
    SignProp& prop = props.placed[index];
    if (restore && prop.drawable) {
        const std::optional<DrawableInUse> in_use = read_drawable_in_use(functions, prop.entity);
        if (in_use && (in_use->drawable == prop.drawable->drawable(DrawableMode::Near) ||
                       in_use->drawable == prop.drawable->drawable(DrawableMode::Far))) {
            if (!swap_entity_drawable(*prop.drawable, in_use->holder, in_use->drawable,
                                      DrawableMode::Own)) {
                return fail("could not restore the original drawable");
            }
        }
    }
    if (Status deleted = delete_entity(prop.entity); !deleted) return deleted;
    untrack_heading(prop.entity);
    logf("props: retired sign {:08x}", prop.sign.key);
    if (prop.drawable) {
        props.retiring.push_back({props.ticks + kRetiringTicks, std::move(prop.drawable)});
    }
    if (index + 1 != props.placed.size()) prop = std::move(props.placed.back());
    props.placed.pop_back();
    return {};
}

void register_sign_creation_receiver() {
    register_creation_receiver(CreationKind::TaggedObject, receive_sign_object);
}

void props_tick() {
    const uint64_t* image = sign_props_game_image().get();
    if (image == nullptr) return;
    SignProps& props = sign_props();
    std::lock_guard lock(props.mutex);
    bool was_disabled = false;
    if (!props.placed.empty() || !props.requested.empty() || !props.retiring.empty()) {
        was_disabled = props.disabled.has_value();
    } else if (props.wanted.empty() || props.disabled) {
        return;
    }
    run_props(props, *image);
    if (!was_disabled && props.disabled) logf("props: {}", *props.disabled);
}

}  // namespace marrowick
