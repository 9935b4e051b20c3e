// The return home's step.
//
// Sections:
//   1. The return state
//   2. The boot ticket
//   3. The stop marker
//   4. Sampling while idle
//   5. The return, and the waits for a steady player
//   6. The tick
#include "resume/return_home.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "gates/ped_gates.hpp"
#include "gates/player_gates.hpp"
#include "landing/landing.hpp"
#include "lib/activity_board.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "lib/text.hpp"
#include "lib/writer.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "wyndrel/gamepad.hpp"

namespace marrowick {
namespace {

// ---- 1. The return state -------------------------------------------------------------------

constexpr Duration kIdleInterval = seconds_f(0.2);
constexpr Duration kReturningInterval = seconds_f(0.1);
constexpr Duration kSampleInterval = seconds_f(0.38);
constexpr Duration kMostReturn = std::chrono::seconds(180);
constexpr int64_t kSteadyWholeSeconds = 2;
constexpr float kSteadySample = 0.1f;
constexpr float kHomeHorizontal = 0.35f;
constexpr float kHomeVertical = 0.25f;
constexpr float kWaitMoved = 0.3f;

// The activities that hold the player: while one is under way no sample is taken and a return
// is cancelled.
constexpr ActivitySet kOtherActions{Activity::FixtureActivity, Activity::Workout,
                                    Activity::Landing,         Activity::Trip,
                                    Activity::YardMove,        Activity::OutsideEdit};

struct ReturnState {
    std::mutex mutex;
    // Made at the first tick, from the boot ticket.
    bool created = false;
    ReturnPhase phase = ReturnPhase::Idle;
    LogoutSample target;  // while returning
    CharacterWait wait;
    std::optional<LogoutSample> last_sample;    // the last sample taken while idle
    std::optional<LogoutSample> steady_sample;  // the one last found steady, in the marker
    Instant next_sample{};
    std::optional<Vector3> start_position;  // where the player first stood once playable
    Instant started{};                      // when the ticket was read
    Instant next_due{};
    // The marker's line as it was last handed to the writer, so that an unchanged line is not
    // written again, and the writer's ticket of that write while its answer is not taken.
    std::optional<std::string> written;
    std::optional<uint64_t> marker_ticket;
    // The line that waits for the write before it to be answered; none when none waits.
    std::optional<std::string> wanted;
};

ReturnState& return_state() {
    static auto* state = new ReturnState();
    return *state;
}

// Changes the phase and publishes it, inside the return state's mutex.
void enter_phase(ReturnState& state, ReturnPhase phase) {
    state.phase = phase;
    publish_return_home(phase == ReturnPhase::Returning);
}

int64_t whole_seconds(Duration duration) {
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

float horizontal_distance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The same character and home, each coordinate within 0.1.
bool is_near_sample(const LogoutSample& a, const LogoutSample& b) {
    return a.character == b.character && a.home == b.home &&
           std::fabs(a.at.x - b.at.x) <= kSteadySample &&
           std::fabs(a.at.y - b.at.y) <= kSteadySample &&
           std::fabs(a.at.z - b.at.z) <= kSteadySample;
}

// ---- 2. The boot ticket --------------------------------------------------------------------

// The ticket's text as start-up read it; none when there was none to read.
OnceCell<std::optional<std::string>> boot_ticket_text;

// Five fields separated by single blanks: the character and the home in hexadecimal, then the
// three coordinates; a valid sample or none.
std::optional<LogoutSample> parse_logout_sample(std::string_view text) {
    const std::vector<std::string_view> fields = split(text, ' ');
    if (fields.size() != 5) return std::nullopt;
    auto character = parse_hex<uint64_t>(fields[0]);
    auto home = parse_hex<uint32_t>(fields[1]);
    auto x = parse_float(fields[2]);
    auto y = parse_float(fields[3]);
    auto z = parse_float(fields[4]);
    if (!character || !home || !x || !y || !z) return std::nullopt;
    LogoutSample sample{*character, *home, {*x, *y, *z}};
    if (!check_logout_sample(sample)) return std::nullopt;
    return sample;
}

// The ticket's sample ("-" gives none) when every rule holds; the failure names the first rule
// that does not.
Result<std::optional<LogoutSample>> read_boot_ticket(const ReturnSession& session) {
    const char* variable = std::getenv(pick_data_dir_variable().c_str());
    if (variable == nullptr) return fail("no save-folder variable");
    const std::optional<std::string>* read = boot_ticket_text.get();
    if (read == nullptr || !*read) return fail("no ticket");
    std::string_view text = **read;
    if (!text.ends_with('\n')) return fail("no last line feed");
    text.remove_suffix(1);
    const std::vector<std::string_view> lines = split(text, '\n');
    if (lines.size() != 3) return fail("not three lines");
    if (lines[0] != session.session_id) return fail("another session");
    const std::string_view folder = variable;
    if (!folder.starts_with('/') || !is_same_folder(lines[1], folder)) {
        return fail("another save folder");
    }
    std::optional<LogoutSample> target;
    if (lines[2] != "-") {
        target = parse_logout_sample(lines[2]);
        if (!target) return fail("no valid sample");
    }
    // A ticket only counts while the loading game still holds the player.
    auto blocked = is_player_blocked();
    if (!blocked || !*blocked) return fail("the player is free");
    return target;
}

void create_state(ReturnState& state, const ReturnSession& session, Instant now) {
    state.created = true;
    state.started = now;
    state.next_sample = now;
    state.next_due = now;
    auto ticket = read_boot_ticket(session);
    if (!ticket) {
        enter_phase(state, ReturnPhase::Off);
        log_line("return: disabled: no matching initial load ticket");
        return;
    }
    logf("return: matched copy, pending {}", ticket->has_value());
    if (*ticket) {
        state.target = **ticket;
        enter_phase(state, ReturnPhase::Returning);
    } else {
        enter_phase(state, ReturnPhase::Idle);
    }
}

}  // namespace

void read_boot_ticket_at_start() {
    const ReturnSession* session = return_session();
    if (session == nullptr) return;
    // Refused by its size before a byte is read: a ticket is three short lines.
    auto read = read_file_if_present(join_path(session->folder, kBootTicketName), FileKind::Ticket);
    boot_ticket_text.set(read ? std::move(*read) : std::nullopt);
}

// ---- 3. The stop marker --------------------------------------------------------------------

std::string format_logout_sample(const std::optional<LogoutSample>& sample) {
    if (!sample) return "-";
    return fmt::format("{:x} {:08x} {:.4f} {:.4f} {:.4f}", sample->character, sample->home,
                       sample->at.x, sample->at.y, sample->at.z);
}

namespace {

// The marker's one line, written whole through a temporary file so that the launcher never
// reads a torn line; a line that is already there is not written again. The writer thread
// (lib/writer.hpp) makes the writes, one at a time: a line wanted while the one before is still
// with the writer waits for that one's answer, so that the last line wanted is the last written.
void hand_marker_line(ReturnState& state, const ReturnSession& session, std::string line) {
    if (state.marker_ticket) {
        if (state.written == line) {
            state.wanted.reset();
        } else {
            state.wanted = std::move(line);
        }
        return;
    }
    if (state.written == line) return;
    state.marker_ticket = hand_to_writer([path = join_path(session.folder, kStopMarkerName), line] {
        return write_file_atomically(path, line);
    });
    state.written = std::move(line);
}

void write_marker(ReturnState& state, const ReturnSession& session, std::string_view text) {
    hand_marker_line(state, session, fmt::format("{} {}\n", session.session_id, text));
}

// The answer of the marker's write, once the writer has it; then the line that waited for it is
// handed over. A failure is the write's.
Status take_marker_write(ReturnState& state, const ReturnSession& session) {
    if (!state.marker_ticket) return {};
    std::optional<Status> written = take_written(*state.marker_ticket);
    if (!written) return {};
    state.marker_ticket.reset();
    std::optional<std::string> wanted = std::exchange(state.wanted, std::nullopt);
    if (!*written) {
        // What the disk holds is not the line handed over.
        state.written.reset();
        return std::move(*written);
    }
    if (wanted) hand_marker_line(state, session, std::move(*wanted));
    return {};
}

// A sample near the last one makes the last one the steady sample (the first of the steady
// run); anything else forgets the steady sample and, when there was one, writes "-".
void write_stop_marker(ReturnState& state, const ReturnSession& session,
                       const std::optional<LogoutSample>& sample) {
    if (sample && state.last_sample && is_near_sample(*sample, *state.last_sample)) {
        const bool unchanged = state.steady_sample == state.last_sample;
        state.steady_sample = state.last_sample;
        const std::string text = format_logout_sample(state.steady_sample);
        if (!unchanged) logf("return: stop {}", text);
        write_marker(state, session, text);
        return;
    }
    state.last_sample = sample;
    const bool had_steady = state.steady_sample.has_value();
    state.steady_sample.reset();
    if (!had_steady) return;
    log_line("return: stop -");
    write_marker(state, session, "-");
}

// ---- 4. Sampling while idle ----------------------------------------------------------------

// Where the player stands now, steady on the ground of an owned home; none otherwise.
std::optional<LogoutSample> take_sample(const ReturnState& state) {
    auto can_act = can_player_act();
    if (!can_act || !*can_act) return std::nullopt;
    auto ped = get_player_ped();
    if (!ped) return std::nullopt;
    auto at = get_entity_position(*ped);
    if (!at) return std::nullopt;
    auto home = find_owned_listing_at(*at);
    if (!home) return std::nullopt;
    auto character = read_player_character();
    if (!character || !character->known) return std::nullopt;
    const LogoutSample sample{character->handle, *home, *at};
    if (!check_logout_sample(sample)) return std::nullopt;
    auto standing = is_ped_standing_at(*ped, *at);
    if (!standing || !*standing) return std::nullopt;
    auto going_on = is_play_going_on();
    if (!going_on) return std::nullopt;
    // While play is interrupted only the steady spot itself still counts.
    if (*going_on || (state.steady_sample && is_near_sample(sample, *state.steady_sample))) {
        return sample;
    }
    return std::nullopt;
}

void run_idle(ReturnState& state, const ReturnSession& session, Instant now, bool other_action) {
    std::optional<LogoutSample> sample;
    const bool free = !other_action && !player_busy_reason(session.mission_site);
    auto in_play = free ? is_game_in_play() : Result<bool>(false);
    if (in_play && *in_play) {
        if (now < state.next_sample) return;
        state.next_sample = now + kSampleInterval;
        sample = take_sample(state);
    }
    write_stop_marker(state, session, sample);
}

// ---- 5. The return, and the waits for a steady player --------------------------------------

}  // namespace

Result<bool> check_character_ready(CharacterWait& wait, Instant now, bool known, uint64_t character,
                                   uint32_t model, bool ready) {
    if (known) {
        if (!wait.character) {
            wait.character = character;
        } else if (*wait.character != character) {
            return fail("the active character changed");
        }
    } else if (wait.character) {
        return fail("lost the active character");
    }
    if (model == 0 || model != wait.model) {
        wait.model = model;
        wait.model_since = now;
    }
    const bool model_steady =
        model != 0 && whole_seconds(now - wait.model_since) > kSteadyWholeSeconds;
    if (!model_steady || !ready) {
        wait.ready_since.reset();
        return false;
    }
    if (!wait.ready_since) wait.ready_since = now;
    return whole_seconds(now - *wait.ready_since) > kSteadyWholeSeconds;
}

Status check_return_wait_position(std::optional<Vector3>& recorded, Vector3 current) {
    if (!is_finite(current) || (current.x == 0 && current.y == 0 && current.z == 0)) {
        return fail("no live starting position");
    }
    if (!recorded) {
        recorded = current;
        return {};
    }
    if (horizontal_distance(current, *recorded) > kWaitMoved ||
        std::fabs(current.z - recorded->z) > kWaitMoved) {
        return fail("player moved during the return wait");
    }
    return {};
}

namespace {

// One run of the return; a failure cancels it. The return ends without a failure once its
// landing started.
Status run_return(ReturnState& state, const ReturnSession& session, Instant now) {
    if (BlockReason busy = player_busy_reason(session.mission_site)) return fail(*busy);
    if (now - state.started > kMostReturn) return fail("timed out");
    auto in_play = is_game_in_play();
    if (!in_play) return fail(in_play.error());
    if (!*in_play) {
        if (state.start_position) return fail("interrupted after becoming playable");
        state.wait.ready_since.reset();
        return {};
    }
    const LogoutSample& target = state.target;
    auto character = read_player_character();
    if (!character) return fail(character.error());
    if (character->known && character->handle != target.character) {
        return fail("different character");
    }
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    auto model = get_entity_model(*ped);
    if (!model) return fail(model.error());
    auto can_act = can_player_act();
    if (!can_act) return fail(can_act.error());

    bool ready = false;
    if (*can_act) {
        auto going_on = is_play_going_on();
        if (!going_on) return fail(going_on.error());
        if (*going_on && character->known) {
            auto at = get_entity_position(*ped);
            if (!at) return fail(at.error());
            if (!state.start_position) {
                logf("return: playable at [{:.2f}, {:.2f}, {:.2f}], waiting for stable footing",
                     at->x, at->y, at->z);
            }
            if (Status still = check_return_wait_position(state.start_position, *at); !still) {
                return still;
            }
            auto standing = is_ped_standing_at(*ped, *at);
            if (!standing) return fail(standing.error());
            ready = *standing;
        }
    }
    auto steady = check_character_ready(state.wait, now, character->known, character->handle,
                                        static_cast<uint32_t>(*model), ready);
    if (!steady) return fail(steady.error());
    if (!*steady) return {};

    auto home = find_owned_listing_at(target.at);
    if (!home) return fail(home.error());
    if (Status same = check_same_character_home(target.character, target.home, character->known,
                                                character->handle, *home);
        !same) {
        return same;
    }
    auto player_at = get_player_position();
    if (!player_at) return fail(player_at.error());
    if (horizontal_distance(*player_at, target.at) <= kHomeHorizontal &&
        std::fabs(player_at->z - target.at.z) <= kHomeVertical) {
        return fail("already home");
    }
    auto interior = get_interior_at(target.at);
    if (!interior) return fail(interior.error());
    auto landing = start_landing(target.at.x, target.at.y, SavedFloor{target, *interior});
    if (!landing) return fail(landing.error());
    enter_phase(state, ReturnPhase::Idle);
    logf("return: {}", *landing);
    return {};
}

}  // namespace

// ---- 6. The tick -----------------------------------------------------------------------------

void return_home_tick() {
    const ReturnSession* session = return_session();
    if (session == nullptr) return;
    const Instant now = marrowick::now();
    ReturnState& state = return_state();
    std::lock_guard lock(state.mutex);
    if (!state.created) create_state(state, *session, now);
    // A failed write of the marker ends the sampling for the run: the launcher would restore a
    // spot the marker no longer holds.
    if (Status written = take_marker_write(state, *session); !written) {
        enter_phase(state, ReturnPhase::Off);
        logf("return: write failed: {}", written.error());
    }
    if (state.phase == ReturnPhase::Off) return;

    const bool other_action = first_under_way(kOtherActions).has_value();
    if (state.phase == ReturnPhase::Returning && (other_action || has_any_input())) {
        enter_phase(state, ReturnPhase::Idle);
        log_line("return: cancelled by input or another action");
    }
    if (!other_action && now < state.next_due) return;
    state.next_due = now + (state.phase == ReturnPhase::Idle ? kIdleInterval : kReturningInterval);
    if (state.phase == ReturnPhase::Idle) {
        run_idle(state, *session, now, other_action);
        return;
    }
    if (Status returned = run_return(state, *session, now); !returned) {
        enter_phase(state, ReturnPhase::Idle);
        logf("return: cancelled: {}", returned.error());
    }
}

std::optional<ReturnPhase> read_return_phase() {
    ReturnState& state = return_state();
    std::lock_guard lock(state.mutex);
    if (!state.created) return std::nullopt;
    return state.phase;
}

}  // namespace marrowick
