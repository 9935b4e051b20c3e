/*
 * Judges which pieces of a home are lamps, finds a built lamp's entity in the world and reads its
 * lights. The judgement works on values handed in: the catalogue settles a piece where it can, and
 * only an undecided one goes on to its lights reading, name and room. In the search, a candidate
 * from the model probe or from a line has to pass the same check of model and saved spot. A game
 * call that fails comes back as an error, while an entity that is not the lamp is an ordinary
 * answer with a reason, so callers must keep the two apart.
 */
#include "lamps/lamp_pieces.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "home/browser/design_catalogue.hpp"
#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "lib/letters_and_digits.hpp"
#include "lib/light_routines.hpp"
#include "lib/numbers.hpp"
#include "lib/text.hpp"
#include "natives/entity_queries.hpp"
#include "natives/game_calls.hpp"
#include "natives/model_extents.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "natives/position_cells.hpp"
#include "natives/probe.hpp"
#include "props/piece_key.hpp"

namespace marrowick {
namespace {

// Sorted, for a binary search.
constexpr std::array<uint64_t, 60> kLampModels = {
    0x09a0d144a0f5e9c6, 0x0bc2d03b8f26694c, 0x132342c7eeb5d4e3, 0x17d1f6522616c453,
    0x19215db8d4ab6aae, 0x1b1aaaa8ec59cbb0, 0x2fcd45dccef8d0c5, 0x35cc79c902245b34,
    0x36246930bc8efdaa, 0x36f08028cfc3ce3d, 0x37fa73d94f4d85dc, 0x420eb3a4618ff6f8,
    0x43b64b295d4236e7, 0x4ab6e467100191dc, 0x4f0fc6dfc279b037, 0x4f453166fa41d17e,
    0x52a1576d38ddbf97, 0x5379173911241ac2, 0x539ec21fe051a59e, 0x5b0a420bc93c830c,
    0x5c5dd3fbe570ffe9, 0x5fbfaf5625bae5bd, 0x60d960e033dd1a7a, 0x60ee0ff67cf9dd75,
    0x61f4c7db5f802a50, 0x725a9e27cfbbd59c, 0x7466528906fcf17c, 0x74fa69e8a02b7188,
    0x76bd5dd125cf3b08, 0x77a5a30844e383d0, 0x7b6178e02aee5083, 0x7e2b3f6f28c8fcf7,
    0x876e8ac60686c9bc, 0x8ab599a425f7f1dc, 0x9277ceb11ec082f3, 0x962977a7f240e27a,
    0x96f863459555c665, 0x99ab1a4e96750252, 0x9b860b24a71c8c4e, 0xa19e723408a2e419,
    0xa70d57cbc99e2931, 0xa7d1ab5ee22101a6, 0xa98aa4ffc41a4644, 0xae3e9a3fff82f498,
    0xb3b0050fd90f3e6d, 0xb7e81cb83d1f4cc7, 0xc101b6cec6215dfc, 0xc6bd7f71eabb3f0a,
    0xcbde31f1588f3ecd, 0xcfb4ad68c80e22a4, 0xd6e689d51ef2aa32, 0xd7d2bdd6378113fe,
    0xde261edfeeb3c4b0, 0xf382db93570459ff, 0xf3fd8229bf73aed6, 0xf414f0fc1e20c331,
    0xf5b32accdef53d7d, 0xf77aadbd2c6b1792, 0xfa161dcb900a9258, 0xff912a346f0a3213,
};
// A binary search over unsorted entries would miss models silently, so an entry out of order stops
// the build. Raising the size without adding an entry leaves a trailing zero, which fails here
// too.
static_assert(std::is_sorted(kLampModels.begin(), kLampModels.end()));

// Compared whole and with case, so "desk lamp" does not match. The size must equal the number of
// entries: a spare slot would be an empty view and match an empty label.
constexpr std::array<std::string_view, 7> kLampLabels = {
    "Desk lamp",  "Table lamp",    "Floor lamp",    "Chandelier",
    "Wall light", "Pendant light", "Ceiling light",
};

// Entries must be single lower-case words, since they are compared with whole words already
// lower-cased. An entry with a space or a capital could never match.
constexpr std::array<std::string_view, 26> kNoLampWords = {
    "television", "monitor",   "speaker",   "tv",     "phone",     "radio",        "clock",
    "computer",   "aquarium",  "screen",    "laptop", "fridge",    "refrigerator", "freezer",
    "console",    "microwave", "oven",      "cooker", "stove",     "dishwasher",   "washer",
    "dryer",      "sign",      "exitlight", "candle", "fireplace",
};

// A model probe's radius, and how far a found entity may stand off the saved spot.
constexpr float kModelProbeRadius = 0.1f;
// Applied to each axis, not to the straight distance: 0.03 m off on all three axes passes, though
// that is about 0.05 m in a straight line.
constexpr float kLampSpotTolerance = 0.04f;
// The lines through a lamp's box: beyond its top and bottom, and the line up's start below.
constexpr float kLineMargin = 0.12f;
constexpr float kLineUpStart = 0.6f;
constexpr uint32_t kLineProbeOption = 7;
// A switch's or a room's lamps: within 4 m across, from 1.4 m below to 2.8 m above.
constexpr float kNearAcross = 4.0f;
constexpr float kNearBelow = -1.4f;
constexpr float kNearAbove = 2.8f;

std::string format_intensities(std::span<const float> values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += fmt::format("{:.2f}", values[i]);
    }
    return text + "]";
}

// Valid only for a check that holds a text. With a distance inside, std::get throws, so callers
// first test for the float.
std::string format_lamp_reason(const LampEntityCheck& check) {
    return std::get<std::string>(check);
}

// One line through the box: what it met, or the entity it found.
struct LineAnswer {
    // When this is set the note stays empty; when it is empty the note says what the line met.
    std::optional<EntityHandle> found;
    std::string note;
};

// Sends one probe and sorts its answer three ways: nothing hit, a hit without an entity, or an
// entity that check_lamp_entity judges. Only a failed probe or check is an error; the wrong thing
// on the line becomes a note, so the caller can try its next line.
Result<LineAnswer> probe_line(std::string_view name, Vector3 from, Vector3 to, uint64_t model,
                              Vector3 saved, EntityHandle leave_out) {
    auto hit = probe_ray(from, to, leave_out, kLineProbeOption);
    if (!hit) return fail(hit.error());
    std::string met;
    // Two layers: the result says whether the probe worked, the value inside whether it hit. The
    // empty case has to be ruled out before the hit's entity or point is read.
    if (!*hit) {
        met = "nothing";
    } else if ((*hit)->entity.is_none()) {
        met = fmt::format("no entity at z {:.2f}", (*hit)->point.z);
    } else {
        auto check = check_lamp_entity((*hit)->entity, model, saved);
        if (!check) return fail(check.error());
        if (std::holds_alternative<float>(*check)) return LineAnswer{(*hit)->entity, {}};
        met = fmt::format("{} at z {:.2f}", format_lamp_reason(*check), (*hit)->point.z);
    }
    return LineAnswer{std::nullopt, fmt::format("{} meets {}", name, met)};
}

// Reads one value of the lights' records, or names the field that cannot be read.
template <class T>
Result<T> read_light_field(uint64_t address, std::string_view field) {
    // Left unset until the read fills it, and returned only after that read succeeds. The type
    // argument also sets how many bytes are read: four for uint32_t or float, eight for uint64_t.
    T value;
    if (!read_game_memory(address, &value, sizeof value)) {
        return failf("its {} cannot be read", field);
    }
    return value;
}

}  // namespace

