// The Residents page.
//
// Sections:
//   1. Pictures, cards and the pencil
//   2. The overview
//   3. The kind choice and the lists
//   4. The name and the confirmation
//   5. The page
#include "directory/paint/residents_page.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "adoption/coats/coat_catalogue.hpp"
#include "canvas/soft/point.hpp"
#include "language/translations.hpp"
#include "listings/resident_rules.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kPictureFill = 0xFF54304D;
// Two rows of four. The places worked out in paint_list_step rely on it: a ninth card would start
// a third row.
constexpr uint64_t kCardsPerPage = 8;

// ---- 1. Pictures, cards and the pencil -----------------------------------------------------

// The breed's picture clipped to a rounded rectangle, or a paw on a plain card.
void draw_breed_picture(DirectoryPainter& painter, const Breed& breed, const Rect& rect) {
    if (painter.failed()) return;
    bool drawn = false;
    if (breed.picture) {
        const Rect pixels = painter.frame.to_pixels(rect);
        // The clip stays on the surface until it is cleared, so clear_clip follows the picture
        // directly, whether or not it was drawn. Left on, it would cut whatever is painted later
        // to this rectangle.
        painter.surface.clip_to_rounded_rect(pixels, 12 * painter.frame.scale);
        const Result<bool> shown = painter.surface.picture_file(*breed.picture, pixels);
        painter.surface.clear_clip();
        // Neither an error nor a false is kept in the painter, so a picture file that cannot be
        // shown costs only the picture: the page goes on with the paw.
        drawn = shown && *shown;
    }
    if (drawn) return;
    fill_layout_rect(painter, rect, kPictureFill, 12);
    const float size = 0.45f * std::min(rect.h, 280.0f);
    draw_icon(painter, DirectoryIcon::Paw, palette::kAmber, rect.x + (rect.w - size) / 2,
              rect.y + (rect.h - size) / 2, size);
}

void draw_choice_card(DirectoryPainter& painter, const Rect& rect, const DirectoryAction& action,
                      const Breed& picture, std::string_view title, std::string_view subtitle) {
    const bool focused = add_hit_region(painter, rect, action);
    fill_layout_rect(painter, rect, palette::kPanel, 14);
    // The text takes the lower part, 150 at most or 45 per cent of a low card. A card 510 high
    // keeps 510 - 150 - 10 = 350 for the picture; one 293 high has about 132 of text and 151 of
    // picture. The title shrinks with it, from 44 to about 40.
    const float text_height = std::min(150.0f, rect.h * 0.45f);
    draw_breed_picture(painter, picture,
                       {rect.x + 10, rect.y + 10, rect.w - 20, rect.h - text_height - 10});
    const float title_y = rect.y + rect.h - text_height;
    draw_heading(painter, {rect.x + 24, title_y + 8, rect.w - 48, text_height * 0.5f}, title,
                 std::min(44.0f, text_height * 0.3f));
    draw_layout_text(
        painter, {rect.x + 24, title_y + 8 + text_height * 0.5f, rect.w - 48, text_height * 0.35f},
        subtitle, palette::kMuted, std::min(24.0f, text_height * 0.2f));
    if (focused) {
        stroke_layout_rect(painter, {rect.x - 4, rect.y - 4, rect.w + 8, rect.h + 8},
                           palette::kAccent, 16, 5);
        // The badge sits across the top right corner, 11 beyond the card both upwards and to the
        // right, so it is painted after the picture and the ring.
        const Rect badge{rect.x + rect.w - 27, rect.y - 11, 38, 38};
        fill_layout_rect(painter, badge, palette::kAccent, 19);
        draw_icon(painter, DirectoryIcon::Check, palette::kInk, badge.x + 6, badge.y + 6, 26);
    } else {
        stroke_layout_rect(painter, rect, palette::kHairline, 14, 2);
    }
}

