// The host double: a real HostTable and HostCallbacks with every service the mod reads, each
// one switchable off, and records of what the mod asked of it. The double writes each field
// at its own offset (game/game_build.hpp) and reads the callbacks at its own offsets, so a
// field that the library's layout puts elsewhere is missed; the table's type is the library's
// only so that the mod and the tests can be handed it. Each of the four user-data fields holds
// a pointer of its own, and each service checks that it got its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/game_build.hpp"
#include "lib/host_table.hpp"
#include "spin_lock.hpp"

namespace sim {

using marrowick::HostCallbacks;
using marrowick::HostTable;

// The host's units of the mouse wheel: one notch is 120, as in the platform of the virtual-key
// codes that it reports keys in.
inline constexpr int32_t kWheelDeltaPerNotch = 120;

struct LogRecord {
    uint32_t level;
    std::string text;
};

enum class Service {
    Log,
    ReadMemory,
    ThreadBlock,
    AllocNear,
    CaptureInput,
    CaptureFlags,
    KeyDown,
    Gamepad,
    PointerPosition,
    ShowCursor,
    GameActive,
    LivePatch,
    ScreenSize,
    TextInput,
    TakeTyped,
};

struct CaptureCall {
    std::string service;  // "capture", "flags", "cursor" or "text"
    std::vector<uint8_t> values;
    bool operator==(const CaptureCall&) const = default;
};

struct PatchCall {
    uint64_t address;
    std::vector<uint8_t> old_bytes;
    std::vector<uint8_t> new_bytes;
    bool accepted;
};

// Only one host double lives in a process at a time (the services without user data find it
// through a global).
class HostDouble {
public:
    HostDouble();
    ~HostDouble();
    HostDouble(const HostDouble&) = delete;
    HostDouble& operator=(const HostDouble&) = delete;

    HostTable& table() { return table_; }
    HostCallbacks& callbacks() { return callbacks_; }

    void set_mod_folder(const std::string& folder);
    void set_mod_folder_bytes(const char* bytes, uint64_t length);
    void set_save_folder(std::optional<std::string> folder);
    void set_image_base(uint64_t base);
    void remove(Service service);

    // Executable memory near the game, handed out from the front of this region.
    void set_near_region(uint8_t* begin, size_t size);

    // Records of the mod's calls.
    std::vector<LogRecord> log() const;
    std::vector<std::string> log_texts() const;
    bool has_logged(const std::string& text) const;
    // Waits (real time) until a line satisfies the test, at most `seconds`.
    bool wait_for_log(const std::function<bool(const std::string&)>& test, double seconds) const;
    // Waits (real time) for the line after which start-up starts nothing more.
    bool wait_for_start_up_end(double seconds) const;
    std::vector<CaptureCall> capture_calls() const;
    // Runs after each input-capture call is recorded, on the mod's thread and outside the
    // double's lock, as a host that reacts to the call at once would.
    void on_capture_call(std::function<void(const CaptureCall&)> hook);
    std::vector<PatchCall> patch_calls() const;
    size_t near_allocations() const;
    // Services called with another field's user data ("log got the input user data"); such a
    // call does nothing and answers as a refusal.
    std::vector<std::string> user_data_faults() const;
    // The game-memory reads that the mod asks for (address and length), in order, from the call
    // that turns the recording on; off again empties the record.
    struct MemoryRead {
        uint64_t address;
        uint64_t length;
        bool operator==(const MemoryRead&) const = default;
    };
    void record_memory_reads(bool on);
    std::vector<MemoryRead> memory_reads() const;
    // While the reads are recorded, every read that covers the address fails (none: reads fail
    // only where nothing is mapped).
    void refuse_reads_covering(std::optional<uint64_t> address);
    // A callback that the mod wrote into the callbacks table, read at the double's offset.
    uint64_t callback_slot(uint64_t offset) const;
    // The memory reads that the calling thread asked of the double so far, the time they took,
    // and the system calls of the host's own that they made: a read of the game image's mapped
    // bytes makes none, any other read one.
    static uint64_t memory_reads_on_this_thread();
    static uint64_t memory_read_system_calls_on_this_thread();
    static uint64_t memory_read_nanoseconds_on_this_thread();
    // The calls of the table's other services on the calling thread so far, and their time from
    // the service's entry to its return (game/call_timing.hpp: a read inside a service counts as
    // a read only).
    static uint64_t service_calls_on_this_thread();
    static uint64_t service_nanoseconds_on_this_thread();