bool is_lamp_model(uint64_t model) {
    return std::binary_search(kLampModels.begin(), kLampModels.end(), model);
}

bool is_lamp_label_text(std::string_view label) {
    return std::find(kLampLabels.begin(), kLampLabels.end(), label) != kLampLabels.end();
}

// False covers two cases: a label that names something else, and a model with no label at all.
bool is_lamp_label(uint64_t model) {
    auto label = find_design_label(model);
    return label && is_lamp_label_text(*label);
}

LampJudgement judge_lamp_by_catalogue(std::optional<std::string_view> label,
                                      bool is_furniture_lamp) {
    using Verdict = LampJudgement::Verdict;
    // The label comes before the furniture flag, so a furniture lamp model labelled "Floor lamp"
    // is still a lamp. The flag counts only for unlabelled pieces.
    if (label) {
        return {is_lamp_label_text(*label) ? Verdict::Lamp : Verdict::NotLamp,
                fmt::format("the catalogue's {}", *label)};
    }
    if (is_furniture_lamp) return {Verdict::NotLamp, "furniture the prompts work"};
    return {Verdict::Undecided, {}};
}

// Collects letters and digits into a word and looks it up when another character ends it.
// "TV-stand" gives "tv" at the hyphen and returns true at once; "Signal lamp" gives "signal" and
// "lamp", and neither is listed, as part of a word never counts.
bool is_no_lamp_name(std::string_view name) {
    std::string word;
    auto word_ends = [&] {
        // The lookup has to come before the clear, which leaves the word empty for the next one.
        const bool listed =
            std::find(kNoLampWords.begin(), kNoLampWords.end(), word) != kNoLampWords.end();
        word.clear();
        return listed;
    };
    size_t at = 0;
    while (at < name.size()) {
        // next_code_point moves `at` past the character, so the bytes from start up to `at` are
        // that whole character, even when it takes several.
        const size_t start = at;
        const char32_t c = next_code_point(name, at);
        if (is_letter_or_digit(c)) {
            for (size_t i = start; i < at; ++i) {
                const char byte = name[i];
                // Only A to Z are lowered. Bytes of multi-byte letters lie outside that range and
                // are copied unchanged.
                word.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a')
                                                          : byte);
            }
        } else if (!word.empty() && word_ends()) {
            return true;
        }
    }
    // No separator follows the last word, so it is looked up here; without this "Kitchen radio"
    // would not be recognised.
    return !word.empty() && word_ends();
}