// A pencil of the size at (x, y), slanted up to the right: its body, its tip and its end.
void draw_pencil(DirectoryPainter& painter, float x, float y, float size, uint32_t colour) {
    if (painter.failed()) return;
    // Takes a point of the unit square, with (0, 0) at the top left, to pixels. to_pixels works on
    // a rectangle, so one without a size carries the point.
    const auto at = [&](float u, float v) {
        const Rect p = painter.frame.to_pixels({x + u * size, y + v * size, 0, 0});
        return Point{p.x, p.y};
    };
    // A tenth of the size, but never under one pixel, so the strokes do not fade at small scales.
    // Size 31 at a scale of 0.25 would give 0.775 and gets 1.
    const float width = std::max(1.0f, 0.1f * size * painter.frame.scale);
    const std::array<Point, 5> body = {at(0.1f, 0.9f), at(0.2f, 0.6f), at(0.75f, 0.05f),
                                       at(0.95f, 0.25f), at(0.4f, 0.8f)};
    painter.surface.polyline(body, colour, width);
    // The body ends at (0.4, 0.8) and is left open. This line closes it by going back to the point
    // at (0.1, 0.9), then runs over the body's first edge again.
    const std::array<Point, 3> tip = {at(0.4f, 0.8f), at(0.1f, 0.9f), at(0.2f, 0.6f)};
    painter.surface.polyline(tip, colour, width);
    const std::array<Point, 2> band = {at(0.62f, 0.18f), at(0.82f, 0.38f)};
    painter.surface.polyline(band, colour, width);
}

std::string breed_line(const ResidentForm& form) {
    return breed_display_name(form.breed);
}

// ---- 2. The overview -------------------------------------------------------------------------

struct Overview {
    // Null when there are no pet records. Like missing_file it refers into the painter's records,
    // so an Overview must not outlive them.
    const ResidentRecords* pets;
    const std::optional<std::string>& missing_file;  // the records' `pets_missing_file`
    ResidentSlot slot;
    PropertyKey key;
    uint8_t code;
};

void paint_status(DirectoryPainter& painter, const Overview& page) {
    std::string status;
    std::string_view detail;
    std::string detail_text;  // a detail made from a template
    // Two levels: a null pointer means no pet records, a pointer to an empty optional means
    // records without an animal in this slot. The branches below keep their order because of this:
    // *animal may be read only once page.pets is known to be set.
    const std::optional<PetRow>* animal = page.pets ? &slot_animal(*page.pets, page.slot) : nullptr;
    const bool yard = page.slot == ResidentSlot::Yard;
    if (!page.pets && page.missing_file) {
        // The way out is the player's: the program never picks between the backup and nothing.
        status = tr_format("{} is missing beside its backup", *page.missing_file);
        detail_text = tr_format("Rename the backup to {} to keep the animal, or delete the backup.",
                                *page.missing_file);
        // detail is only a view, so the finished sentence lives in detail_text, declared outside
        // this block, until it has been drawn at the end.
        detail = detail_text;
    } else if (!page.pets) {
        status = tr("Pet records unavailable");
        detail = tr("Check your profile and saved pet file.");
    } else if (!*animal) {
        status = yard ? tr("No animals live in this yard yet.") : tr("No pets live here yet.");
        detail = yard ? tr("Adoption is free. One farm animal per profile.")
                      : tr("Adoption is free. One dog or cat per profile.");
    } else {
        status = breed_line(painter.view.residents);
        switch (page.code) {
            case resident_code::kLivesHere:
                detail = tr("Assigned to this home");
                break;
            case resident_code::kMayMove:
                detail = tr("Unassigned. Choose a new home for your pet.");
                break;
            default:
                // With any other code the records decide: an animal without a home gets the advice
                // about a yard, one with a home is said to live elsewhere.
                if (!is_animal_assigned(*page.pets, **animal)) {
                    detail = tr("Choose a home with a yard for your animal.");
                } else {
                    detail = yard ? tr("Lives at another home. One farm animal per profile.")
                                  : tr("Lives at another home. One dog or cat per profile.");
                }
                break;
        }
    }
    draw_layout_text(painter, {96, 480, 835, 60}, status, palette::kCream, 38, true);
    draw_layout_text(painter, {96, 553, 840, 61}, detail, palette::kMint, 30);
}

