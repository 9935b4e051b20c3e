/*
 * Plays the game's side of the help-text, tip-state, withdraw, message, prompt and icon-label
 * natives. Each handler follows the addresses in its argument cells through the mod's memory,
 * reports what differs from the expected layout in `problems`, and keeps the text it could read. A
 * help text becomes a tip in `tips`, and the id answered for it is what the state and withdraw
 * natives look up later. A wrong constant is reported but does not stop a call, whereas a record
 * that cannot be read does.
 */
#include "game/world/hud.hpp"

#include <optional>

#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

constexpr uint64_t kHelpStyle = 0x658bc36b;
constexpr uint64_t kHelpStyleCells[8] = {0, 0, 0, 0xb6f1fdc2, 0, 5, 2, 3};
// Bounds the search for the terminator, so a text without one ends in a failure. The longest text
// accepted has 65535 characters, because its terminator must lie within the 65536 bytes looked at.
constexpr size_t kLongestText = 1 << 16;

// Reads one byte at a time so that nothing past the terminator is touched: a text may end right
// before memory that cannot be read.
std::optional<std::string> read_c_string(uint64_t address) {
    std::string text;
    char c = 0;
    while (text.size() < kLongestText) {
        if (!read_mod_memory(address + text.size(), &c, 1)) return std::nullopt;
        if (c == '\0') return text;
        text.push_back(c);
    }
    return std::nullopt;
}

// The text of a content record: three zero cells, then a text pair of an empty string and the
// text.
std::optional<std::string> read_content(uint64_t address, Problems& problems, const char* name) {
    // The record is 32 bytes: 24 zero bytes, then at 24 the address of the pair. The pair is two
    // addresses, the empty text's at 0 and the wanted text's at 8.
    auto content = read_mod_bytes<32>(address);
    if (!content) {
        problems.addf("{}: the content record cannot be read", name);
        return std::nullopt;
    }
    if (!all_bytes(*content, 0, 24, 0))
        problems.addf("{}: the content record's head is not 0", name);
    auto pair = read_mod_bytes<16>(bytes_value<uint64_t>(*content, 24));
    if (!pair) {
        problems.addf("{}: the text pair cannot be read", name);
        return std::nullopt;
    }
    auto empty = read_mod_bytes<1>(bytes_value<uint64_t>(*pair, 0));
    // An unreadable first text is reported like a non-empty one, and the second text is read all
    // the same.
    if (!empty || (*empty)[0] != 0) problems.addf("{}: the pair's first text is not empty", name);
    auto text = read_c_string(bytes_value<uint64_t>(*pair, 8));
    if (!text) problems.addf("{}: the text cannot be read", name);
    return text;
}

// The style record is 40 bytes: 24 zero bytes, the style word at 24 and the address of eight
// 8-byte cells at 32. Findings go to `problems` alone, so a bad style does not keep the tip from
// being made.
void check_style(uint64_t address, Problems& problems) {
    auto style = read_mod_bytes<40>(address);
    if (!style) return problems.add("help_text: the style record cannot be read");
    if (!all_bytes(*style, 0, 24, 0)) problems.add("help_text: the style record's head is not 0");
    if (bytes_value<uint64_t>(*style, 24) != kHelpStyle) {
        problems.add("help_text: the style word is not the help text's");
    }
    auto cells = read_mod_bytes<64>(bytes_value<uint64_t>(*style, 32));
    if (!cells) return problems.add("help_text: the style cells cannot be read");
    // Cell 3, for example, is read from byte 24 and must be 0xb6f1fdc2. Each differing cell gets
    // its own entry.
    for (size_t i = 0; i < 8; ++i) {
        if (bytes_value<uint64_t>(*cells, i * 8) != kHelpStyleCells[i]) {
            problems.addf("help_text: style cell {} is {:#x}", i,
                          bytes_value<uint64_t>(*cells, i * 8));
        }
    }
}

}  // namespace

// An id that no tip has is passed over without a report.
void Hud::set_state(uint32_t tip_id, TipState state) {
    if (HudTip* tip = find(tip_id)) tip->state = state;
}

// The pointer leads into `tips` and may dangle once another help text is added, so look the tip up
// again instead of keeping it.
HudTip* Hud::find(uint32_t tip_id) {
    for (HudTip& tip : tips) {
        if (tip.id == tip_id) return &tip;
    }
    return nullptr;
}