// The flag prints as true or false: two lights at 0.8 give "full true, intensity [0.80, 0.80]",
// and none give "[]".
std::string format_lights(const Result<LampLights>& reading) {
    if (!reading) return fmt::format("lights unread ({})", reading.error());
    return fmt::format("full {}, intensity {}", reading->full,
                       format_intensities(reading->lights()));
}

// The first test that fails supplies the reason, so their order shows in the text: an unlabelled
// "Radio" without lights is reported as "no lights", not by its name. Past the catalogue step the
// verdict is always Lamp or NotLamp.
LampJudgement classify_lamp_piece(std::optional<std::string_view> label, bool is_furniture_lamp,
                                  std::optional<std::string_view> name, uint32_t room,
                                  const Result<LampLights>& reading) {
    using Verdict = LampJudgement::Verdict;
    LampJudgement judged = judge_lamp_by_catalogue(label, is_furniture_lamp);
    if (judged.verdict != Verdict::Undecided) return judged;
    // Has to come before the count is read, as a failed reading holds no lights to look at.
    if (!reading) return {Verdict::NotLamp, fmt::format("lights unread ({})", reading.error())};
    if (reading->count == 0) return {Verdict::NotLamp, "no lights"};
    // A piece whose name is not known skips this test and can still be a lamp.
    if (name && is_no_lamp_name(*name)) {
        return {Verdict::NotLamp, fmt::format("named {}, no lamp", *name)};
    }
    if (room == 0) return {Verdict::NotLamp, "in none of the home's rooms"};
    return {Verdict::Lamp,
            fmt::format("{} light{}", reading->count, reading->count == 1 ? "" : "s")};
}

// Follows a chain: the handle's index gives the entity's record, its id gives the lights record,
// and that holds a count and a list of pointers, one for each light. The reading is all or
// nothing: one field that cannot be read fails the whole, so a returned value never holds half the
// intensities.
Result<LampLights> read_lamp_lights(uint64_t image_base, EntityHandle entity) {
    // Tested before the routines are even looked up, so none of the game's code runs outside the
    // tick.
    if (!in_script_flag()) return fail("lights read outside the script tick");
    auto routines = check_light_routines(image_base);
    if (!routines) return fail(routines.error());
    const uint64_t record = call_one_value("lamps: entity", routines->first, entity.index);
    if (record == 0) return fail("no entity for the handle");
    auto flags = read_light_field<uint32_t>(record + kLampEntityFlags, "flags");
    if (!flags) return fail(flags.error());
    auto id = read_light_field<uint32_t>(record + kLampEntityId, "id");
    if (!id) return fail(id.error());
    LampLights lights;
    lights.full = (*flags & kLampFullBit) != 0;
    const uint64_t record_of_lights = call_one_value("lamps: lights", routines->second, *id);
    // An entity without a lights record is no failure: the count stays 0 and the full bit already
    // read is kept. classify_lamp_piece then says "no lights".
    if (record_of_lights == 0) return lights;
    auto count = read_light_field<uint32_t>(record_of_lights + kLightsCount, "light count");
    if (!count) return fail(count.error());
    // Must stay ahead of the list read below, which copies count times 8 bytes into an array of 16
    // slots. 16 lights fit; 17 are refused.
    if (*count > kMostLampLights) return failf("{} lights, more than a lamp has", *count);
    auto list = read_light_field<uint64_t>(record_of_lights + kLightsList, "lights");
    if (!list) return fail(list.error());
    std::array<uint64_t, kMostLampLights> each{};
    // The pointers lie side by side, so three lights are one read of 24 bytes. With a count of 0
    // the list's address is not used.
    if (*count > 0 && !read_game_memory(*list, each.data(), *count * sizeof(uint64_t))) {
        return fail("its lights cannot be read");
    }
    for (uint32_t i = 0; i < *count; ++i) {
        auto inner = read_light_field<uint64_t>(each[i] + kLightInner, "light intensity");
        if (!inner) return fail(inner.error());
        auto intensity = read_light_field<float>(*inner + kLightIntensity, "light intensity");
        if (!intensity) return fail(intensity.error());
        lights.intensities[i] = *intensity;
    }
    // Set only once every intensity is in, because lights() shows the first `count` of them.
    lights.count = *count;
    return lights;
}