void paint_overview_buttons(DirectoryPainter& painter, const Overview& page, bool live_here,
                            bool goodbye) {
    struct Button {
        DirectoryAction action;
        std::string label;
        bool primary;
    };
    std::vector<Button> buttons;
    // One action, kResidentsMain, stands behind adopting, renaming and moving; the code picks only
    // the label here. A code other than these three adds no main button, so the row can stay
    // empty.
    if (page.code == resident_code::kAdopt || page.code == resident_code::kLivesHere) {
        const std::string_view word =
            page.code == resident_code::kAdopt ? tr("Adopt a pet") : tr("Rename");
        buttons.push_back({make_action(action::kResidentsMain), fmt::format("    {}", word), true});
    } else if (page.code == resident_code::kMayMove) {
        buttons.push_back(
            {make_action(action::kResidentsMain), std::string(tr("Move here")), true});
    }
    if (live_here)
        buttons.push_back({make_action(action::kLiveHere), std::string(tr("Live here")), false});
    if (goodbye) {
        buttons.push_back(
            {make_action(action::kSayGoodbye), std::string(tr("Say goodbye")), false});
    }
    // Three buttons are narrowed to end at 96 + 2 * 296 + 280 = 968, just left of the picture at
    // 974. With the wider measures the third would end at 96 + 2 * 317 + 293 = 1023 and lie over
    // it.
    const bool three = buttons.size() == 3;
    for (size_t j = 0; j < buttons.size(); ++j) {
        const float x = 96.0f + static_cast<float>(j) * (three ? 296.0f : 317.0f);
        draw_button(painter, {x, 666, three ? 280.0f : 293.0f, 75}, buttons[j].action,
                    buttons[j].label, buttons[j].primary);
    }
    // The icons go into the room that the label's four spaces leave, so they are painted after the
    // buttons. Both codes put the main button first, at 96, and the fixed x of 131 counts on that.
    if (page.code == resident_code::kAdopt) {
        draw_icon(painter, DirectoryIcon::Paw, palette::kInk, 131, 687, 31);
    } else if (page.code == resident_code::kLivesHere) {
        draw_pencil(painter, 131, 687, 31, palette::kInk);
    }
}

void paint_overview(DirectoryPainter& painter, uint64_t listing) {
    const DirectoryRecords& records = painter.records;
    const DirectoryView& view = painter.view;
    const ResidentForm& form = view.residents;
    const DirectoryListing& home = records.listings[listing];
    const ResidentSlot slot = shown_slot(form);
    const ResidentRecords* pets = records.pets ? &*records.pets : nullptr;
    // Gathered once so that the status and the buttons go by the same slot and code. Without pet
    // records the code is kNothing, which leaves the main button out.
    const Overview page{
        pets, records.pets_missing_file, slot, home.key,
        pets ? classify_resident_choice(*pets, home.key, slot) : resident_code::kNothing};
    const bool animal = pets && slot_animal(*pets, slot).has_value();

    // The picture and the heading come from the form and not from the slot's record, so the form
    // must already hold the animal of the shown slot when the page is painted.
    if (animal) draw_breed_picture(painter, form.breed, {974, 185, 850, 756});
    if (offered_slots(records, listing).size() == 2) {
        // The order of the labels must follow the numbers of ResidentSlot, since j is the label's
        // index, the slot sent with the action and the value compared with the current slot.
        const std::string_view labels[] = {tr("Indoors"), tr("Yard")};
        for (uint8_t j = 0; j < 2; ++j) {
            draw_button(painter, {96.0f + 236.0f * j, 178, 220, 62},
                        DirectoryAction{action::kResidentsSlot, j, 0, 0}, labels[j],
                        static_cast<uint8_t>(slot) == j);
        }
    }
    draw_icon(painter, DirectoryIcon::Paw, palette::kMint, 99, 281, 34);
    draw_section_label(painter, 154, 275, home.name, palette::kMint);
    draw_heading(painter, {93, 330, 866, 146}, animal ? std::string_view(form.name) : tr("Pets"),
                 109);
    paint_status(painter, page);

    // Asked once for both the Live here button and the hint that says where to stand, so the two
    // cannot disagree.
    const bool live_here =
        pets && can_take_resident_action(*pets, home.key, slot, PetAction::Settle);
    paint_overview_buttons(painter, page, live_here, animal);

    const Rect hint{338, 965, 1410, 60};
    if (!view.message.empty()) {
        draw_layout_text(painter, hint, view.message, palette::kMint, 26);
    } else if (live_here) {
        draw_layout_text(painter, hint,
                         tr("Stand where your animal should live, then choose Live here."),
                         palette::kMint, 26);
    } else if (slot == ResidentSlot::Yard) {
        draw_layout_text(painter, hint,
                         tr("Your animal roams the yard while you are on foot nearby."),
                         palette::kMint, 26);
    } else {
        draw_key_sentence(painter, hint,
                          tr("Press {} at home to place a bowl or bed. Furniture is optional."),
                          palette::kMint, 26);
    }
}

// ---- 3. The kind choice and the lists ------------------------------------------------------

