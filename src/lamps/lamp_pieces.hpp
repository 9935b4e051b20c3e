// Which objects of a home are lamps, and finding them in the world: the known lamp models, the
// judgement of a piece by its catalogue label, its name, its room and its lights, the search
// for a built lamp's entity (a model probe, then a line down and a line up through its box),
// the check of an entity against a lamp's saved spot, the middle of a lamp's box, the room
// match, and the reading of a lamp's lights from the game's memory through the game's own code.
// Threads: the script thread only (natives, and the lights' routines of the game's code);
// `is_lamp_model`, `judge_lamp_by_catalogue`, `classify_lamp_piece`, `match_lamp_room`,
// `is_no_lamp_name` and `format_lights` any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// One of the 60 furniture lamp models (the lamps that the fixture prompts work).
bool is_lamp_model(uint64_t model);

// The seven labels of the design catalogue that name a lamp, compared exactly.
bool is_lamp_label_text(std::string_view label);
// Whether the model's design label in the catalogue is one of the seven.
bool is_lamp_label(uint64_t model);

struct LampJudgement {
    enum class Verdict : uint8_t { Lamp, NotLamp, Undecided };
    Verdict verdict = Verdict::Undecided;
    std::string reason;
    bool operator==(const LampJudgement&) const = default;
};

// By the catalogue alone: a labelled piece is a lamp exactly when its label is a lamp label
// ("the catalogue's {}"); a furniture lamp model without a label is not one ("furniture the
// prompts work"); anything else is undecided.
LampJudgement judge_lamp_by_catalogue(std::optional<std::string_view> label,
                                      bool is_furniture_lamp);

// Whether a word of the name (its runs of letters and digits, lower-cased) is one of the words
// of things with lights that are no lamps (television, sign, fireplace, ...).
bool is_no_lamp_name(std::string_view name);

// The lights of a lamp: bit 7 of its flags word's low byte (full: its lights are on) and the
// intensity of each light.
inline constexpr size_t kMostLampLights = 16;
struct LampLights {
    bool full = false;
    std::array<float, kMostLampLights> intensities{};
    uint32_t count = 0;
    std::span<const float> lights() const { return {intensities.data(), count}; }
    bool operator==(const LampLights&) const = default;
};

// "full {}, intensity {:.2?}", or "lights unread ({})" with the failure.
std::string format_lights(const Result<LampLights>& reading);

// The whole judgement: the catalogue's first; then a failed reading ("lights unread ({})"), no
// lights ("no lights"), a no-lamp name ("named {}, no lamp"), no room ("in none of the home's
// rooms"), else a lamp with "{} light{}".
LampJudgement classify_lamp_piece(std::optional<std::string_view> label, bool is_furniture_lamp,
                                  std::optional<std::string_view> name, uint32_t room,
                                  const Result<LampLights>& reading);

// The lamp's lights, through the two routines of the game's code that turn an entity's handle
// into its record and the record's id into its lights record. Only inside the script tick.
Result<LampLights> read_lamp_lights(uint64_t image_base, EntityHandle entity);

// How far the entity stands from the lamp's saved spot (the largest difference on an axis), or
// why it is not the lamp: "none", "model {:016x}", "one {:.2} m off" (more than 0.04 m).
using LampEntityCheck = std::variant<float, std::string>;
Result<LampEntityCheck> check_lamp_entity(EntityHandle entity, uint64_t model, Vector3 saved);
// Whether the check gave a distance.
Result<bool> is_lamp_entity_current(EntityHandle entity, uint64_t model, Vector3 saved);

// The middle of the model's box turned by the heading and moved to the position; none when the
// game gives no box.
Result<std::optional<Vector3>> find_lamp_box_middle(uint64_t model, Vector3 position,
                                                    float heading_degrees);

// A built lamp's entity: by the model probe at its spot ("its model"), or by a line through its
// box down ("a line down") or up ("a line up"); else the notes of every try.
struct LampFoundEntity {
    EntityHandle entity;
    std::string how;
};
struct LampNotFound {
    std::string notes;
};
using LampFound = std::variant<LampFoundEntity, LampNotFound>;
Result<LampFound> find_lamp_entity(uint64_t model, Vector3 saved, float heading_degrees,
                                   EntityHandle leave_out);

// How a lamp belongs to a room: by its room key, by a room's point near it, or not at all.
struct RoomPoint {
    Vector3 point;
    uint32_t key = 0;
};
struct RoomMatch {
    enum class Kind : uint8_t { None, ByRoomKey, ByPosition };
    Kind kind = Kind::None;
    uint32_t key = 0;
    bool operator==(const RoomMatch&) const = default;
};
// By room key when the key is not 0 and a room has it; else by position when a room's point
// lies within 4 m on x and y and from -1.4 to 2.8 m above the lamp; else none.
RoomMatch match_lamp_room(Vector3 lamp, uint32_t room_key, std::span<const RoomPoint> rooms);
// "of room key {:08x}" or "within 4 m of it, its room holding none"; empty for none.
std::string format_room_match(const RoomMatch& match);

// Whether a point lies near another as a switch's lamps do: within 4 m on x and y, and from
// -1.4 to 2.8 m above it.
bool is_near_lamp_point(Vector3 point, Vector3 lamp);

}  // namespace marrowick
