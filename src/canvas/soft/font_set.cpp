/*
 * Turns slot numbers into loaded fonts. load_canvas_fonts asks each slot's cell, which on first
 * need runs load_slot: the slot's candidate names are looked up in the system's font file map, and
 * the first that reads and parses becomes the font. Loaded fonts are never freed, so the plain
 * pointers in a FontList stay valid for the life of the process.
 */
#include "canvas/soft/font_set.hpp"

#include <string_view>

#include "canvas/soft/font_files.hpp"
#include "lib/files.hpp"

namespace marrowick {
namespace {

// Compared as they stand with the map's lower-cased file names, so an entry with a capital letter
// would never be found.
constexpr std::string_view kRegular[] = {
    "segoeui.ttf",
    "notosans-regular.ttf",
    "notosans-regular.otf",
    "dejavusans.ttf",
    "liberationsans-regular.ttf",
    "opensans-regular.ttf",
    "roboto-regular.ttf",
    "ubuntu-r.ttf",
    "cantarell-regular.otf",
    "freesans.ttf",
};
constexpr std::string_view kSemibold[] = {
    "seguisb.ttf",         "notosans-semibold.ttf",   "notosans-semibold.otf", "notosans-bold.ttf",
    "dejavusans-bold.ttf", "liberationsans-bold.ttf", "opensans-semibold.ttf", "roboto-medium.ttf",
    "ubuntu-m.ttf",        "cantarell-bold.otf",      "freesansbold.ttf",
};
constexpr std::string_view kDisplay[] = {
    "impact.ttf",
    "anton-regular.ttf",
    "oswald-bold.ttf",
    "bebasneue-regular.ttf",
    "dejavusanscondensed-bold.ttf",
    "liberationsansnarrow-bold.ttf",
};
constexpr std::string_view kCjk[] = {
    "notosanscjk-regular.ttc",
    "notosanscjksc-regular.otf",
    "notosanscjkjp-regular.otf",
    "notosanscjkkr-regular.otf",
    "notosanscjk-medium.ttc",
    "wqy-microhei.ttc",
    "wqy-zenhei.ttc",
    "droidsansfallbackfull.ttf",
    "droidsansfallback.ttf",
    "msyh.ttc",
    "malgun.ttf",
    "yugothm.ttc",
};

const Font* load_slot(int slot) {
    const FontFileMap& files = find_system_fonts();
    for (std::string_view name : font_slot_candidates(slot)) {
        auto found = files.find(std::string(name));
        if (found == files.end()) continue;
        // A candidate that cannot be read, that is no font or that there is no memory for is
        // passed over.
        auto font = catch_no_memory(name, [&]() -> Result<std::unique_ptr<Font>> {
            auto bytes = read_file(found->second, FileKind::Picture);
            if (!bytes) return fail(bytes.error());
            return load_font(std::move(*bytes));
        });
        if (!font) continue;
        return font->release();  // kept for the whole process
    }
    // Null is kept as the slot's answer too, so a slot without a font is not searched again.
    return nullptr;
}

}  // namespace

std::span<const std::string_view> font_slot_candidates(int slot) {
    switch (slot) {
        case kRegularSlot:
            return kRegular;
        case kSemiboldSlot:
            return kSemibold;
        case kDisplaySlot:
            return kDisplay;
        case kCjkSlot:
            return kCjk;
        default:
            return {};
    }
}

FontSet& font_set() {
    static auto* set = new FontSet();
    return *set;
}

FontList load_canvas_fonts(std::span<const int> slots) {
    FontList list;
    FontSet& set = font_set();
    for (int slot : slots) {
        // Tested before the slot is used as an index. The list holds five fonts, so a longer
        // request with repeated slots stops adding there.
        if (slot < 0 || slot >= kFontSlotCount || list.count == list.fonts.size()) continue;
        const Font* font =
            set.slots[static_cast<size_t>(slot)].get_or_init([slot] { return load_slot(slot); });
        // A slot without a font leaves no gap: slots 2, 1, 0, 3 with no display font give three
        // fonts, semibold first.
        if (font != nullptr) list.fonts[list.count++] = font;
    }
    return list;
}

}  // namespace marrowick