size_t count_names(const std::vector<Breed>& entries) {
    // Counts distinct names: entries named A, A and B give 2. The views point into entries, which
    // has to stay unchanged until the count is done.
    std::vector<std::string_view> names;
    for (const Breed& breed : entries) {
        if (std::find(names.begin(), names.end(), breed.name) == names.end()) {
            names.push_back(breed.name);
        }
    }
    return names.size();
}

std::vector<Breed> catalogue_of_kind(PetKind kind) {
    std::vector<Breed> entries;
    for (const Breed& breed : coat_catalogue()) {
        if (breed.kind == kind) entries.push_back(breed);
    }
    return entries;
}

void paint_kind_step(DirectoryPainter& painter, const DirectoryListing& home) {
    draw_section_label(painter, 96, 197, home.name, palette::kMint);
    draw_heading(painter, {92, 238, 1600, 100}, tr("Adopt a pet"), 81);
    draw_layout_text(painter, {96, 335, 1460, 44}, tr("Choose a companion for this home."),
                     palette::kMuted, 28);
    const std::vector<PetKind> kinds = offered_pet_kinds();
    const auto n = static_cast<float>(kinds.size());
    // The cards share 1728 with gaps of 36: two are 846 wide, start at 96 and 978 and end at 1824.
    // With no kinds the width is 0, which avoids a division by zero.
    const float width = n > 0 ? (1728.0f - 36.0f * (n - 1)) / n : 0.0f;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const PetKind kind = kinds[i];
        const std::vector<Breed> entries = catalogue_of_kind(kind);
        // Each offered kind needs at least one entry in the catalogue, since front() of an empty
        // vector is undefined.
        const Breed& first = entries.front();
        std::string subtitle = breed_display_name(first);
        // A first entry with a coat_key of 0 keeps its display name as the subtitle. Otherwise
        // counts replace it: breeds and coats for dogs, coats alone for other kinds.
        if (first.coat_key != 0) {
            subtitle = kind == PetKind::Dog ? tr_format("{} breeds  ·  {} coats",
                                                        count_names(entries), entries.size())
                                            : tr_format("{} coats", entries.size());
        }
        draw_choice_card(painter, {96 + static_cast<float>(i) * (width + 36), 407, width, 510},
                         DirectoryAction{action::kResidentsKind, static_cast<uint8_t>(kind), 0, 0},
                         first, kind == PetKind::Dog ? tr("Dog") : tr("Cat"), subtitle);
    }
    draw_button(painter, {1520, 959, 304, 69}, make_action(action::kEmpty), tr("Continue   →"),
                true);
}