// Presence is asked before model and position, so those are queried only for an entity that
// exists. Returning a float means this is the lamp, a text means it is not, and an error means the
// game could not be asked.
Result<LampEntityCheck> check_lamp_entity(EntityHandle entity, uint64_t model, Vector3 saved) {
    if (entity.is_none()) return LampEntityCheck{std::string("none")};
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return LampEntityCheck{std::string("none")};
    auto found_model = get_entity_model(entity);
    if (!found_model) return fail(found_model.error());
    if (!is_same_model_hash(*found_model, model)) {
        return LampEntityCheck{fmt::format("model {:016x}", *found_model)};
    }
    auto position = get_entity_position(entity);
    if (!position) return fail(position.error());
    // The largest axis difference: offsets of 0.03, 0.01 and 0.05 give 0.05, which is over the
    // tolerance and reads "one 0.05 m off".
    const float distance =
        std::max({std::fabs(position->x - saved.x), std::fabs(position->y - saved.y),
                  std::fabs(position->z - saved.z)});
    if (distance > kLampSpotTolerance) {
        return LampEntityCheck{fmt::format("one {:.2f} m off", distance)};
    }
    return LampEntityCheck{distance};
}

// False means gone, another model or moved away. A failed query stays an error and must not be
// taken for a lost lamp.
Result<bool> is_lamp_entity_current(EntityHandle entity, uint64_t model, Vector3 saved) {
    auto check = check_lamp_entity(entity, model, saved);
    if (!check) return fail(check.error());
    return std::holds_alternative<float>(*check);
}

// The box's middle is relative to the model's origin, so it is turned about the vertical axis
// before being added to the position. A middle 1 m along x at heading 90 lands 1 m along y; z is
// only added, as the heading does not tilt the box.
Result<std::optional<Vector3>> find_lamp_box_middle(uint64_t model, Vector3 position,
                                                    float heading_degrees) {
    auto extents = get_model_extents(static_cast<uint32_t>(model));
    if (!extents) return fail(extents.error());
    if (!*extents) return std::optional<Vector3>{};
    const Vector3 middle{((*extents)->minimum.x + (*extents)->maximum.x) / 2,
                         ((*extents)->minimum.y + (*extents)->maximum.y) / 2,
                         ((*extents)->minimum.z + (*extents)->maximum.z) / 2};
    const float turn = heading_degrees * kDegreesToRadians;
    const float s = std::sin(turn);
    const float c = std::cos(turn);
    return std::optional<Vector3>{Vector3{position.x + middle.x * c - middle.y * s,
                                          position.y + middle.x * s + middle.y * c,
                                          position.z + middle.z}};
}

