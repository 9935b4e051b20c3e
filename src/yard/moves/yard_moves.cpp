// Sections:
//   1. The start-up load
//   2. The status, the cancel and the clearing of the saved move
//   3. The copy taken from its creation, and its removal
//   4. The replay, its confirmation, its commit and the watch over a placed move
//   5. The step

#include "yard/moves/yard_moves.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "built/model_hides.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/state_files.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "making/creation_tasks.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "owned/owned_keys.hpp"
#include "props/made_pieces.hpp"
#include "props/piece_key.hpp"
#include "props/tracked_headings.hpp"
#include "wyndrel/script_hook.hpp"
#include "yard/moves/yard_checks.hpp"
#include "yard/moves/yard_state.hpp"

namespace marrowick {
namespace {

// The usual pace of the step. The waits below replace it where the world needs less or more time
// to settle.
constexpr Duration kStepInterval = std::chrono::milliseconds(650);
constexpr Duration kAfterPreview = std::chrono::milliseconds(450);
constexpr Duration kAfterHide = std::chrono::milliseconds(500);
constexpr Duration kAfterDeleteRequest = std::chrono::milliseconds(150);
constexpr Duration kReplayInterval = std::chrono::seconds(3);
constexpr Duration kCreationWait = std::chrono::seconds(3);
constexpr float kMostGroundStep = 0.08f;

constexpr const char* kUnconfirmedCreation = "unconfirmed creation, restart before editing";

// ---- 1. The start-up load --------------------------------------------------------------------

Result<bool> file_exists(const std::string& path) {
    // Keeps a failed look apart from a file that is absent, so the caller can report each with its
    // own text.
    auto state = read_file_state(path);
    if (!state) return fail(state.error());
    return state->has_value();
}

}  // namespace

// Reads and parses everything first and installs the state last, so a failure on the way leaves no
// half-filled state behind. Having no saved move is not a failure: the state is installed with
// zero offsets.
Result<std::string> load_yard(const std::string& tables_folder, bool doors_and_parking_loaded,
                              uint64_t image_base) {
    const std::filesystem::path folder(tables_folder);
    const std::string survey_path = (folder / kYardSurveyFile).string();
    auto survey_exists = file_exists(survey_path);
    if (!survey_exists) return fail(survey_exists.error());
    if (!*survey_exists) return fail("no yard survey");
    auto doors_exist = file_exists((folder / "doors.tsv").string());
    auto parking_exists = file_exists((folder / "parking.tsv").string());
    // Loaded tables alone do not suffice, because `check_yard_tables` looks for both files again
    // at every step and would refuse each one.
    if (!doors_and_parking_loaded || !doors_exist || !*doors_exist || !parking_exists ||
        !*parking_exists) {
        return fail("door and parking surveys required");
    }
    auto text = read_file(survey_path, FileKind::Table);
    if (!text) return fail(text.error());
    auto survey = parse_yard_survey(*text);
    if (!survey) return fail(survey.error());
    auto move_file = make_save_path(kYardMoveFile);
    if (!move_file) return fail(move_file.error());
    // Two layers: the outer one is a file that could not be read as a move, the inner one is empty
    // when no move is saved.
    auto saved = read_yard_move(*survey, *move_file);
    if (!saved) return fail(saved.error());
    auto mission_flag = find_mission_flag(image_base);
    if (!mission_flag) return fail(mission_flag.error());

    YardState state;
    state.saved_move = *saved;
    state.x_offset = *saved ? (*saved)->x_offset : 0;
    state.y_offset = *saved ? (*saved)->y_offset : 0;
    state.survey_path = survey_path;
    // The exact text is kept for the byte comparison in `check_yard_tables`. It is moved only
    // here, after the parse has read it.
    state.survey_text = std::move(*text);
    state.survey = std::move(*survey);
    state.move_file = std::move(*move_file);
    // Due at once, so that a saved move is tried on the first step.
    state.due = now();
    state.image_base = image_base;
    state.mission_flag = *mission_flag;
    // Both values are read before the state is moved into the record, since the log text needs
    // them afterwards.
    const uint32_t listing = state.survey.listing;
    const bool has_move = state.saved_move.has_value();
    if (Status installed = install_yard_state(std::move(state)); !installed) {
        return fail(installed.error());
    }
    return fmt::format("survey for {:08x}, saved move {}", listing, has_move);
}

namespace {

// ---- 2. The status, the cancel and the clearing of the saved move -----------------------------

// Each status is logged once, however often it recurs.
void set_yard_status(YardState& state, const std::string& text) {
    if (text == state.status) return;
    log_line("yard: " + text);
    state.status = text;
}

bool is_copy_awaited(const YardState& state) {
    return state.edit && !state.edit->copy;
}

// A creation already under way cannot be dropped, for its object would arrive with nobody to
// delete it. While the copy is awaited only the flag is set and the polling goes on; `accept_copy`
// then sees the flag and leaves the copy to the removal. With a copy in hand the removal starts on
// the next step.
void cancel_yard_edit(YardState& state, Instant at) {
    if (!state.edit) return;
    state.cancel_requested = true;
    if (!is_copy_awaited(state)) state.edit->stage = YardStage::Removing;
    state.due = at;
}

// Whether the file still holds exactly the saved move (no move while none is saved).
bool holds_saved_move(const YardState& state) {
    auto read = read_yard_move(state.survey, state.move_file);
    // A failed read counts as a difference. Two empty values are equal, so no file and no saved
    // move agree.
    return read && *read == state.saved_move;
}

Status clear_saved_move(YardState& state, Instant at) {
    if (state.saved_move) {
        // The compare and the removal under the file's lock, as every change of it.
        auto lock = lock_state_file(state.move_file);
        if (!lock) return fail(lock.error());
        auto read = read_yard_move(state.survey, state.move_file);
        if (!read) return fail(read.error());
        // A move that someone else wrote in the meantime must not be deleted, so the file has to
        // hold the very move remembered here.
        if (*read != state.saved_move) return fail("saved move changed");
        // A file that has already gone is the wanted result, so ENOENT is no failure.
        if (::unlink(state.move_file.c_str()) != 0 && errno != ENOENT) {
            return fail(fmt::format("cannot clear move: {}", system_error_text(errno)));
        }
        // Forgotten only once the file is gone. After a failure the move is still remembered and a
        // later step can try again.
        state.saved_move.reset();
    }
    if (!state.edit) {
        set_yard_status(state, "Cleared saved move");
    } else {
        // The status is left to the removal, which reports when the copy has gone.
        cancel_yard_edit(state, at);
    }
    return {};
}

// The three checks that every move step makes first.
Status check_tables_player_owner(const YardState& state) {
    if (Status tables = check_yard_tables(state.survey_path, state.survey_text); !tables) {
        return tables;
    }
    if (Status player = check_yard_player_state(state.mission_flag); !player) return player;
    return check_yard_owner_here(state.survey);
}

// ---- 3. The copy taken from its creation, and its removal -----------------------------------

Status accept_copy(YardState& state, Instant at, EntityHandle copy) {
    constexpr const char* kUnknown = "refused an unknown creation result";
    // The source piece and the neighbour have the same model as the copy, so only their handles
    // can rule them out.
    if (copy == state.source_piece || copy == state.neighbour) return fail(kUnknown);
    auto present = is_entity_present(copy);
    if (!present) return fail(present.error());
    if (!*present) return fail(kUnknown);
    auto model = get_entity_model(copy);
    if (!model) return fail(model.error());
    if (!is_same_model_hash(*model, state.survey.model)) return fail(kUnknown);

    // The copy is recorded and the stage set to Removing before the calls that can fail. If the
    // heading, the placing or the tint fails, the next due step deletes the copy instead of
    // leaving it in the yard.
    state.edit->copy = copy;
    state.edit->stage = YardStage::Removing;
    const YardPose target = state.target_pose();
    if (Status turned = set_heading_tracked(copy, target.heading); !turned) return turned;
    // The object was created at the jittered point, a little above the target, and gets its real
    // position only here.
    if (Status placed = place_entity_at(copy, target.point()); !placed) return placed;
    if (target.tint != 0) {
        if (Status tinted = set_entity_tint(copy, target.tint); !tinted) return tinted;
    }
    // A cancel that came during the wait leaves the stage at Removing, so the copy never becomes a
    // preview.
    if (!state.cancel_requested) {
        state.edit->stage = YardStage::PreviewCreated;
        state.stage_start = at;
        state.due = at + kAfterPreview;
        set_yard_status(state, "Preview created");
    }
    return {};
}

// Polled on every tick while the copy is awaited.
Status poll_creation(YardState& state, Instant at) {
    // The sources are asked in order of certainty: the finished task first, then, once no creation
    // is running, an object standing at the creation point.
    if (std::optional<EntityHandle> made =
            take_object_creation(state.survey.model, state.creation_point)) {
        return accept_copy(state, at, *made);
    }
    // A running creation also holds off the time limit below, so the edit is not given up while
    // its result can still come.
    if (is_creation_busy()) return {};
    if (std::optional<EntityHandle> staged =
            find_staged_copy(state.survey.model, state.creation_point)) {
        log_line("yard: recovered the staged copy after losing its task");
        return accept_copy(state, at, *staged);
    }
    // Without a handle the edit has nothing it could delete, and a late object might still appear.
    // `blocked` therefore makes `start_yard_replay` refuse, so that no second copy is made beside
    // it.
    if (at - state.stage_start >= kCreationWait) {
        state.edit.reset();
        state.blocked = true;
        return fail(kUnconfirmedCreation);
    }
    return {};
}

// The source piece shown again, then the copy deleted once it is known as the one this edit took.
Status remove_yard_edit(YardState& state, Instant at) {
    // The original comes back before the copy goes, so trouble with the deletion does not leave it
    // hidden. Clearing the flag keeps later passes from undoing the hide twice.
    if (state.hide_applied) {
        auto shown = unhide_model_at(state.survey.model, state.source_piece_pose.point());
        if (!shown) return fail(shown.error());
        state.hide_applied = false;
    }
    if (state.edit->copy) {
        const EntityHandle copy = *state.edit->copy;
        auto present = is_entity_present(copy);
        if (!present) return fail(present.error());
        if (*present) {
            // Deletion takes two passes. The first asks for it and returns 150 ms later to look.
            // If the copy is still there, this text is reported at the usual 650 ms pace and no
            // second request is made.
            if (state.delete_asked) {
                return fail("waiting for removal, restart if the copy remains");
            }
            // The copy this edit took, known by its handle even where the game nudged it off
            // its target: a copy left standing would keep the stage, and every move of the
            // player that waits for it, from ever ending.
            if (Status known =
                    check_own_yard_copy(copy, state.survey, state.source_piece, state.neighbour);
                !known) {
                return known;
            }
            if (Status deleted = delete_entity(copy); !deleted) return deleted;
            state.delete_asked = true;
            state.due = at + kAfterDeleteRequest;
            return {};
        }
    }
    // Reached without a copy, or once the copy is no longer present. A saved move is kept, so the
    // replay may start again later.
    state.edit.reset();
    set_yard_status(state, "Original retained, preview removed");
    return {};
}

// ---- 4. The replay, its confirmation, its commit and the watch over a placed move -------------

Status start_yard_replay(YardState& state, Instant at) {
    if (state.blocked) return fail(kUnconfirmedCreation);
    if (state.edit) return fail("already editing this piece");
    if (Status checked = check_tables_player_owner(state); !checked) return checked;
    if (!holds_saved_move(state)) return fail("yard record changed");
    auto source = find_source_piece(state.survey);
    if (!source) return fail(source.error());
    auto neighbour = find_yard_neighbour(state.survey);
    if (!neighbour) return fail(neighbour.error());
    // The piece and its neighbour have to be two entities. A hide already near the source would
    // make it unclear later which hide belongs to this edit.
    if (*neighbour == source->entity ||
        is_model_hidden_near(state.survey.model, source->pose.point())) {
        return fail("conflicting object or hide");
    }
    const YardPose target = state.target_pose();
    // The source piece is left out of the rays under itself. Nothing is left out at the target,
    // where no copy stands yet.
    if (Status ground = check_yard_ground(state.survey, target, source->entity, {}); !ground) {
        return ground;
    }
    const Vector3 creation_point = jitter_creation_point(target.point());
    register_piece_creation_receivers();
    CreationTask task;
    task.kind = CreationKind::Object;
    task.model = state.survey.model;
    task.at = creation_point;
    // The object is created with the source's heading; `accept_copy` turns it to the target's.
    task.heading_radians = state.survey.source.heading * kDegreesToRadians;
    if (Status started = start_creation_task(state.image_base, task); !started) return started;

    // The state changes only after the creation has started, so a refused start leaves no edit
    // behind. The flags of an earlier edit are reset along with it.
    state.edit = YardEdit{YardStage::Waiting, std::nullopt};
    state.stage_start = at;
    state.source_piece = source->entity;
    state.neighbour = *neighbour;
    state.creation_point = creation_point;
    state.source_piece_pose = source->pose;
    state.hide_applied = false;
    state.cancel_requested = false;
    state.delete_asked = false;
    set_yard_status(state, "Replaying saved move");
    return {};
}

// NewMove confirms a fresh preview. Reapply hides the source piece again beneath a copy that is
// already placed.
enum class Confirmation : uint8_t { NewMove, Reapply };

Status confirm_yard_preview(YardState& state, Instant at, Confirmation confirmation) {
    const bool reapply = confirmation == Confirmation::Reapply;
    if (Status checked = check_tables_player_owner(state); !checked) return checked;
    if (!state.edit) return fail("preview a move first");
    // Each confirmation has one stage it may start from, so a preview cannot be reapplied and a
    // placed copy cannot be confirmed as new.
    const YardStage expected = reapply ? YardStage::Placed : YardStage::PreviewCreated;
    if (state.edit->stage != expected) return fail("no ready preview");
    if (!state.edit->copy) return fail("still waiting for the preview");
    const EntityHandle copy = *state.edit->copy;
    const YardPose target = state.target_pose();
    if (Status preview = check_yard_preview(copy, state.survey, target); !preview) return preview;
    auto source = find_source_piece(state.survey);
    if (!source) return fail(source.error());
    auto neighbour = find_yard_neighbour(state.survey);
    if (!neighbour) return fail(neighbour.error());
    // The three handles must differ, and the source must stand where it stood when the edit began.
    // For a new move the handles must be the same ones too. A reapply accepts new handles, because
    // there the poses alone identify the pieces.
    if (source->entity == copy || *neighbour == source->entity || copy == *neighbour ||
        !pose_matches(state.source_piece_pose, source->pose) ||
        (!reapply && (source->entity != state.source_piece || *neighbour != state.neighbour))) {
        return fail("source or neighbour changed");
    }
    // The copy now stands on the target, so its rays leave it out; otherwise it would count as an
    // obstacle.
    if (Status ground = check_yard_ground(state.survey, target, source->entity, copy); !ground) {
        return ground;
    }
    if (reapply) {
        // The edit's old hide has to go first, or the test for a nearby hide below would take it
        // for a conflicting one. The source and neighbour found now replace the remembered ones.
        auto shown = unhide_model_at(state.survey.model, state.source_piece_pose.point());
        if (!shown) return fail(shown.error());
        if (*shown != UnhideAnswer::Removed) return fail("original hide missing");
        state.hide_applied = false;
        state.source_piece = source->entity;
        state.neighbour = *neighbour;
        state.source_piece_pose = source->pose;
    }
    const Vector3 hidden_at = state.source_piece_pose.point();
    if (is_model_hidden_near(state.survey.model, hidden_at)) return fail("conflicting hide");
    auto hidden = hide_model_at(state.survey.model, hidden_at);
    if (!hidden) return fail(hidden.error());
    // Only a hide made by this call counts. `hide_applied` is set after it, so the removal undoes
    // no hide that the edit did not make.
    if (*hidden != HideAnswer::Hidden) return fail("conflicting hide");
    state.hide_applied = true;
    state.edit->stage = YardStage::Checking;
    state.stage_start = at;
    // The commit waits 500 ms, then probes whether the source piece has really gone.
    state.due = at + kAfterHide;
    set_yard_status(state, reapply ? "Reapplied hide with existing copy" : "Checking replacement");
    return {};
}

Status commit_yard_move(YardState& state) {
    if (Status checked = check_tables_player_owner(state); !checked) return checked;
    if (!state.edit) return fail("no move");
    if (!state.edit->copy) return fail("no copy");
    const YardPose target = state.target_pose();
    if (Status preview = check_yard_preview(*state.edit->copy, state.survey, target); !preview) {
        return preview;
    }
    // With nothing left out, the ray at the source must meet the world within 0.08 of the piece's
    // height. That shows the original is gone and nothing has taken its place.
    auto under = probe_ground_below(state.source_piece_pose.point(), {});
    if (!under) return fail(under.error());
    if (!under->entity.is_none() ||
        std::fabs(under->height - state.source_piece_pose.z) > kMostGroundStep) {
        return fail("replacement not isolated");
    }
    auto neighbour = find_yard_neighbour(state.survey);
    if (!neighbour) return fail(neighbour.error());
    // The neighbour shares the model, so the hide might have reached it as well. It must still be
    // found, under the same handle.
    if (*neighbour != state.neighbour ||
        !is_model_hidden_at(state.survey.model, state.source_piece_pose.point())) {
        return fail("replacement not isolated");
    }
    if (!holds_saved_move(state)) return fail("saved move changed");
    // `hide_applied` stays set while the move is placed, so a later removal still brings the
    // original back.
    state.edit->stage = YardStage::Placed;
    set_yard_status(state, fmt::format("Placed at [{:.3f}, {:.3f}, {:.3f}], tint {}, neighbour "
                                       "intact",
                                       target.x, target.y, target.z, target.tint));
    return {};
}

Status watch_placed_move(YardState& state, Instant at) {
    if (!state.edit->copy) return fail("lost the copy handle");
    const EntityHandle copy = *state.edit->copy;
    auto present = is_entity_present(copy);
    if (!present) return fail(present.error());
    if (!*present) {
        // The removal shows the source piece again; the replay begins afresh after it.
        cancel_yard_edit(state, at);
        return {};
    }
    if (!holds_saved_move(state)) return fail("saved move changed");
    const YardPose target = state.target_pose();
    auto box = check_yard_target(state.survey, target);
    if (!box) return fail(box.error());
    if (Status preview = check_yard_preview(copy, state.survey, target); !preview) return preview;
    auto neighbour = find_yard_neighbour(state.survey);
    if (!neighbour) return fail(neighbour.error());
    auto under = probe_ground_below(state.source_piece_pose.point(), {});
    if (!under) return fail(under.error());
    // Something solid stands at the source again although the hide was applied. The confirmation
    // checks that it is the original and renews the hide while the copy stays; if it refuses, the
    // failure takes the copy away.
    if (!under->entity.is_none()) return confirm_yard_preview(state, at, Confirmation::Reapply);
    return {};
}

// ---- 5. The step -----------------------------------------------------------------------------

// The step's own work; a failure is reported by the caller.
Status run_yard_step(YardState& state, Instant at, bool busy) {
    // Comes before the due test so that a finished creation is taken on the tick it appears.
    if (state.edit && state.edit->stage == YardStage::Waiting && !state.edit->copy) {
        if (Status polled = poll_creation(state, at); !polled) return polled;
    }
    if (at < state.due) return {};
    // Set before any work, so that early returns and failures keep the pace as well. The steps
    // below overwrite it where they need another wait.
    state.due = at + kStepInterval;
    if (!state.edit && !state.saved_move) return {};
    // The removal goes ahead of the ownership, table and player checks, so a copy can be taken
    // back even when those would refuse.
    if (state.edit && state.edit->stage == YardStage::Removing) {
        return remove_yard_edit(state, at);
    }
    auto owned = is_key_owned(state.survey.listing);
    if (!owned) return fail(owned.error());
    if (!*owned) {
        // With an edit open this also cancels it, and the removal then runs on a later step.
        if (Status cleared = clear_saved_move(state, at); !cleared) return cleared;
        set_yard_status(state, "Ownership ended, clearing move");
        return {};
    }
    if (!check_yard_tables(state.survey_path, state.survey_text) ||
        !is_lot_outline_valid(lot_entries(state.survey.listing).corners)) {
        // Only the edit is cancelled. The saved move stays in its file for when the tables and the
        // lot are usable again.
        cancel_yard_edit(state, at);
        return fail("survey or lot no longer available");
    }
    // A wait for the copy ends in the polling above, but the checks before this line can still
    // cancel it.
    if (state.edit && state.edit->stage == YardStage::Waiting) return {};
    // Any of these only holds the move back: a preview goes, a placed move stays.
    if (busy || !check_yard_player_state(state.mission_flag) ||
        !check_yard_owner_here(state.survey)) {
        // These stages last only moments and need the player at hand to be finished. The refusal
        // is silent, so the status keeps its last text.
        if (state.edit && (state.edit->stage == YardStage::PreviewCreated ||
                           state.edit->stage == YardStage::Checking)) {
            cancel_yard_edit(state, at);
        }
        return {};
    }
    if (!state.edit) {
        // Set before the attempt, so that a replay that is refused is tried again after 3 seconds
        // and not after 650 ms.
        state.due = at + kReplayInterval;
        return start_yard_replay(state, at);
    }
    // When all goes well, a copy accepted at time t is confirmed at about t + 450 ms, committed
    // 500 ms after that, and then watched about every 650 ms.
    switch (state.edit->stage) {
        case YardStage::PreviewCreated:
            return confirm_yard_preview(state, at, Confirmation::NewMove);
        case YardStage::Checking:
            return commit_yard_move(state);
        case YardStage::Placed:
            return watch_placed_move(state, at);
        // Both stages have returned above; they are named so that the switch covers the whole
        // enum.
        case YardStage::Waiting:
        case YardStage::Removing:
            break;
    }
    return {};
}

// A failure of any step: a shown copy is taken back at once, and the text is the status.
void report_yard_failure(YardState& state, Instant at, const std::string& text) {
    // Waiting is left out because it has no copy to take back and its creation may still deliver
    // one. Removing is left out because it is already on its way and keeps its own due time.
    if (state.edit &&
        (state.edit->stage == YardStage::PreviewCreated ||
         state.edit->stage == YardStage::Checking || state.edit->stage == YardStage::Placed)) {
        state.cancel_requested = true;
        state.edit->stage = YardStage::Removing;
        state.due = at;
    }
    set_yard_status(state, text);
}

}  // namespace

void yard_step(bool busy) {
    YardRecord* record = yard_record();
    if (record == nullptr) return;
    const Instant at = tick_now();
    // Without an edit the step does nothing before its due time, and what it published then
    // still holds: the wake time answers as the state under the mutex would.
    if (!record->wake.is_due(at)) return;
    std::lock_guard lock(record->mutex);
    YardState& state = record->state;
    if (Status stepped = run_yard_step(state, at, busy); !stepped) {
        report_yard_failure(state, at, stepped.error());
    }
    // A move counts as under way from the wait for the copy through its removal. A placed move,
    // like no edit at all, does not.
    publish_yard_move(state.edit && state.edit->stage != YardStage::Placed);
    // An open edit needs a look on every tick, since its copy may arrive on any of them, so the
    // wake time is dropped. Without an edit the next due time serves, and the ticks before it
    // return without taking the mutex.
    if (state.edit) {
        record->wake.reset();
    } else {
        record->wake = state.due;
    }
}

}  // namespace marrowick