void paint_list_step(DirectoryPainter& painter, uint8_t step) {
    const ResidentForm& form = painter.view.residents;
    const bool breeds = step == kResidentsBreedStep;
    const PetKind kind = form.breed.kind;
    const bool farm = kind == PetKind::Farm;
    std::string_view label = form.breed.name;
    std::string_view heading = tr("Choose a coat");
    if (breeds) {
        label = farm ? tr("Farm animals") : kind == PetKind::Cat ? tr("Cats") : tr("Dogs");
        heading = farm                   ? tr("Choose an animal")
                  : kind == PetKind::Cat ? tr("Choose a cat")
                                         : tr("Choose a breed");
    }
    draw_section_label(painter, 96, 175, label, palette::kMint);
    draw_heading(painter, {93, 214, 1580, 92}, heading, 73);

    const std::vector<Breed> cards = breeds ? breeds_of_kind(form) : coats_of_breed(form);
    const std::vector<Breed> entries = catalogue_of_kind(kind);
    const uint64_t n = cards.size();
    // The focus index counts only while a card has the focus, and is held to the last card. An n
    // of 0 is tested first because n - 1 would wrap. With the focus on another control the result
    // is 0.
    const uint64_t focused = painter.view.focus.kind == action::kResidentsCard
                                 ? std::min<uint64_t>(painter.view.focus.index, n ? n - 1 : 0)
                                 : 0;
    // The page is not stored but follows from the focus: card 11 gives 11 - 11 % 8 = 8, the start
    // of the second page. When the focus leaves the cards, the first page is shown.
    const uint64_t first = focused - focused % kCardsPerPage;
    // The width is 414 for four cards or more, 560 for three and the upper limit of 830 for one or
    // two. Holding n to at least 1 avoids a division by zero. n is the whole list and not the
    // page, so a short last page keeps its card size.
    const float width =
        std::min(1752.0f / static_cast<float>(std::clamp<uint64_t>(n, 1, 4)) - 24.0f, 830.0f);
    // More than four cards get a fixed height so that two rows fit: they start at 321 and 636, and
    // the second ends at 929, above the buttons at 959. A single row is centred on 620 instead;
    // four cards are about 331 high and start near 454.
    const float height = n > 4 ? 293.0f : 0.58f * width + 91.0f;
    for (uint64_t i = first; i < std::min(n, first + kCardsPerPage); ++i) {
        const uint64_t on_page = i - first;
        const float x = 96.0f + static_cast<float>(on_page % 4) * (width + 24.0f);
        const float y = n < 5 ? 620.0f - height / 2.0f
                              : 321.0f + static_cast<float>(on_page / 4) * (height + 22.0f);
        const Breed& card = cards[i];
        std::string title = card.name;
        std::string subtitle;
        if (farm) {
            subtitle = tr("Lives in the yard");
        } else if (breeds) {
            const auto coats = std::count_if(entries.begin(), entries.end(),
                                             [&](const Breed& b) { return b.name == card.name; });
            subtitle = tr_format("{} coats", coats);
        } else {
            title = card.coat;
            subtitle = card.name;
        }
        // i counts through the whole list, across pages, and the paging above reads focus.index in
        // the same way.
        draw_choice_card(painter, {x, y, width, height},
                         DirectoryAction{action::kResidentsCard, 0, 0, i}, card, title, subtitle);
    }
    if (n > kCardsPerPage) {
        draw_button(painter, {778, 963, 78, 61}, DirectoryAction{action::kPageStep, 0, -1, 0}, "‹",
                    false);
        draw_button(painter, {1064, 963, 78, 61}, DirectoryAction{action::kPageStep, 0, 1, 0}, "›",
                    false);
        // Rounds up: 17 cards give (17 + 7) / 8 = 3 pages.
        const uint64_t pages = (n + kCardsPerPage - 1) / kCardsPerPage;
        draw_layout_text(painter, {856, 963, 208, 61},
                         fmt::format("{}  /  {}", first / kCardsPerPage + 1, pages),
                         palette::kCream, 26, true, TextAlign::Centre);
    }
    // The label names the next step: the coats after a breed list, the name after a coat list.
    // Farm animals go from their list straight to the name.
    draw_button(painter, {1520, 959, 304, 69}, make_action(action::kEmpty),
                breeds && !farm ? tr("View coats   →") : tr("Name pet   →"), true);
}

// ---- 4. The name and the confirmation --------------------------------------------------------

std::string_view section_of(PetAction chosen) {
    switch (chosen) {
        case PetAction::Adopt:
            return tr("Adoption");
        case PetAction::Rename:
            return tr("Rename");
        case PetAction::Rehome:
            return tr("New home");
        case PetAction::Release:
            return tr("Goodbye");
        case PetAction::Settle:
            return tr("New spot");
    }
    return tr("Adoption");
}

void paint_naming_step(DirectoryPainter& painter) {
    const DirectoryView& view = painter.view;
    const ResidentForm& form = view.residents;
    draw_heading(painter, {266, 347, 780, 100},
                 form.action == PetAction::Rename ? tr("Rename your pet") : tr("Name your pet"),
                 74);
    draw_layout_text(painter, {266, 452, 764, 49}, breed_line(form), palette::kMuted, 28);
    const Rect field{266, 516, 769, 85};
    fill_layout_rect(painter, field, palette::kInk, 9);
    stroke_layout_rect(painter, field, palette::kAccent, 9, 3);
    draw_layout_text(painter, {281, 531, 739, 55}, form.name,
                     form.fresh_name ? palette::kMint : palette::kCream, 37, true);
    if (!view.message.empty()) {
        draw_layout_text(painter, {266, 620, 793, 57}, view.message, palette::kAmber, 25);
    } else {
        draw_layout_text(painter, {266, 620, 793, 57},
                         tr("Type up to 16 characters or use  ←  →  for suggestions."),
                         palette::kMuted, 25);
    }
    draw_button(painter, {266, 719, 307, 76}, make_action(action::kResidentsMain), tr("Review   →"),
                true);
}