// The handlers hold `this` and `problems` by reference, so both must outlive the calls of the
// registered natives, and the Hud must not be moved.
void Hud::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kHelpText, [this, &problems](NativeContext& call) {
        // Set first, so that the early returns below leave the id 0 as the answer.
        call.results[0] = word_answer(0);
        auto request = read_mod_bytes<40>(call.arguments[0]);
        if (!request) return problems.add("help_text: the request cannot be read");
        check_style(bytes_value<uint64_t>(*request, 0), problems);
        if (!all_bytes(*request, 8, 12, 0) || !all_bytes(*request, 16, 32, 0)) {
            problems.add("help_text: the request's zero fields are not 0");
        }
        auto text = read_content(bytes_value<uint64_t>(*request, 32), problems, "help_text");
        if (!text) return;
        // The seconds on screen are the float at byte 12 of the request, between the two stretches
        // that must be zero.
        HudTip tip{0, std::move(*text), bytes_value<float>(*request, 12), new_tip_state, false};
        // A refused tip is still kept in `tips`, with the id 0, so a test can see that it was
        // asked for. Accepted ones get 0x100, 0x200 and so on.
        if (!refuse_tips) {
            tip.id = next_tip_;
            next_tip_ += 0x100;
        }
        call.results[0] = word_answer(tip.id);
        tips.push_back(std::move(tip));
    });
    // Shared by the state and withdraw natives. A wrong cell is reported, yet the low half is
    // still returned and looked up.
    auto tip_cells = [&problems](const NativeContext& call, const char* name) {
        if (call.arguments[0] != 4) problems.addf("{}: the first cell is not 4", name);
        if ((call.arguments[1] >> 32) != 0)
            problems.addf("{}: the tip's cell has a high half", name);
        return static_cast<uint32_t>(call.arguments[1]);
    };
    add_native(
        natives, problems, native::kTipState, [this, &problems, tip_cells](NativeContext& call) {
            const HudTip* tip = find(tip_cells(call, "tip_state"));
            if (tip == nullptr) problems.add("tip_state: a tip the HUD never gave");
            // An unknown tip is answered as `Over`.
            call.results[0] = word_answer(static_cast<uint32_t>(tip ? tip->state : TipState::Over));
        });
    add_native(natives, problems, native::kWithdrawTip,
               [this, &problems, tip_cells](NativeContext& call) {
                   HudTip* tip = find(tip_cells(call, "withdraw_tip"));
                   if (tip == nullptr)
                       return problems.add("withdraw_tip: a tip the HUD never gave");
                   tip->withdrawn = true;
                   tip->state = TipState::Over;
               });
    add_native(natives, problems, native::kHudMessage, [this, &problems](NativeContext& call) {
        // These are the cells after the first one, which holds the content record's address.
        const uint64_t expected[4] = {1, 1, 1, 0xffffffff};
        for (size_t i = 0; i < 4; ++i) {
            if (call.arguments[i + 1] != expected[i]) {
                problems.addf("hud_message: cell {} is {:#x}", i + 1, call.arguments[i + 1]);
            }
        }
        if (auto text = read_content(call.arguments[0], problems, "hud_message")) {
            messages.push_back(std::move(*text));
        }
    });
    // Builds a handler that files texts under the handle in the first cell. `into` is held by
    // reference, so it has to be a list that lives as long as the handler, such as a member.
    auto text_of = [&problems](std::vector<HudText>& into, const char* name) {
        return [&into, &problems, name](NativeContext& call) {
            if (auto text = read_content(call.arguments[1], problems, name)) {
                into.push_back({call.arguments[0], std::move(*text)});
            }
        };
    };
    add_native(natives, problems, native::kPromptText, text_of(prompts, "prompt_text"));
    add_native(natives, problems, native::kMapIconLabel, [this, &problems](NativeContext& call) {
        if (auto text = read_content(call.arguments[1], problems, "map_icon_label")) {
            // The text is copied here, not moved, because the callback below needs it too.
            icon_labels.push_back({call.arguments[0], *text});
            if (on_icon_label) on_icon_label(call.arguments[0], *text);
        }
    });
}

}  // namespace sim
