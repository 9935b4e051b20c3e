// The game's HUD in the world: help-text tips with the states the test gives them, the HUD
// message, the texts of interaction prompts and the labels of map icons. Every request record
// is read byte by byte where the mod says it lies, at the game's own offsets; what is malformed
// is in `problems`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

inline constexpr uint64_t kHelpTextNative = native::kHelpText.hash;
inline constexpr uint64_t kTipStateNative = native::kTipState.hash;
inline constexpr uint64_t kWithdrawTipNative = native::kWithdrawTip.hash;
inline constexpr uint64_t kHudMessageNative = native::kHudMessage.hash;
inline constexpr uint64_t kPromptTextNative = native::kPromptText.hash;
inline constexpr uint64_t kMapIconLabelNative = native::kMapIconLabel.hash;

// What the tip-state native answers for a tip.
enum class TipState : uint32_t {
    Pending = 0,  // asked for, not on screen yet
    Shown = 4,    // on screen
    Over = 6,     // its time is up
    Dropped = 9,  // the HUD let it go for its own reasons
};

struct HudTip {
    uint32_t id = 0;
    std::string text;
    float display_seconds = 0;
    TipState state = TipState::Shown;
    bool withdrawn = false;
};

struct HudText {
    uint64_t handle = 0;
    std::string text;
};

struct Hud {
    // The HUD declines every new tip (it answers the id 0).
    bool refuse_tips = false;
    // The state a new tip starts in.
    TipState new_tip_state = TipState::Shown;

    std::vector<HudTip> tips;  // every tip asked for, in order
    std::vector<std::string> messages;
    std::vector<HudText> prompts;
    std::vector<HudText> icon_labels;
    // Hands each icon label to the map, when set.
    std::function<void(uint64_t handle, const std::string& text)> on_icon_label;

    void set_state(uint32_t tip_id, TipState state);
    // The tip of that id; null when the HUD never gave it.
    HudTip* find(uint32_t tip_id);

    void install(NativeRegistry& natives, Problems& problems);

private:
    uint32_t next_tip_ = 0x100;  // ids whose low byte is zero
};

}  // namespace sim