void paint_review_step(DirectoryPainter& painter, const DirectoryListing& home) {
    const DirectoryView& view = painter.view;
    const ResidentForm& form = view.residents;
    std::string heading;
    std::string_view confirm;
    // Stays empty for Adopt and Rehome, which get a sentence by slot after the switch. confirm has
    // no such fallback, so a new action must set it in its own case.
    std::string_view note;
    switch (form.action) {
        case PetAction::Adopt:
            heading = tr_format("Bring {} home?", form.name);
            confirm = tr("Adopt");
            break;
        case PetAction::Rename:
            heading = tr_format("Rename to {}?", form.name);
            confirm = tr("Save name");
            note = tr("Your pet stays at this home.");
            break;
        case PetAction::Rehome:
            heading = tr_format("Move {} here?", form.name);
            confirm = tr("Move here");
            break;
        case PetAction::Release:
            heading = tr_format("Say goodbye to {}?", form.name);
            confirm = tr("Say goodbye");
            note = tr("Your pet goes to a new family. You can adopt again.");
            break;
        case PetAction::Settle:
            heading = tr_format("Keep {} here?", form.name);
            confirm = tr("Live here");
            note = tr("Your animal lives where you stand in this yard.");
            break;
    }
    if (note.empty()) {
        note = shown_slot(form) == ResidentSlot::Yard
                   ? tr("Meet your animal in the yard.")
                   : tr("Meet your pet inside when the room is ready.");
    }
    draw_heading(painter, {266, 347, 780, 100}, heading, 68);
    struct Line {
        std::string_view label;
        std::string value;
    };
    std::vector<Line> lines = {{tr("Pet"), form.name}, {tr("Look"), breed_line(form)}};
    // An animal that is released gets no Home row. With three rows, at 451, 506 and 561, the last
    // rule is at 613, right above the note at 619, so a fourth row would run into the note.
    if (form.action != PetAction::Release) lines.push_back({tr("Home"), home.name});
    for (size_t i = 0; i < lines.size(); ++i) {
        const float y = 451.0f + 55.0f * static_cast<float>(i);
        draw_layout_text(painter, {266, y, 112, 49}, lines[i].label, palette::kMuted, 26);
        draw_layout_text(painter, {378, y, 655, 49}, lines[i].value, palette::kCream, 25, true,
                         TextAlign::Right);
        fill_layout_rect(painter, {266, y + 52, 764, 1}, palette::kHairline, 0);
    }
    if (!view.message.empty()) {
        draw_layout_text(painter, {266, 619, 794, 57}, view.message, palette::kAmber, 25);
    } else {
        draw_layout_text(painter, {266, 619, 794, 57}, note, palette::kMuted, 25);
    }
    const DirectoryAction cancel = make_action(action::kCancel);
    const DirectoryAction confirmed = make_action(action::kConfirm);
    // Neither button is primary by itself: the style follows the focus, so at most the button that
    // would be chosen stands out.
    draw_button(painter, {266, 719, 337, 76}, cancel, tr("Cancel"), painter.is_focused(cancel));
    draw_button(painter, {627, 719, 408, 76}, confirmed, confirm, painter.is_focused(confirmed));
}

}  // namespace

// ---- 5. The page -----------------------------------------------------------------------------

Status paint_residents_tab(DirectoryPainter& painter, const DirectoryArt&, uint64_t listing,
                           uint8_t step) {
    const DirectoryListing& home = painter.records.listings[listing];
    switch (step) {
        case kResidentsOverviewStep:
            paint_overview(painter, listing);
            break;
        case kResidentsKindStep:
            paint_kind_step(painter, home);
            break;
        case kResidentsBreedStep:
        case kResidentsCoatStep:
            paint_list_step(painter, step);
            break;
        case kResidentsNamingStep:
        // Both steps share one card. The picture reaches the card's right edge at 1723, so the
        // border is painted after it; the texts follow and keep to the left of the picture, which
        // starts at 1110.
        case kResidentsReviewStep: {
            const ResidentForm& form = painter.view.residents;
            const Rect card{197, 216, 1526, 659};
            fill_layout_rect(painter, card, palette::kPanel, 16);
            draw_breed_picture(painter, form.breed, {1110, 216, 613, 659});
            stroke_layout_rect(painter, card, palette::kHairline, 16, 1);
            draw_icon(painter, DirectoryIcon::Paw, palette::kMint, 266, 298, 35);
            draw_section_label(painter, 321, 293, section_of(form.action), palette::kMint);
            if (step == kResidentsNamingStep) {
                paint_naming_step(painter);
            } else {
                paint_review_step(painter, home);
            }
            break;
        }
        default:
            // An unknown step paints nothing and is not reported as a failure.
            break;
    }
    return painter.failure;
}

}  // namespace marrowick
