// The survey of the lamps and switches of the owned place the player is in.
//
// Sections:
//   1. Texts and small tests
//   2. The lamps of the sets, the presets' objects and the saved pieces
//   3. The built pieces
//   4. The summary of a place
//   5. The pass
//   6. What the switches work
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "built/model_hides.hpp"
#include "home/browser/design_catalogue.hpp"
#include "interiors/interior_pool.hpp"
#include "lamps/lamp_pieces.hpp"
#include "lamps/lamps_state.hpp"
#include "lib/log.hpp"
#include "natives/entity_queries.hpp"
#include "natives/entity_sets.hpp"
#include "natives/model_extents.hpp"
#include "natives/pose.hpp"
#include "placing/placed_objects.hpp"
#include "props/furnishings.hpp"
#include "props/piece_key.hpp"

namespace marrowick {
namespace {

// ---- 1. Texts and small tests ------------------------------------------------------------

constexpr uint32_t kLookupsEachPass = 32;
// Equals the largest value of the eight-bit lookup count, which saturates there, so a piece with a
// catalogue label is looked for again in up to 255 survey generations before the walk gives up on
// it.
constexpr uint8_t kLookupsOfADesign = 255;
// A piece without a catalogue label that is not found on its first lookup gets two more, in later
// generations; after the third its NotFound verdict stands until the place changes.
constexpr uint8_t kLookupsOfAPiece = 3;
constexpr float kLargestLampSide = 2.5f;
constexpr size_t kMostFoundLines = 64;
constexpr size_t kMostNotFoundLines = 24;
constexpr size_t kMostSwitchLamps = 8;
constexpr float kNearSwitch = 2.0f;
// A piece that hangs from its origin: its box reaches below it and ends at it.
constexpr float kBelowOrigin = -0.005f;
// The tolerance works both ways around the origin: a box from -0.60 to 0.02 in z counts as
// hanging, while one from -0.60 to 0.30 does not.
constexpr float kTopAtOrigin = 0.05f;

// Compared with the `word` of a built piece, not with its model. The search is linear, so the
// order of the entries does not matter.
constexpr std::array<uint32_t, 15> kSwitchNames = {
    0x13f93b2b, 0x2dd3116e, 0x3c8c2ee0, 0x452c3ef4, 0x6de074d8, 0x77044130, 0x856d1e19, 0x905bd552,
    0x93d3bae6, 0xa6c12244, 0xb70fa615, 0xbbde4c7e, 0xc8ddc9b1, 0xc9e8e893, 0xe197d669,
};

bool is_switch_name(uint32_t name) {
    return std::find(kSwitchNames.begin(), kSwitchNames.end(), name) != kSwitchNames.end();
}

bool has_label(uint64_t model) {
    return find_design_label(model).has_value();
}

std::string label_prefix(uint64_t model) {
    auto label = find_design_label(model);
    return label ? fmt::format("{} ", *label) : std::string();
}

// The key under which `touched` holds a lamp. Both halves of the handle take part, so two handles
// that share an index but differ in tag have separate entries.
std::pair<uint64_t, uint64_t> key_of(EntityHandle entity) {
    return {entity.index, entity.tag};
}

// Compares the entity alone, not the model or the source. The survey adds sets first, then placed
// objects, saved pieces and built pieces, so an entity that several sources name stays with the
// first of them.
bool is_listed(const std::vector<LampRecord>& lamps, EntityHandle entity) {
    return std::any_of(lamps.begin(), lamps.end(),
                       [&](const LampRecord& lamp) { return lamp.entity == entity; });
}

// ---- 2. The lamps of the sets, the presets' objects and the saved pieces -----------------

Result<uint32_t> add_set_lamps(std::vector<LampRecord>& lamps, uint64_t image_base,
                               uint32_t interior) {
    // Two layers of answer: a failed read ends the survey, while a read that succeeds but holds no
    // sets is an ordinary interior and adds zero lamps.
    auto sets = read_interior_sets(image_base, interior);
    if (!sets) return fail(sets.error());
    uint32_t added = 0;
    if (!*sets) return added;
    for (uint32_t set : (*sets)->active) {
        // A set is followed only when its hash is both active and among the interior's defined
        // sets; an active hash without a definition is skipped, not treated as an error.
        const bool defined =
            std::any_of((*sets)->defined.begin(), (*sets)->defined.end(),
                        [set](const DefinedSet& each) { return each.hash == set; });
        if (!defined) continue;
        auto entries = read_set_entity_array(interior, set);
        if (!entries) return fail(entries.error());
        for (const EntityListEntry& entry : *entries) {
            const EntityHandle entity{entry.first, entry.second};
            // Empty entries are dropped before the model query, so that no native is asked about a
            // zero handle.
            if (entity.is_none()) continue;
            auto cell = get_entity_model(entity);
            if (!cell) return fail(cell.error());
            // The game names a model by the low half of the native's cell (piece_key.hpp).
            const uint64_t model = static_cast<uint32_t>(*cell);
            // The label test runs on the narrowed model. Passing no found-by text marks the lamp
            // as not built, which keeps it out of everything the switches select.
            auto lamp = add_lamp(lamps, entity, model, is_lamp_label(model), std::nullopt);
            if (!lamp) return fail(lamp.error());
            added += *lamp ? 1 : 0;
        }
    }
    return added;
}

// The presets' objects of the place that stand settled in a room (also called the placed
// objects' list of the place).
Result<uint32_t> add_placed_lamps(std::vector<LampRecord>& lamps, const LampPlace& place) {
    uint32_t added = 0;
    for (const SettledObject& object : find_settled_objects(place.key)) {
        auto present = is_entity_present(object.entity);
        if (!present) return fail(present.error());
        // An object that has gone since it was settled is skipped rather than failing the pass.
        // The check comes before the model and interior queries, which are about the live entity.
        if (!*present) continue;
        auto model = get_entity_model(object.entity);
        if (!model) return fail(model.error());
        // The handle may by now belong to something else, so the live model must still match the
        // recorded one before the entity is taken for this object.
        if (!is_same_model_hash(*model, object.model)) continue;
        auto interior = get_entity_interior(object.entity);
        if (!interior) return fail(interior.error());
        // The settled objects are found by the place's key; this keeps those that stand in the
        // very interior being surveyed.
        if (*interior != place.interior) continue;
        auto lamp =
            add_lamp(lamps, object.entity, object.model, is_lamp_label(object.model), std::nullopt);
        if (!lamp) return fail(lamp.error());
        added += *lamp ? 1 : 0;
    }
    return added;
}

// ---- 3. The built pieces -----------------------------------------------------------------

// What one pass keeps while it walks the built pieces.
struct BuiltWalk {
    // The walk holds references to the survey's own locals and to the state, so it must not
    // outlive the `survey_lamps` call that makes it.
    LampsState& state;
    uint64_t image_base;
    EntityHandle player;
    std::vector<LampRecord>& lamps;
    std::vector<std::string>& notes;
    // Shared by all pieces of one pass and counted down once for each finished lookup, whatever
    // its outcome. Pieces settled by a stored verdict or ruled out by label or size cost nothing.
    uint32_t budget = kLookupsEachPass;
    // Set when at least one piece wanted a lookup after the budget ran out; the survey copies it
    // to `pending`.
    bool waited = false;
};

// The lookup of one piece: its verdict, stored, and the lamp added.
Status look_up_piece(BuiltWalk& walk, uint64_t index, const InteriorEntity& piece, const Pose& pose,
                     bool is_switch, uint8_t earlier_lookups) {
    // No verdict is written here, so the piece comes back in the next pass in the state it had.
    // With 80 pieces to look up, the first pass settles 32, the second 32 and the third 16, and
    // only the third leaves the walk not waiting.
    if (walk.budget == 0) {
        walk.waited = true;
        return {};
    }
    auto found = find_lamp_entity(piece.model, pose.at, pose.heading_degrees, walk.player);
    if (!found) return fail(found.error());
    PieceVerdict verdict;
    verdict.model = piece.model;
    verdict.position = pose.at;
    verdict.is_switch = is_switch;
    if (const auto* missing = std::get_if<LampNotFound>(&*found)) {
        verdict.kind = PieceVerdict::Kind::NotFound;
        verdict.reason = missing->notes;
        // Remembers in which generation the lookup failed, so that the passes which merely
        // continue a pending one do not try the same piece again.
        verdict.generation = walk.state.generation;
        // The addition is done in int and capped before narrowing: 255 + 1 gives 255 here, where a
        // plain eight-bit count would wrap to 0 and start the lookups afresh.
        verdict.lookups = static_cast<uint8_t>(std::min(earlier_lookups + 1, 255));
    } else {
        const auto& entity = std::get<LampFoundEntity>(*found);
        auto room = get_entity_room(entity.entity);
        if (!room) return fail(room.error());
        // Unlike the reads around it, a failure here does not end the pass. The result goes whole
        // to `classify_lamp_piece`, which can tell a failed reading from zero lights, while the
        // verdict records 0.
        const Result<LampLights> lights = read_lamp_lights(walk.image_base, entity.entity);
        verdict.entity = entity.entity;
        verdict.found_by = entity.how;
        verdict.room = *room;
        verdict.lights = lights ? lights->count : 0;
        // A switch is looked up for its room, not to be lit. The LeftOut verdict keeps that room
        // and the found-by text, and `switch_room_key` reads both from it later.
        if (is_switch) {
            verdict.kind = PieceVerdict::Kind::LeftOut;
            verdict.reason = "a light switch";
        } else {
            auto label = find_design_label(piece.model);
            auto furnishing = find_furnishing(piece.model);
            std::optional<std::string_view> name;
            if (furnishing) name = furnishing->label;
            LampJudgement judged =
                classify_lamp_piece(label, is_lamp_model(piece.model), name, *room, lights);
            verdict.kind = judged.verdict == LampJudgement::Verdict::Lamp
                               ? PieceVerdict::Kind::Lamp
                               : PieceVerdict::Kind::LeftOut;
            verdict.reason = std::move(judged.reason);
        }
        // Whether the lamp was really added is not checked here. The verdict says Lamp even when
        // the entity is hidden or already listed, and the next pass that walks this piece notes it
        // then.
        if (verdict.kind == PieceVerdict::Kind::Lamp) {
            auto added = add_lamp(walk.lamps, entity.entity, piece.model, true,
                                  std::pair{entity.how, *room});
            if (!added) return fail(added.error());
        }
    }
    // Until the summary has been logged, new verdicts stay silent, because the summary prints them
    // all together. After it, a late or repeated lookup gets its own line, which the survey logs
    // at its end.
    if (walk.state.reported) {
        auto line = format_piece_report(verdict);
        if (!line) return fail(line.error());
        if (*line) walk.notes.push_back(std::move(**line));
    }
    // Stored last, after the line has been made from it, because the move empties it. The failure
    // returns above leave the earlier verdict, or none, in place, so the piece is looked up again.
    walk.state.verdicts[index] = std::move(verdict);
    --walk.budget;
    return {};
}

// Settles one piece in a single pass: a switch is recorded, a hidden piece is dropped, a known
// verdict is reused or renewed, and a new piece goes through the label and size tests before it
// may spend a lookup. Calls must use the same index for the same piece as long as the place stays
// the same.
Status walk_built_piece(BuiltWalk& walk, uint64_t index, const InteriorEntity& piece,
                        const Pose& pose) {
    LampsState& state = walk.state;
    const bool is_switch = is_switch_name(piece.word);
    // Runs in every pass, before the stored verdict is consulted, since the survey empties the
    // switch list each time and a verdict alone would not bring the switch back.
    if (is_switch) {
        auto middle = find_lamp_box_middle(piece.model, pose.at, pose.heading_degrees);
        if (!middle) return fail(middle.error());
        // The index links the record to its entry in `verdicts`; the room of the switch is reached
        // through it.
        state.switches.push_back({*middle, index, piece.model, piece.word, pose.at});
    } else if (is_model_hidden_near(piece.model, pose.at)) {
        return {};  // the owner's edit hides it: no piece at all
    }

    // A stored verdict spares most pieces any further lookup. Only a lamp whose entity is no
    // longer current, or a failed lookup in a newer generation, goes back to `look_up_piece`.
    auto known = state.verdicts.find(index);
    if (known != state.verdicts.end()) {
        PieceVerdict& verdict = known->second;
        switch (verdict.kind) {
            case PieceVerdict::Kind::NotLookedFor:
            case PieceVerdict::Kind::LeftOut:
                return {};
            case PieceVerdict::Kind::Lamp: {
                // The entity is checked against the model and the piece's position before it is
                // used again, because a handle kept from an earlier pass may no longer stand for
                // this piece.
                auto current = is_lamp_entity_current(verdict.entity, verdict.model, pose.at);
                if (!current) return fail(current.error());
                // Starts the count at 1, as if one lookup had already failed. If this one fails
                // too, the count becomes 2, and a piece without a label then has a single try left
                // under its limit of 3.
                if (!*current) return look_up_piece(walk, index, piece, pose, is_switch, 1);
                auto added = add_lamp(walk.lamps, verdict.entity, verdict.model, true,
                                      std::pair{verdict.found_by, verdict.room});
                if (!added) return fail(added.error());
                // The insertion doubles as the once-only test: the note is made when the index is
                // new to the set, and the set is emptied when the place changes. Without it the
                // same line would come with every pass.
                if (!*added && state.not_shown.insert(index).second) {
                    walk.notes.push_back(fmt::format(
                        "lamps:   built {:016x} at {}: found by {}, but not shown or listed "
                        "already, left as it is",
                        verdict.model, format_position(pose.at), verdict.found_by));
                }
                return {};
            }
            case PieceVerdict::Kind::NotFound: {
                // The generation moves on only in timed passes, so a failed piece is not tried
                // twice within one generation and cannot use up the budget of pieces still
                // waiting.
                if (verdict.generation == state.generation) return {};
                const uint8_t limit = has_label(piece.model) ? kLookupsOfADesign : kLookupsOfAPiece;
                if (verdict.lookups >= limit) return {};
                return look_up_piece(walk, index, piece, pose, is_switch, verdict.lookups);
            }
        }
        return {};
    }
    // Switches pass by the catalogue and size tests, which would leave them without a room; they
    // go straight to the lookup.
    if (!is_switch) {
        const LampJudgement judged =
            judge_lamp_by_catalogue(find_design_label(piece.model), is_lamp_model(piece.model));
        std::optional<std::string> left_out;
        if (judged.verdict == LampJudgement::Verdict::NotLamp) {
            left_out = judged.reason;
        } else if (judged.verdict == LampJudgement::Verdict::Undecided) {
            // The box is asked for only when the catalogue cannot decide. The cast passes the low
            // 32 bits of the model, the form in which the game names it.
            auto extents = get_model_extents(static_cast<uint32_t>(piece.model));
            if (!extents) return fail(extents.error());
            if (!*extents) {
                left_out = "no box";
            } else {
                const Vector3 low = (*extents)->minimum;
                const Vector3 high = (*extents)->maximum;
                // One side over the limit is enough. A piece of 0.4 by 0.4 by 3.0 is left out,
                // while one whose longest side is exactly 2.5 still goes on to the lookup.
                if (high.x - low.x > kLargestLampSide || high.y - low.y > kLargestLampSide ||
                    high.z - low.z > kLargestLampSide) {
                    left_out = "bigger than a lamp";
                }
            }
        }
        if (left_out) {
            PieceVerdict verdict;
            verdict.kind = PieceVerdict::Kind::NotLookedFor;
            verdict.reason = std::move(*left_out);
            verdict.model = piece.model;
            verdict.position = pose.at;
            // Storing the refusal makes it last: later passes return at the known verdict without
            // asking for the label or the box again, until the place changes.
            state.verdicts[index] = std::move(verdict);
            return {};
        }
    }
    return look_up_piece(walk, index, piece, pose, is_switch, 0);
}

// ---- 4. The summary of a place -----------------------------------------------------------

struct SourceCounts {
    // These count lamps actually added, so an entity that an earlier source had already listed, or
    // that is not visible, is missing from the later source's number.
    uint32_t sets = 0;
    uint32_t placed = 0;
    uint32_t saved = 0;
};

std::string format_switch_lamps(const LampsState& state, const LampSelector& selector) {
    std::vector<std::string> named;
    size_t count = 0;
    for (const LampRecord& lamp : state.lamps) {
        if (!lamp.is_built() || !is_selected(selector, lamp)) continue;
        // The count goes on past the cap while the names stop at it: with 11 matching lamps the
        // text names 8 and ends with "and 3 more".
        if (count++ < kMostSwitchLamps) {
            named.push_back(
                fmt::format("{:016x} at {}", lamp.model, format_position(lamp.position)));
        }
    }
    std::string text = fmt::format("sets the {} built lamps {}: {}", count,
                                   format_selector(selector), fmt::join(named, ", "));
    if (count > kMostSwitchLamps) text += fmt::format(" and {} more", count - kMostSwitchLamps);
    return text;
}

Status log_summary(const LampsState& state, const SourceCounts& sources) {
    uint32_t pieces = 0, lamps = 0, designs = 0, lit_left = 0, dark_left = 0, missing = 0,
             unlooked = 0;
    // Counts each piece under exactly one kind, so the five groups in the summary line add up to
    // the number of built pieces. Switches stay out of that sum and are counted from their own
    // list.
    for (const auto& [index, verdict] : state.verdicts) {
        if (verdict.is_switch) continue;
        ++pieces;
        switch (verdict.kind) {
            case PieceVerdict::Kind::Lamp:
                ++lamps;
                designs += has_label(verdict.model) ? 1 : 0;
                break;
            case PieceVerdict::Kind::LeftOut:
                // A failed reading of the lights is stored as 0, so such a piece falls in the
                // group without lights.
                ++(verdict.lights > 0 ? lit_left : dark_left);
                break;
            case PieceVerdict::Kind::NotFound:
                ++missing;
                break;
            case PieceVerdict::Kind::NotLookedFor:
                ++unlooked;
                break;
        }
    }
    std::vector<std::string> lines;
    lines.push_back(fmt::format(
        "lamps: {:08x} room {:x}: {} in sets, {} placed, {} saved in H; {} built pieces: {} lamps "
        "({} of them catalogue designs), {} with lights left out, {} without lights, {} not "
        "found, {} not looked for; {} light switches",
        state.place->key, state.place->interior, sources.sets, sources.placed, sources.saved,
        pieces, lamps, designs, lit_left, dark_left, missing, unlooked, state.switches.size()));

    // The pieces' lines, those found first, then those not found, each list capped.
    for (bool found : {true, false}) {
        const size_t most = found ? kMostFoundLines : kMostNotFoundLines;
        size_t shown = 0;
        size_t more = 0;
        for (const auto& [index, verdict] : state.verdicts) {
            if (verdict.is_switch) continue;
            // LeftOut counts as found, because its entity was found even though it was judged no
            // lamp.
            const bool is_found = verdict.kind == PieceVerdict::Kind::Lamp ||
                                  verdict.kind == PieceVerdict::Kind::LeftOut;
            if (is_found != found || verdict.kind == PieceVerdict::Kind::NotLookedFor) continue;
            auto line = format_piece_report(verdict);
            if (!line) return fail(line.error());
            // Verdicts that give no line are passed over before the cap is applied, so neither the
            // lines shown nor the "more" count includes them.
            if (!*line) continue;
            if (shown < most) {
                lines.push_back(std::move(**line));
                ++shown;
            } else {
                ++more;
            }
        }
        if (more > 0) lines.push_back(fmt::format("lamps:   and {} more", more));
    }

    for (const SwitchRecord& light_switch : state.switches) {
        auto room = switch_room_key(state, light_switch);
        std::string room_text;
        std::string suffix;
        if (room) {
            room_text = fmt::format("room key {:08x}, found by {}", room->first, room->second);
        } else {
            room_text = fmt::format("room key not known ({})", room.error());
            // The summary is made without a player's room, so the lamps named after this text are
            // those near the switch. When the player stands at it, `select_switch_lamps` gets a
            // room to fall back on and may choose differently.
            suffix = "unless the player's room at it holds lamps, ";
        }
        // A fallback of 0 stands for no room, so a switch whose own room is unknown can select by
        // nearness alone.
        auto selector = select_switch_lamps(state, light_switch, 0);
        const std::string sets = selector ? format_switch_lamps(state, *selector)
                                          : std::string("sets no built lamp: no prompt");
        lines.push_back(fmt::format(
            "lamps: switch {:016x} (name {:08x}) at {}: {}; {}{}", light_switch.model,
            light_switch.name, format_position(light_switch.position), room_text, suffix, sets));
    }
    // Logging waits until all lines are made, so a failure while making one returns with nothing
    // of the summary written.
    for (const std::string& line : lines)
        log_line(line);
    return {};
}

}  // namespace

// ---- 5. The pass -------------------------------------------------------------------------

LampsStateRecord& lamps_state() {
    // Allocated once and never freed, so the record and its mutex remain valid for other threads
    // even while the program's static objects are being destroyed at exit.
    static auto* record = new LampsStateRecord();
    return *record;
}

std::string format_position(const Vector3& at) {
    return fmt::format("[{:.2f}, {:.2f}, {:.2f}]", at.x, at.y, at.z);
}

Result<bool> add_lamp(std::vector<LampRecord>& lamps, EntityHandle entity, uint64_t model,
                      bool is_lamp, std::optional<std::pair<std::string, uint32_t>> built) {
    // The tests that need no native come first. A refusal is an answer of false, not an error, so
    // callers can offer the same entity from several sources and simply add up the answers.
    if (entity.is_none() || !is_lamp || is_listed(lamps, entity)) return false;
    auto visible = is_entity_visible(entity);
    if (!visible) return fail(visible.error());
    if (!*visible) return false;
    auto position = get_entity_position(entity);
    if (!position) return fail(position.error());
    LampRecord lamp{entity, model, std::nullopt, 0, *position};
    if (built) {
        // Having this text is what makes `is_built` true; the room key alone would not.
        lamp.found_by = std::move(built->first);
        lamp.room = built->second;
    }
    lamps.push_back(std::move(lamp));
    return true;
}

Status survey_lamps(LampsState& state, uint64_t image_base, EntityHandle player,
                    const LampPlace& place, bool timed, LampPiecesOfHome saved_pieces) {
    // Verdicts and the two index sets are keyed by a piece's index, which means something only
    // within one place. Kept across a change, they would give the new pieces the old ones'
    // results. `state.place` is still the old one here and is replaced near the end, so a pass
    // that fails before that leads to the same reset next time.
    if (!state.place || !lamp_ref_equal(*state.place, place)) {
        state.first_seen = 0;
        state.verdicts.clear();
        state.not_shown.clear();
        state.near_switches.clear();
        state.generation = 0;
        state.reported = false;
    }
    // A new generation is what allows pieces not found earlier to be looked for again; a pass that
    // only continues a pending one must leave it alone.
    if (timed) ++state.generation;

    // The list is made in the spare one's storage, which the list it replaces becomes.
    std::vector<LampRecord> lamps = std::move(state.spare_lamps);
    // Drops the old records but keeps the capacity, so a list of similar length needs no new
    // allocation.
    lamps.clear();
    SourceCounts sources;
    auto sets = add_set_lamps(lamps, image_base, place.interior);
    if (!sets) return fail(sets.error());
    sources.sets = *sets;
    auto placed = add_placed_lamps(lamps, place);
    if (!placed) return fail(placed.error());
    sources.placed = *placed;
    if (saved_pieces != nullptr) {
        for (const LampEntry& entry : saved_pieces(place.key, place.interior, place.identity)) {
            auto added = add_lamp(lamps, entry.entity, entry.model, true, std::nullopt);
            if (!added) return fail(added.error());
            sources.saved += *added ? 1 : 0;
        }
    }

    // The switches are gathered anew by the walk, whereas the verdicts stay and carry over what is
    // known of each piece.
    state.switches.clear();
    std::vector<std::string> notes;
    // Read into the storage of the survey before, as the script thread keeps it.
    thread_local InteriorEntities built;
    thread_local std::vector<uint64_t> built_addresses;
    auto rooms = read_interior_entities_into(built, built_addresses, image_base, place.interior);
    if (!rooms) return fail(rooms.error());
    BuiltWalk walk{state, image_base, player, lamps, notes};
    // Without the interior's pieces the walk is skipped and the summary is held back as well, so
    // `reported` stays false for a later pass that can read them.
    if (*rooms) {
        const Transform parent{built.rotation, built.position};
        for (size_t index = 0; index < built.entities.size(); ++index) {
            const InteriorEntity& piece = built.entities[index];
            // A piece's pose is stored relative to the interior; composing it with the interior's
            // own transform gives the world pose that lookups, hides and switch positions are
            // compared in.
            const Pose pose = compose_pose(parent, Transform{piece.rotation, piece.position});
            if (Status walked = walk_built_piece(walk, index, piece, pose); !walked) {
                return fail(walked.error());
            }
        }
    }
    state.pending = walk.waited;

    // Entries for lamps no longer listed are dropped at once if the program neither switched their
    // lights nor zeroed their intensity. Otherwise the entry is kept as long as the entity exists
    // with the same model, because it holds the light state from before the change, which could
    // not be read back from the changed lamp.
    for (auto it = state.touched.begin(); it != state.touched.end();) {
        const TouchedLamp& touched = it->second;
        bool forget = false;
        if (!is_listed(lamps, touched.entity)) {
            forget = !touched.lights_set && !touched.intensity_zeroed;
            if (!forget) {
                auto present = is_entity_present(touched.entity);
                if (!present) return fail(present.error());
                forget = !*present;
            }
            if (!forget) {
                auto model = get_entity_model(touched.entity);
                if (!model) return fail(model.error());
                forget = !is_same_model_hash(*model, touched.model);
            }
        }
        // Erasing gives the next iterator; advancing an erased one would be invalid.
        it = forget ? state.touched.erase(it) : std::next(it);
    }

    // The finished list goes in and the one it replaces becomes the spare, so two buffers take
    // turns. A failure above returns before this line and leaves the previous list of lamps in
    // use.
    state.spare_lamps = std::exchange(state.lamps, std::move(lamps));
    // Has to come before the assignment below, after which the two places would compare equal and
    // the text would stay that of the old place.
    if (!state.place || !lamp_ref_equal(*state.place, place)) {
        state.identity_text = format_place_identity(place.identity);
    }
    state.place = place;

    // Waits until no lookup is left over, so that the counts cover the whole interior. The flag is
    // set before logging, so a summary that fails is not attempted again in this place.
    if (*rooms && !state.pending && !state.reported) {
        state.reported = true;
        if (Status logged = log_summary(state, sources); !logged) return fail(logged.error());
    }
    for (const std::string& note : notes)
        log_line(note);
    return {};
}

// Three outcomes: an error when the model's box cannot be read, an empty optional for a verdict
// not worth a line, and the text itself. Callers have to test both layers.
Result<std::optional<std::string>> format_piece_report(const PieceVerdict& verdict) {
    const std::string prefix = label_prefix(verdict.model);
    switch (verdict.kind) {
        case PieceVerdict::Kind::NotLookedFor:
            return std::optional<std::string>{};
        case PieceVerdict::Kind::Lamp:
        case PieceVerdict::Kind::LeftOut: {
            // A piece judged no lamp is worth a line only if it has lights, since that is where
            // the judgement could matter.
            if (verdict.kind == PieceVerdict::Kind::LeftOut && verdict.lights == 0) {
                return std::optional<std::string>{};
            }
            const bool lamp = verdict.kind == PieceVerdict::Kind::Lamp;
            return std::optional<std::string>{fmt::format(
                "lamps:   built {}{:016x} at {}, room key {:08x}, {} lights, found by {}: {} ({})",
                prefix, verdict.model, format_position(verdict.position), verdict.room,
                verdict.lights, verdict.found_by, lamp ? "a lamp" : "left out", verdict.reason)};
        }
        case PieceVerdict::Kind::NotFound: {
            const std::string line =
                fmt::format("lamps:   built {}{:016x} at {}: no entity found ({})", prefix,
                            verdict.model, format_position(verdict.position), verdict.reason);
            // A labelled design that was not found is always reported. Others are reported only if
            // their box hangs from its origin, the shape of a hanging lamp, which keeps ordinary
            // pieces out of the log.
            if (has_label(verdict.model)) return std::optional<std::string>{line};
            auto extents = get_model_extents(static_cast<uint32_t>(verdict.model));
            if (!extents) return fail(extents.error());
            if (*extents && (*extents)->minimum.z < kBelowOrigin &&
                std::fabs((*extents)->maximum.z) <= kTopAtOrigin) {
                return std::optional<std::string>{line};
            }
            return std::optional<std::string>{};
        }
    }
    return std::optional<std::string>{};
}

// ---- 6. What the switches work -----------------------------------------------------------

std::string format_selector(const LampSelector& selector) {
    if (selector.kind == LampSelector::Kind::ByRoom) {
        return format_room_match({RoomMatch::Kind::ByRoomKey, selector.room});
    }
    return format_room_match({RoomMatch::Kind::ByPosition, 0});
}

bool is_selected(const LampSelector& selector, const LampRecord& lamp) {
    // Comes first for both kinds: a lamp that is not built has room 0 and a real position, and
    // could otherwise match by either.
    if (!lamp.is_built()) return false;
    if (selector.kind == LampSelector::Kind::ByRoom) return lamp.room == selector.room;
    return is_near_lamp_point(selector.point, lamp.position);
}

// Depends on the verdict stored under the switch's piece index, so it fails until the walk has
// spent a lookup on that piece. The error text is made to be shown: the summary prints it in
// brackets.
Result<std::pair<uint32_t, std::string>> switch_room_key(const LampsState& state,
                                                         const SwitchRecord& light_switch) {
    auto known = state.verdicts.find(light_switch.piece);
    if (known == state.verdicts.end()) return fail("not looked for yet");
    const PieceVerdict& verdict = known->second;
    switch (verdict.kind) {
        case PieceVerdict::Kind::NotLookedFor:
            return fail(verdict.reason);
        case PieceVerdict::Kind::NotFound:
            return failf("no entity found: {}", verdict.reason);
        case PieceVerdict::Kind::Lamp:
        case PieceVerdict::Kind::LeftOut:
            // Room key 0 means that the entity stands in no room. It is turned into a failure here
            // so that callers use their fallback instead of matching lamps by 0.
            if (verdict.room == 0) return failf("found by {} in no room", verdict.found_by);
            return std::pair{verdict.room, verdict.found_by};
    }
    return fail("not looked for yet");
}

std::optional<LampSelector> select_switch_lamps(const LampsState& state,
                                                const SwitchRecord& light_switch,
                                                uint32_t fallback_room) {
    auto known = switch_room_key(state, light_switch);
    const uint32_t room = known ? known->first : fallback_room;
    // Nearness is measured from the middle of the box where the game gives one, since a model's
    // origin may lie away from what is seen of it.
    const Vector3 point = light_switch.box_middle.value_or(light_switch.position);
    // The point is left at its default, so two selectors for the same room compare equal whichever
    // switch they came from.
    const LampSelector by_room{LampSelector::Kind::ByRoom, room, {}};
    const LampSelector near{LampSelector::Kind::Near, 0, point};
    auto takes_any = [&](const LampSelector& selector) {
        return std::any_of(state.lamps.begin(), state.lamps.end(),
                           [&](const LampRecord& lamp) { return is_selected(selector, lamp); });
    };
    // A room is chosen only if it holds a built lamp. The test for 0 matters because built lamps
    // found in no room carry 0 themselves and would all match. With the switch in room 5 and the
    // lamps in room 6, the choice falls through to those near the switch.
    if (room != 0 && takes_any(by_room)) return by_room;
    if (takes_any(near)) return near;
    return std::nullopt;
}

SwitchLight is_switch_lamp_lit(const LampsState& state, uint32_t key,
                               const ListingOwnership& identity, const LampSelector& selector) {
    // A selector can be older than the state it is used with, so the place's key and ownership are
    // compared before its lamps are consulted.
    if (!state.place || state.place->key != key || !(state.place->identity == identity)) {
        return SwitchLight::Stale;
    }
    bool matched = false;
    for (const LampRecord& lamp : state.lamps) {
        if (!is_selected(selector, lamp)) continue;
        matched = true;
        auto touched = state.touched.find(key_of(lamp.entity));
        // Goes by what the program last did to the lamp, not by the game's lights: a lamp it has
        // not yet touched, or has left Unset, counts as not lit.
        if (touched != state.touched.end() && touched->second.lit == TouchedLamp::Lit::Lit) {
            return SwitchLight::Lit;
        }
    }
    // Tells two cases apart: lamps matched but none was lit, or the selector no longer matches
    // anything and has to be chosen again.
    return matched ? SwitchLight::Dark : SwitchLight::Stale;
}

Status report_near_switches(LampsState& state, EntityHandle player) {
    if (state.switches.empty() || !state.place) return {};
    auto at = get_entity_position(player);
    if (!at) return fail(at.error());
    std::optional<uint32_t> player_room;
    for (const SwitchRecord& light_switch : state.switches) {
        // Distance on the ground only; height is ignored, so a switch on the floor above can count
        // as near.
        const float across =
            std::hypot(light_switch.position.x - at->x, light_switch.position.y - at->y);
        // Written as a negated comparison so that a distance that is not a number is skipped too;
        // with `across > kNearSwitch` it would pass as near.
        if (!(across <= kNearSwitch) || state.near_switches.contains(light_switch.piece)) continue;
        state.near_switches.insert(light_switch.piece);
        // Read at most once per call, and only when a switch is to be reported, so the usual call
        // with nothing new nearby costs one position query.
        if (!player_room) {
            auto room = get_entity_room(player);
            if (!room) return fail(room.error());
            player_room = *room;
        }
        const std::string box = light_switch.box_middle ? format_position(*light_switch.box_middle)
                                                        : std::string("unknown");
        // Here the player's room stands in for a switch whose own room is unknown, so this line
        // can name other lamps than the summary did.
        auto selector = select_switch_lamps(state, light_switch, *player_room);
        std::string sets = "sets no built lamp";
        if (selector) {
            size_t count = 0;
            for (const LampRecord& lamp : state.lamps)
                count += is_selected(*selector, lamp) ? 1 : 0;
            // The key and identity are the state's own, so the place check cannot answer Stale;
            // what remains is lit or not.
            const bool lit = is_switch_lamp_lit(state, state.place->key, state.place->identity,
                                                *selector) == SwitchLight::Lit;
            sets = fmt::format("sets the {} built lamps {}{}", count, format_selector(*selector),
                               lit ? ", one lit" : ", all dark");
        }
        logf(
            "lamps: switch {:016x} (name {:08x}) at {}, box middle {}, {:.1f} m from the player "
            "standing in room key {:08x}: {}",
            light_switch.model, light_switch.name, format_position(light_switch.position), box,
            across, *player_room, sets);
    }
    return {};
}

void list_built_lamps(uint32_t interior, std::vector<std::pair<EntityHandle, uint64_t>>& built) {
    // Emptied before the place is checked, so a caller asking about another interior gets an empty
    // list and not the one from its last call.
    built.clear();
    LampsStateRecord& record = lamps_state();
    // Takes the lamps state lock itself, so a caller must not already hold it: the mutex is not
    // recursive.
    std::lock_guard lock(record.mutex);
    if (!record.state.place || record.state.place->interior != interior) return;
    for (const LampRecord& lamp : record.state.lamps) {
        if (lamp.is_built()) built.emplace_back(lamp.entity, lamp.model);
    }
}

}  // namespace marrowick