// Tries the model probe first, and only if its answer fails the check places two vertical lines
// through the box. A search that finds nothing still succeeds, with notes such as "by model none,
// a line down meets nothing, a line up meets nothing". leave_out goes to the lines only, not to
// the model probe.
Result<LampFound> find_lamp_entity(uint64_t model, Vector3 saved, float heading_degrees,
                                   EntityHandle leave_out) {
    std::vector<std::string> notes;
    const auto at = position_cells(saved);
    const std::array<uint64_t, 7> arguments{at[0], at[1], float_cell(kModelProbeRadius), model, 0,
                                            0,     0};
    std::array<uint64_t, 2> result{};
    if (Status called = call_native(kObjectOfModelNative, arguments, result); !called) {
        return fail(called.error());
    }
    const EntityHandle by_model{result[0], result[1]};
    // The probe's 0.1 m radius is wider than the 0.04 m tolerance, so an entity of the right model
    // 0.07 m away can be found and must still be refused.
    auto check = check_lamp_entity(by_model, model, saved);
    if (!check) return fail(check.error());
    if (std::holds_alternative<float>(*check)) {
        return LampFound{LampFoundEntity{by_model, "its model"}};
    }
    notes.push_back(fmt::format("by model {}", format_lamp_reason(*check)));

    auto extents = get_model_extents(static_cast<uint32_t>(model));
    if (!extents) return fail(extents.error());
    // Without a box the lines have no place or length, so the search ends here as not found rather
    // than as an error.
    if (!*extents) {
        notes.emplace_back("no box for its model");
        return LampFound{LampNotFound{fmt::format("{}", fmt::join(notes, ", "))}};
    }
    const Vector3 minimum = (*extents)->minimum;
    const Vector3 maximum = (*extents)->maximum;
    // The lines run through the box's middle, not the model's origin, which may lie at its edge.
    // The turn is the one find_lamp_box_middle makes.
    const float mx = (minimum.x + maximum.x) / 2;
    const float my = (minimum.y + maximum.y) / 2;
    const float turn = heading_degrees * kDegreesToRadians;
    const float s = std::sin(turn);
    const float c = std::cos(turn);
    const float x = saved.x + mx * c - my * s;
    const float y = saved.y + mx * s + my * c;
    // For a lamp saved at z 10.0 with a box from -0.2 to 0.5, the line down runs from 10.62 to
    // 9.68, and the line up from 9.20 to 10.62.
    const float top = saved.z + maximum.z + kLineMargin;
    const float bottom = saved.z + minimum.z - kLineMargin;

    struct Line {
        std::string_view name;
        Vector3 from;
        Vector3 to;
    };
    const Line lines[] = {
        {"a line down", {x, y, top}, {x, y, bottom}},
        {"a line up", {x, y, saved.z + minimum.z - kLineUpStart}, {x, y, top}},
    };
    // The first line that finds the lamp wins. A failed probe ends the search with its error,
    // without trying the other line.
    for (const Line& line : lines) {
        auto answer = probe_line(line.name, line.from, line.to, model, saved, leave_out);
        if (!answer) return fail(answer.error());
        if (answer->found)
            return LampFound{LampFoundEntity{*answer->found, std::string(line.name)}};
        notes.push_back(std::move(answer->note));
    }
    return LampFound{LampNotFound{fmt::format("{}", fmt::join(notes, ", "))}};
}

// The arguments cannot be swapped, as the height range is lopsided: a lamp 2.5 m above the point
// is near, one 2.5 m below is not. Across is a circle: 3 m by 2 m is about 3.6 and passes, 3 m by
// 3 m is about 4.2 and does not.
bool is_near_lamp_point(Vector3 point, Vector3 lamp) {
    const float across = std::hypot(lamp.x - point.x, lamp.y - point.y);
    const float above = lamp.z - point.z;
    return across <= kNearAcross && above >= kNearBelow && above <= kNearAbove;
}

RoomMatch match_lamp_room(Vector3 lamp, uint32_t room_key, std::span<const RoomPoint> rooms) {
    // All rooms are searched for the key before any position is tried, so a near room earlier in
    // the list cannot win over the lamp's own. Key 0 stands for no room and never matches.
    if (room_key != 0 && std::any_of(rooms.begin(), rooms.end(), [room_key](const RoomPoint& r) {
            return r.key == room_key;
        })) {
        return {RoomMatch::Kind::ByRoomKey, room_key};
    }
    for (const RoomPoint& room : rooms) {
        // The lamp goes in as the point and the room's point as the lamp, so for a lamp at z 12.0
        // the room's point may lie from 10.6 to 14.8. The key stays 0: the result does not tell
        // which room was near.
        if (is_near_lamp_point(lamp, room.point)) return {RoomMatch::Kind::ByPosition, 0};
    }
    return {};
}

std::string format_room_match(const RoomMatch& match) {
    switch (match.kind) {
        case RoomMatch::Kind::ByRoomKey:
            return fmt::format("of room key {:08x}", match.key);
        case RoomMatch::Kind::ByPosition:
            return fmt::format("within {} m of it, its room holding none",
                               format_plain_float(kNearAcross));
        case RoomMatch::Kind::None:
            break;
    }
    return {};
}

}  // namespace marrowick
