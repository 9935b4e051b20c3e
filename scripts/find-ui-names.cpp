// Finds names for the nodes of the game double's pause menu: plausible identifiers (a stem and
// a few words of a UI vocabulary, written in CamelCase, perhaps with a two-digit number last)
// whose 32-bit name hash is the value that the game's code looks for. The hash is Jenkins'
// one-at-a-time hash of the bytes with A to Z taken in lower case; every step of it can be
// undone, so the search meets in the middle: the states after the stem and the first words
// forward, the states before the last words backward from the hash.
//
// It was run once; the names it found are the double's, in sim/game/pause_menu.hpp. It is
// not part of the build:
//     g++ -O2 -std=c++20 -o /tmp/find-ui-names scripts/find-ui-names.cpp && /tmp/find-ui-names
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

uint32_t lower(char c) {
    return static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

uint32_t forward(uint32_t h, const std::string& text) {
    for (char c : text) {
        h += lower(c);
        h += h << 10;
        h ^= h >> 6;
    }
    return h;
}

uint32_t finish(uint32_t h) {
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

uint32_t undo_xor_shift(uint32_t y, int shift) {
    uint32_t x = y;
    for (int i = 0; i < 32 / shift + 1; ++i)
        x = y ^ (x >> shift);
    return x;
}

uint32_t inverse_odd(uint32_t a) {
    uint32_t x = a;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i)
        x *= 2 - a * x;
    return x;
}

// The state before `finish`.
uint32_t unfinish(uint32_t h) {
    h *= inverse_odd(32769);
    h = undo_xor_shift(h, 11);
    h *= inverse_odd(9);
    return h;
}

// The state before the bytes of `text`, given the state after them.
uint32_t backward(uint32_t h, const std::string& text) {
    for (auto c = text.rbegin(); c != text.rend(); ++c) {
        h = undo_xor_shift(h, 6);
        h *= inverse_odd(1025);
        h -= lower(*c);
    }
    return h;
}

const char* const kWords[] = {
    "Main",    "Menu",     "Page",     "Panel",   "Tab",      "Row",     "List",     "Item",
    "Entry",   "Button",   "Root",     "Host",    "Holder",   "Frame",   "Box",      "Group",
    "Slot",    "Node",     "Body",     "Content", "Area",     "Zone",    "Layer",    "View",
    "Pane",    "Block",    "Strip",    "Bar",     "Column",   "Grid",    "Stack",    "Wrap",
    "Inner",   "Outer",    "Top",      "Bottom",  "Left",     "Right",   "Center",   "Front",
    "Back",    "Base",     "Core",     "Default", "Primary",  "Alt",     "Focus",    "Hover",
    "Select",  "Active",   "Idle",     "Open",    "Link",     "Action",  "Flow",     "Event",
    "Op",      "Target",   "Handler",  "Trigger", "Label",    "Text",    "Title",    "Caption",
    "Icon",    "Image",    "Glyph",    "Sprite",  "Badge",    "Logo",    "Art",      "Nav",
    "Option",  "Options",  "Setting",  "Config",  "Counter",  "Count",   "Stat",     "Stats",
    "Value",   "Info",     "Detail",   "Header",  "Footer",   "Section", "Widget",   "Control",
    "Element", "Layout",   "Style",    "Theme",   "Color",    "Glow",    "Shadow",   "Border",
    "Edge",    "Line",     "Spacer",   "Gap",     "Margin",   "Anchor",  "Screen",   "Window",
    "Dialog",  "Popup",    "Overlay",  "Hud",     "Shell",    "Game",    "Pause",    "Resume",
    "Quit",    "Exit",     "Map",      "Journal", "Help",     "Tip",     "Hint",     "Prompt",
    "Key",     "Input",    "Pad",      "Mouse",   "Click",    "Press",   "Hold",     "Scroll",
    "Slide",   "Fade",     "Anim",     "Timer",   "Time",     "State",   "Mode",     "Type",
    "Ref",     "Set",      "Data",     "Binding", "Source",   "Model",   "Card",     "Tile",
    "Cell",    "Bullet",   "Marker",   "Arrow",   "Cursor",   "Caret",   "Mask",     "Clip",
    "Fill",    "Tint",     "Light",    "Dark",    "Small",    "Large",   "Wide",     "Tall",
    "Short",   "Long",     "First",    "Last",    "Next",     "Prev",    "Extra",    "Sub",
    "Side",    "Half",     "Full",     "Mini",    "Plain",    "Simple",  "Static",   "Live",
    "Local",   "Global",   "Shared",   "Common",  "Custom",   "Player",  "Profile",  "Save",
    "Load",    "Store",    "Online",   "Social",  "Friends",  "Career",  "Progress", "Reward",
    "Award",   "Medal",    "Trophy",   "Tally",   "Meter",    "Gauge",   "Level",    "Rank",
    "Legend",  "Brief",    "Lore",     "Gallery", "Photo",    "Media",   "Audio",    "Video",
    "Display", "Graphics", "Controls", "Access",  "Language", "Credits", "Legal",    "Notice",
    "Status",  "Alert",    "Banner",   "Ticker",  "Feed",     "Inbox",   "Mail",     "Chat",
    "Camp",    "Cloak",    "Hall",     "Lobby",   "Hub",      "Desk",    "Board",    "Shelf",
};

struct Target {
    uint32_t hash;
    const char* stem;
};

}  // namespace

int main() {
    const Target targets[] = {
        {0x88CD24F5, "Screen"},   {0x54597B31, "Pause"},   {0x3A9EDFD7, "Nav"},
        {0x1503B593, "Settings"}, {0x6649C1DA, "Counter"}, {0x59CAB10E, "Cloakhall"},
        {0xC427433C, "Action"},   {0x4A417805, "Label"},   {0x0FADAE02, "Icon"},
    };
    std::vector<std::string> words(std::begin(kWords), std::end(kWords));
    std::vector<std::string> endings{""};
    for (int n = 1; n < 100; ++n)
        endings.push_back(std::to_string(n));

    for (const Target& target : targets) {
        // Forward: the stem and two words.
        std::unordered_multimap<uint32_t, std::string> ahead;
        for (const std::string& a : words) {
            for (const std::string& b : words) {
                std::string text = std::string(target.stem) + a + b;
                ahead.emplace(forward(0, text), text);
            }
        }
        // Backward: two or three words and an ending.
        std::vector<std::string> found;
        const uint32_t last = unfinish(target.hash);
        auto meet = [&](const std::string& tail) {
            auto range = ahead.equal_range(backward(last, tail));
            for (auto it = range.first; it != range.second; ++it) {
                std::string name = it->second + tail;
                if (finish(forward(0, name)) == target.hash) found.push_back(name);
            }
        };
        for (const std::string& c : words) {
            for (const std::string& d : words) {
                for (const std::string& ending : endings)
                    meet(c + d + ending);
                for (const std::string& e : words)
                    meet(c + d + e);
            }
        }
        std::sort(found.begin(), found.end(), [](const std::string& x, const std::string& y) {
            return x.size() != y.size() ? x.size() < y.size() : x < y;
        });
        std::printf("%08x:", target.hash);
        for (size_t i = 0; i < found.size() && i < 12; ++i)
            std::printf(" %s", found[i].c_str());
        std::printf("\n");
    }
    return 0;
}