    // Input the mod reads.
    void set_key_down(uint8_t key, bool down);
    void set_pad(std::optional<marrowick::HostPadRecord> pad);
    void set_pointer(std::optional<std::pair<float, float>> position);
    void set_screen_size(uint32_t width, uint32_t height);
    void type_text(const std::u32string& text);
    void set_game_active(bool active);
    // The mouse as the host hands it to the mod's mouse callback (read from the callbacks table
    // at the double's own offset, called on the calling thread): the buttons now held (bit 0
    // left, bit 1 right, bit 2 middle), sent with no wheel, and a turn of the wheel by notches,
    // 120 units a notch, sent with the buttons held. The callback's answer (1: the overlay took
    // the event); 0 while the mod set no callback.
    uint8_t set_mouse_buttons(uint32_t buttons);
    uint8_t turn_wheel(int32_t notches);
    // What the thread block service answers: the calling game thread's block, from the game's
    // side (null: no block).
    void set_thread_block_source(std::function<uint64_t()> source);

    static HostDouble* current();

private:
    static void log_fn(void* user, uint32_t level, const char* text, uint64_t length);
    static bool read_memory_fn(uint64_t address, void* destination, uint64_t length);
    static void* thread_block_fn();
    static void* alloc_near_fn(const uint8_t* bytes, uint64_t length);
    static void capture_fn(void* user, uint8_t on);
    static void capture_flags_fn(void* user, uint8_t flags, uint8_t mouse, uint8_t keyboard);
    static bool key_down_fn(uint8_t key);
    static bool gamepad_fn(uint32_t pad, void* record);
    static bool pointer_fn(float* x, float* y);
    static void cursor_fn(void* user, uint8_t on);
    static bool game_active_fn();
    static bool live_patch_fn(void* user, uint64_t address, const uint8_t* old_bytes,
                              const uint8_t* new_bytes, uint64_t old_length, uint64_t new_length);
    static void screen_size_fn(void* user, uint32_t* width, uint32_t* height);
    static void text_input_fn(void* user, uint8_t on);
    static uint64_t take_typed_fn(void* user, uint32_t* code_points, uint64_t capacity);

    void record_capture(const char* service, std::vector<uint8_t> values);
    uint8_t send_mouse(uint32_t buttons, int32_t wheel);
    // The double behind a user-data pointer, when the pointer is the one of `field`; else
    // records the fault and answers null.
    struct UserData {
        HostDouble* host;
        const char* field;
    };
    static HostDouble* own_user(void* user, const UserData HostDouble::*field, const char* service);
    template <class T>
    void put_field(uint64_t offset, const T& value);

    alignas(16) HostTable table_{};
    alignas(16) HostCallbacks callbacks_{};
    UserData log_user_{this, "log"};
    UserData input_user_{this, "input"};
    UserData patch_user_{this, "patch"};
    UserData text_user_{this, "text"};
    std::string mod_folder_;
    std::optional<std::string> save_folder_;

    mutable std::mutex mutex_;
    mutable std::condition_variable logged_;
    std::vector<LogRecord> log_;
    std::vector<CaptureCall> capture_calls_;
    std::function<void(const CaptureCall&)> capture_hook_;
    std::vector<PatchCall> patch_calls_;
    std::vector<std::string> user_data_faults_;
    std::atomic<bool> recording_reads_{false};
    std::vector<MemoryRead> memory_reads_;
    std::optional<uint64_t> refused_read_address_;
    std::deque<uint32_t> typed_;
    uint32_t mouse_buttons_ = 0;
    // What the player holds and the screen, which the library's script and painter threads ask
    // for at once: behind a lock that spins, as the host answers them from its own state without
    // a wait in the kernel.
    mutable SpinLock input_lock_;
    std::set<uint8_t> keys_down_;
    std::optional<marrowick::HostPadRecord> pad_;
    std::optional<std::pair<float, float>> pointer_;
    uint32_t screen_width_ = 1920;
    uint32_t screen_height_ = 1080;
    bool game_active_ = true;
    std::function<uint64_t()> thread_block_source_;
    uint8_t* near_begin_ = nullptr;
    size_t near_size_ = 0;
    size_t near_used_ = 0;
    size_t near_allocations_ = 0;
};

// Whether a log line is one of the mod's lines after which start-up starts nothing more.
bool is_start_up_end(const std::string& line);

}  // namespace sim
