// The single yard state: the surveyed piece's one saved move as start-up read it, the edit that
// replays it (its stage, the copy, the game's pieces found and the hide applied), the status
// last logged and the due time; one global behind one mutex, installed once by `load_yard` and
// kept until the program ends.
// Threads: any thread under the mutex; the yard tick, on the script thread, is its only writer
// after start-up. Lock order: the outside state before this one, never the reverse.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "lib/clock.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "yard/yard_pose.hpp"
#include "yard/yard_survey.hpp"

namespace marrowick {

enum class YardStage : uint8_t {
    Waiting,         // the copy was asked for and has not been taken yet
    PreviewCreated,  // the copy stands at the target; the source piece is still shown
    Checking,        // the source piece is hidden; the result is being verified
    Placed,          // the move stands; it is watched
    Removing,        // the copy is being removed and the source piece shown again
};

// The edit under way: its copy is awaited from its creation task until it is taken.
struct YardEdit {
    YardStage stage = YardStage::Waiting;
    std::optional<EntityHandle> copy;
};

struct YardState {
    std::optional<YardMove> saved_move;
    std::optional<YardEdit> edit;
    Instant stage_start{};
    EntityHandle source_piece;
    EntityHandle neighbour;
    Vector3 creation_point;
    YardPose source_piece_pose;  // its point is where the source piece is hidden
    bool hide_applied = false;
    bool cancel_requested = false;
    bool delete_asked = false;
    std::string survey_path;  // yard.tsv, and its whole text as start-up read it
    std::string survey_text;
    YardSurvey survey;
    std::string move_file;  // marrowick-yard.tsv
    std::string status;     // the last status logged
    Instant due{};
    uint64_t image_base = 0;
    uint64_t mission_flag = 0;
    // The offsets of the move replayed: the saved move's, or 0 and 0 without one.
    int64_t x_offset = 0;
    int64_t y_offset = 0;
    // A creation that the game never confirmed: no replay until the program starts again.
    bool blocked = false;

    YardPose target_pose() const { return yard_target_pose(survey, x_offset, y_offset); }
};

struct YardRecord {
    std::mutex mutex;
    YardState state;
    // When the step next has work: the state's due time while no edit exists, at once while one
    // does. Written under the mutex at the end of every step, the only code that changes the
    // state after start-up, and read by the step before it takes the mutex; none until the
    // first step.
    DueTime wake;
};

// The installed record, or null while none is (the yard move is then off).
YardRecord* yard_record();

// Installs the record; "already loaded" when one is there.
Status install_yard_state(YardState state);

// What the outside edits read of the yard, under its mutex: the survey, whether a yard edit is
// under way or a move saved, and the move's target pose.
struct YardView {
    YardSurvey survey;
    bool edit_or_saved_move = false;
    YardPose target;
};
std::optional<YardView> read_yard_view();

}  // namespace marrowick
