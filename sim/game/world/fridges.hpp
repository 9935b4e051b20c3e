// The game's fridges: the doors that the game animates (opened by a press of the game's own
// fridge prompt, moving for some frames, closed on request), the game's choice list of the
// drinks (its record in the game's memory, found through a real load instruction of the build,
// with noise around every field the mod reads), the list's events, and the drink task natives,
// which read the mod's 128-byte task record at the game's own offsets. Every call of these
// natives is recorded by name, in order; what is malformed is in `problems`.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/game_image.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

enum class FridgeDoor : uint8_t {
    Shut,
    Opening,  // moving, until it stands open
    Open,
    Closing,  // moving, until it is shut
};

struct DrinkListShow {
    Vector3 at;
    float offset_x = 0;
    float offset_y = 0;
};

struct DrinkListEventRecord {
    uint32_t kind = 0;
    uint32_t item = 0;
    uint32_t code = 0;
};

struct DrinkTaskCall {
    const char* native;  // "ready" or "start"
    EntityHandle ped;
    uint64_t code = 0;
};

class Fridges {
public:
    // The events the list's rows give.
    static constexpr uint32_t kListEvent = 0xb841988c;
    static constexpr uint32_t kCancelCode = 0x37418674;
    static constexpr uint32_t kRowCode = 0x45021b6f;
    // The game's drink task codes.
    static constexpr uint64_t kBeerTask = 0x65d42f41367de062;
    static constexpr uint64_t kWaterTask = 0x65d42f4169bc5388;
    static constexpr uint64_t kShakeTask = 0x65d42f41559c7b9f;

    // The doors by the fridge entity's handle; a door the game was never asked about is shut.
    std::map<uint64_t, FridgeDoor> doors;
    // Frames a door moves when it opens or closes.
    int door_frames = 6;
    // The game refuses to close the door (its close answers no).
    bool refuse_close = false;
    // A press of the game's own prompt opens the fridge's door (as the game's interaction does).
    bool press_opens_door = true;

    // The list: every show, the number of times it was put up and closed, frames a closed list
    // keeps its state word before it is idle.
    std::vector<DrinkListShow> shows;
    int ups = 0;
    int closes = 0;
    int close_frames = 3;
    // Items that the game refuses to give (the item native answers no).
    std::vector<uint32_t> unavailable_items;
    // The list's waiting events, first first.
    std::deque<DrinkListEventRecord> events;

    // The drink task: whether the game may run it, whether it starts, and every call.
    bool task_ready = true;
    bool task_starts = true;
    std::vector<DrinkTaskCall> tasks;

    // The names of the calls of every native here, in order, while `recording` (a record
    // allocates, which a test of the mod's allocations switches off).
    std::vector<std::string> calls;
    bool recording = true;

    // The player picks a row of the list (its item: 2, 3, 4) or cancels it.
    void choose(uint32_t item) { events.push_back({kListEvent, item, kRowCode}); }
    void cancel() { events.push_back({kListEvent, 1, kCancelCode}); }

    // The list's record: its id (-1 while none is up), state and position, as the game keeps
    // them; a test may set them as another UI of the game would.
    int32_t list_id() const;
    uint32_t list_state() const;
    Vector3 list_position() const;
    void set_list(int32_t id, uint32_t state, const Vector3& at);
    // Knobs: the load instruction's bytes differ; its cell holds 0; the record moves to another
    // address (with what it holds); the record cannot be read.
    void change_load_instruction();
    void clear_list_cell();
    void move_list_record();
    void make_list_unreadable();

    FridgeDoor door_of(const EntityHandle& fridge) const;
    void open_door(const EntityHandle& fridge);

    void install(NativeRegistry& natives, Problems& problems);
    // Lays the list's load instruction, its cell and its record into the image.
    void install_list(GameImage& image);
    // One frame: the moving doors move on, a closed list's state runs out.
    void next_frame();

private:
    void note(std::string call) {
        if (recording) calls.push_back(std::move(call));
    }
    uint64_t record_address() const;
    void put_u32(uint64_t at, uint32_t value);
    uint32_t get_u32(uint64_t at) const;

    GameImage* image_ = nullptr;
    uint64_t record_ = 0;  // image offset of the record
    std::map<uint64_t, int> door_left_;
    int list_idle_in_ = 0;
    int32_t next_id_ = 0x00A1B200;  // ids whose low byte is zero
    uint64_t noise_ = 0xD1B54A32D192ED03;
};

}  // namespace sim
