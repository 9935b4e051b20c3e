// The host double: the table's services over a record of what the mod asked.
//
// Sections:
//   1. The double in the slot
//   2. Setting up the host: folders, image, services, memory near the game
//   3. What the mod asked: log, input capture, patches
//   4. What the player does: keys, pad, pointer, screen, text
//   5. The services in the table
#include "host/host_double.hpp"

#include <chrono>
#include <cstring>

#include "game/call_timing.hpp"
#include "game/game_image.hpp"
#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

// ---- 1. The double in the slot -----------------------------------------------------------------

std::atomic<HostDouble*> current_host{nullptr};

// The calling thread's memory reads and calls of the other services, each timed from its entry
// to its return.
thread_local CallTally reads_on_this_thread;
thread_local uint64_t read_system_calls_on_this_thread = 0;
thread_local CallTally services_on_this_thread;

// A service declares this before any lock guard. Locals are destroyed in reverse order, so it
// outlives the guard, and the wait for the lock counts towards the service's time.
struct TimedService : TimedCall {
    TimedService() : TimedCall(services_on_this_thread, true) {}
};

// The library's layout of the host table, checked against the double's own offsets: the double
// writes its fields at these offsets, whatever the layout says.
namespace table = host_table;
// The fields are written as raw bytes at offsets, so the object must have the size those offsets
// were laid out for, or a write could land past its end.
static_assert(sizeof(HostTable) == table::kSize);
static_assert(sizeof(HostCallbacks) == host_callbacks::kSize);

// Turns data pointers and function pointers alike into the 8 bytes that a table field holds. The
// assertion stops a narrower value from being written as a whole field.
template <class T>
uint64_t bits_of(T value) {
    static_assert(sizeof(T) == 8);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

// Null before a double is built and after the current one has ended, so each service that comes
// here tests for null before it touches any state.
HostDouble* HostDouble::current() {
    return current_host.load();
}

// ---- 2. Setting up the host: folders, image, services, memory near the game --------------------

HostDouble::HostDouble() {
    // The folders and the image base are not filled in here: the table starts as zeros, and those
    // fields stay zero until their setters run.
    put_field(table::kVersionField, table::kInterfaceVersion);
    put_field(table::kSizeField, table::kSize);
    // Each user-data field gets the address of its own member, not of the double. The address
    // alone then tells own_user which field a caller passed on.
    put_field(table::kLogUser, bits_of(&log_user_));
    put_field(table::kLog, bits_of(&log_fn));
    put_field(table::kReadMemory, bits_of(&read_memory_fn));
    put_field(table::kThreadBlock, bits_of(&thread_block_fn));
    put_field(table::kAllocNear, bits_of(&alloc_near_fn));
    put_field(table::kInputUser, bits_of(&input_user_));
    put_field(table::kCaptureInput, bits_of(&capture_fn));
    put_field(table::kCaptureFlags, bits_of(&capture_flags_fn));
    put_field(table::kKeyDown, bits_of(&key_down_fn));
    put_field(table::kGamepad, bits_of(&gamepad_fn));
    put_field(table::kPointerPosition, bits_of(&pointer_fn));
    put_field(table::kShowCursor, bits_of(&cursor_fn));
    put_field(table::kGameActive, bits_of(&game_active_fn));
    put_field(table::kPatchUser, bits_of(&patch_user_));
    put_field(table::kLivePatch, bits_of(&live_patch_fn));
    put_field(table::kScreenSize, bits_of(&screen_size_fn));
    put_field(table::kTextUser, bits_of(&text_user_));
    put_field(table::kTextInput, bits_of(&text_input_fn));
    put_field(table::kTakeTyped, bits_of(&take_typed_fn));
    std::memcpy(reinterpret_cast<uint8_t*>(&callbacks_) + host_callbacks::kSizeField,
                &host_callbacks::kSize, sizeof host_callbacks::kSize);
    // Published last, so whoever finds the double through the global sees a table whose services
    // are already in place.
    current_host.store(this);
}

// Writes as many bytes as the argument's type has, so the type at the call decides the width; that
// is why lengths and zeros are passed as uint64_t. The copy is not atomic.
template <class T>
void HostDouble::put_field(uint64_t offset, const T& value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&table_) + offset, &value, sizeof value);
}

// Compares addresses and never follows the pointer it was given, so any value may come in. If the
// log service is handed &input_user_, the record reads "log got the input user data, not the log
// one". A mismatch takes mutex_, which is not recursive, so callers must come here before they
// lock it.
HostDouble* HostDouble::own_user(void* user, const UserData HostDouble::*field,
                                 const char* service) {
    HostDouble* self = current();
    if (self == nullptr) return nullptr;
    if (user == &(self->*field)) return self;
    const char* given = "a pointer of no field";
    for (const UserData* data :
         {&self->log_user_, &self->input_user_, &self->patch_user_, &self->text_user_}) {
        if (user == data) given = data->field;
    }
    std::lock_guard lock(self->mutex_);
    self->user_data_faults_.push_back(std::string(service) + " got the " + given +
                                      " user data, not the " + (self->*field).field + " one");
    return nullptr;
}

// Clears the global only while it still names this double, so the end of an older one does not
// unhook a newer one. The local is needed because a failed exchange writes the value it found into
// it.
HostDouble::~HostDouble() {
    HostDouble* self = this;
    current_host.compare_exchange_strong(self, nullptr);
}

// The table holds a bare pointer, so the text is first copied into a member that lives as long as
// the double. A second call replaces the text and makes the earlier pointer stale.
void HostDouble::set_mod_folder(const std::string& folder) {
    mod_folder_ = folder;
    set_mod_folder_bytes(mod_folder_.data(), mod_folder_.size());
}

// Takes no copy: the caller must keep the bytes alive for as long as the table may be read. The
// length goes in separately, so the bytes need no terminator.
void HostDouble::set_mod_folder_bytes(const char* bytes, uint64_t length) {
    put_field(table::kModFolder, bits_of(bytes));
    put_field(table::kModFolderLength, length);
}

// The string is moved into the member before its address is taken, because a short string keeps
// its characters inside the object and they would move with it. No folder is written as a null
// pointer with length 0.
void HostDouble::set_save_folder(std::optional<std::string> folder) {
    save_folder_ = std::move(folder);
    put_field(table::kSaveFolder, bits_of(save_folder_ ? save_folder_->data() : nullptr));
    put_field(table::kSaveFolderLength, uint64_t{save_folder_ ? save_folder_->size() : 0});
}

void HostDouble::set_image_base(uint64_t base) {
    // The mod may read the base while the host maps the image: one aligned atomic store.
    __atomic_store_n(
        reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(&table_) + table::kImageBase), base,
        __ATOMIC_RELEASE);
}

// Zeroes the service's pointer in the table. Only the constructor fills these fields, so a removed
// service stays away for the life of this double.
void HostDouble::remove(Service service) {
    static constexpr std::pair<Service, uint64_t> kFields[] = {
        {Service::Log, table::kLog},
        {Service::ReadMemory, table::kReadMemory},
        {Service::ThreadBlock, table::kThreadBlock},
        {Service::AllocNear, table::kAllocNear},
        {Service::CaptureInput, table::kCaptureInput},
        {Service::CaptureFlags, table::kCaptureFlags},
        {Service::KeyDown, table::kKeyDown},
        {Service::Gamepad, table::kGamepad},
        {Service::PointerPosition, table::kPointerPosition},
        {Service::ShowCursor, table::kShowCursor},
        {Service::GameActive, table::kGameActive},
        {Service::LivePatch, table::kLivePatch},
        {Service::ScreenSize, table::kScreenSize},
        {Service::TextInput, table::kTextInput},
        {Service::TakeTyped, table::kTakeTyped},
    };
    for (const auto& [named, offset] : kFields) {
        if (named == service) put_field(offset, uint64_t{0});
    }
}

// Handing out starts again at the front of the new region, while the count of allocations runs on
// across regions.
void HostDouble::set_near_region(uint8_t* begin, size_t size) {
    std::lock_guard lock(mutex_);
    near_begin_ = begin;
    near_size_ = size;
    near_used_ = 0;
}

// ---- 3. What the mod asked: log, input capture, patches ----------------------------------------

std::vector<LogRecord> HostDouble::log() const {
    // The accessors in this section that return lists copy them under the lock, since other
    // threads may append and make a vector move its storage while the caller reads.
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> HostDouble::log_texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& record : log_)
        texts.push_back(record.text);
    return texts;
}

// Looks for a whole line equal to the text; a line that merely contains it does not count.
bool HostDouble::has_logged(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& record : log_) {
        if (record.text == text) return true;
    }
    return false;
}

// The test runs while mutex_ is held, so it must not call a method of the double that locks it,
// such as log(). Lines logged before the call count too, and each line is tested once.
bool HostDouble::wait_for_log(const std::function<bool(const std::string&)>& test,
                              double seconds) const {
    std::unique_lock lock(mutex_);
    // An index rather than an iterator, because the log may grow and move its storage while the
    // wait has released the lock.
    size_t seen = 0;
    // Fixed once on the steady clock, so wake-ups for lines that do not match cannot lengthen the
    // wait.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds));
    while (true) {
        for (; seen < log_.size(); ++seen) {
            if (test(log_[seen].text)) return true;
        }
        // After a timeout the lock is held again, and a line may have come in just before that, so
        // the new lines get one last look.
        if (logged_.wait_until(lock, deadline) == std::cv_status::timeout) {
            for (; seen < log_.size(); ++seen) {
                if (test(log_[seen].text)) return true;
            }
            return false;
        }
    }
}

// Matches the beginnings of lines, so whatever follows them may vary. Another line that starts
// with "script tick" does not end the wait.
bool is_start_up_end(const std::string& line) {
    return line.starts_with("Marrowick stopped") ||
           line.starts_with("no image of the game's build") ||
           line.starts_with("script tick installed") || line.starts_with("script tick: gave up");
}

bool HostDouble::wait_for_start_up_end(double seconds) const {
    return wait_for_log(is_start_up_end, seconds);
}

std::vector<CaptureCall> HostDouble::capture_calls() const {
    std::lock_guard lock(mutex_);
    return capture_calls_;
}

std::vector<PatchCall> HostDouble::patch_calls() const {
    std::lock_guard lock(mutex_);
    return patch_calls_;
}

size_t HostDouble::near_allocations() const {
    std::lock_guard lock(mutex_);
    return near_allocations_;
}

std::vector<std::string> HostDouble::user_data_faults() const {
    std::lock_guard lock(mutex_);
    return user_data_faults_;
}

// Answers 0 while nothing has been written to the slot. The offset must leave 8 bytes inside the
// callbacks table.
uint64_t HostDouble::callback_slot(uint64_t offset) const {
    uint64_t slot;
    std::memcpy(&slot, reinterpret_cast<const uint8_t*>(&callbacks_) + offset, sizeof slot);
    return slot;
}

// ---- 4. What the player does: keys, pad, pointer, screen, text ---------------------------------

void HostDouble::set_key_down(uint8_t key, bool down) {
    // The keys form a set: pressing one twice still takes a single release, and releasing a key
    // that is up changes nothing.
    std::lock_guard lock(input_lock_);
    if (down) {
        keys_down_.insert(key);
    } else {
        keys_down_.erase(key);
    }
}

void HostDouble::set_pad(std::optional<marrowick::HostPadRecord> pad) {
    std::lock_guard lock(input_lock_);
    pad_ = pad;
}

void HostDouble::set_pointer(std::optional<std::pair<float, float>> position) {
    std::lock_guard lock(input_lock_);
    pointer_ = position;
}

void HostDouble::set_screen_size(uint32_t width, uint32_t height) {
    std::lock_guard lock(input_lock_);
    screen_width_ = width;
    screen_height_ = height;
}

// Appends behind whatever has not been taken yet, one entry a code point. Uses mutex_, the same
// lock under which take_typed_fn empties the queue.
void HostDouble::type_text(const std::u32string& text) {
    std::lock_guard lock(mutex_);
    for (char32_t c : text)
        typed_.push_back(static_cast<uint32_t>(c));
}

void HostDouble::set_game_active(bool active) {
    std::lock_guard lock(input_lock_);
    game_active_ = active;
}

// The lock covers only the store and is gone before the callback runs, because the callback may
// call a service that takes mutex_, such as the log.
uint8_t HostDouble::set_mouse_buttons(uint32_t buttons) {
    {
        std::lock_guard lock(mutex_);
        mouse_buttons_ = buttons;
    }
    return send_mouse(buttons, 0);
}

uint8_t HostDouble::turn_wheel(int32_t notches) {
    uint32_t buttons = 0;
    {
        std::lock_guard lock(mutex_);
        buttons = mouse_buttons_;
    }
    // Two notches are sent as 240 and one notch the other way as -120, with the buttons last
    // stored by set_mouse_buttons.
    return send_mouse(buttons, notches * kWheelDeltaPerNotch);
}

uint8_t HostDouble::send_mouse(uint32_t buttons, int32_t wheel) {
    using MouseFn = uint8_t (*)(void*, uint32_t, uint64_t, uint64_t, int32_t);
    // Read anew for each event, so a callback set or cleared in between takes effect at the next
    // one.
    const uint64_t slot = callback_slot(host_callbacks::kOnMouse);
    if (slot == 0) return 0;
    return reinterpret_cast<MouseFn>(slot)(nullptr, buttons, 0, 0, wheel);
}

void HostDouble::set_thread_block_source(std::function<uint64_t()> source) {
    std::lock_guard lock(mutex_);
    thread_block_source_ = std::move(source);
}

// ---- 5. The services in the table --------------------------------------------------------------

void HostDouble::record_capture(const char* service, std::vector<uint8_t> values) {
    // The hook gets this local copy, not the element in the list, which could move when another
    // thread records a call.
    CaptureCall call{service, std::move(values)};
    std::function<void(const CaptureCall&)> hook;
    {
        std::lock_guard lock(mutex_);
        capture_calls_.push_back(call);
        // Copied out so that it can run without the lock: a hook may then call capture_calls() and
        // find this call there, or replace itself through on_capture_call.
        hook = capture_hook_;
    }
    if (hook) hook(call);
}

void HostDouble::on_capture_call(std::function<void(const CaptureCall&)> hook) {
    std::lock_guard lock(mutex_);
    capture_hook_ = std::move(hook);
}

void HostDouble::log_fn(void* user, uint32_t level, const char* text, uint64_t length) {
    const TimedService timed;
    HostDouble* self = own_user(user, &HostDouble::log_user_, "log");
    if (self == nullptr) return;
    // Told under the lock: a waiter that sees the line may end the double at once, and must
    // not do so while this thread is still inside the notification.
    std::lock_guard lock(self->mutex_);
    self->log_.push_back({level, std::string(text, length)});
    self->logged_.notify_all();
}

// This count and the four below belong to the calling thread and only grow, so the cost of a piece
// of code is the difference between two readings on that thread.
uint64_t HostDouble::memory_reads_on_this_thread() {
    return reads_on_this_thread.calls;
}

uint64_t HostDouble::memory_read_system_calls_on_this_thread() {
    return read_system_calls_on_this_thread;
}

uint64_t HostDouble::memory_read_nanoseconds_on_this_thread() {
    return reads_on_this_thread.nanoseconds;
}

uint64_t HostDouble::service_calls_on_this_thread() {
    return services_on_this_thread.calls;
}

uint64_t HostDouble::service_nanoseconds_on_this_thread() {
    return services_on_this_thread.nanoseconds;
}

// Takes mutex_ while reads are recorded, so no caller may hold it. The list also gets reads that
// are then refused or have length 0.
bool HostDouble::read_memory_fn(uint64_t address, void* destination, uint64_t length) {
    // Timed from here to the return; counted as a read only when it made the system calls (a
    // refused or empty read is a call all the same).
    CallTimer timer;
    const auto answer = [&](bool read, bool ok) {
        reads_on_this_thread.nanoseconds += timer.stop();
        if (read) ++reads_on_this_thread.calls;
        return ok;
    };
    // The atomic flag is tested first, so reads take no lock while nothing is recorded.
    if (HostDouble* self = current(); self != nullptr && self->recording_reads_.load()) {
        std::lock_guard lock(self->mutex_);
        self->memory_reads_.push_back({address, length});
        const std::optional<uint64_t> refused = self->refused_read_address_;
        // Subtracts instead of adding the length to the address, which could wrap. A read of 16
        // bytes at 0x1000 covers 0x100F (15 < 16) but not 0x1010 (16 < 16 fails). The first
        // comparison keeps the subtraction from going below zero.
        if (refused && *refused >= address && *refused - address < length) {
            return answer(false, false);
        }
    }
    if (length == 0) return answer(false, true);
    // The game image's mapped bytes without a system call: the kernel's way back from one
    // leaves the caller's next instructions slow (the return predictions are refilled), which
    // would fall into the share of the code that asked.
    if (copy_from_game_image(address, destination, length)) return answer(true, true);
    // Any other memory of the process, read without touching it, as the world reads the mod's
    // records: an unmapped or unreadable address answers false instead of faulting.
    ++read_system_calls_on_this_thread;
    return answer(true, read_process_memory(address, destination, length));
}

// The list is emptied on both switches, so fetch memory_reads() before turning the recording off.
// The refused address stays set and applies again at the next recording.
void HostDouble::record_memory_reads(bool on) {
    std::lock_guard lock(mutex_);
    memory_reads_.clear();
    recording_reads_.store(on);
}

void HostDouble::refuse_reads_covering(std::optional<uint64_t> address) {
    std::lock_guard lock(mutex_);
    refused_read_address_ = address;
}

std::vector<HostDouble::MemoryRead> HostDouble::memory_reads() const {
    std::lock_guard lock(mutex_);
    return memory_reads_;
}

void* HostDouble::thread_block_fn() {
    const TimedService timed;
    HostDouble* self = current();
    if (self == nullptr) return nullptr;
    // The source is copied and called without the lock, on the asking thread, so it may itself use
    // the double. A source that answers 0 gives null, as having no source does.
    std::function<uint64_t()> source;
    {
        std::lock_guard lock(self->mutex_);
        source = self->thread_block_source_;
    }
    return source ? reinterpret_cast<void*>(source()) : nullptr;
}

void* HostDouble::alloc_near_fn(const uint8_t* bytes, uint64_t length) {
    const TimedService timed;
    HostDouble* self = current();
    if (self == nullptr) return nullptr;
    std::lock_guard lock(self->mutex_);
    // Rounds up to a multiple of 16: with 20 bytes used, the next block starts at 32. Blocks are
    // not given back one by one.
    const size_t aligned = (self->near_used_ + 15) & ~size_t{15};
    if (self->near_begin_ == nullptr || aligned + length > self->near_size_) return nullptr;
    uint8_t* placed = self->near_begin_ + aligned;
    std::memcpy(placed, bytes, length);
    // Code was written as data, and a processor with separate instruction and data caches could
    // otherwise run stale bytes at this place.
    __builtin___clear_cache(reinterpret_cast<char*>(placed),
                            reinterpret_cast<char*>(placed + length));
    // Moved on only after the block fitted, so a refused request uses up no space and a smaller
    // one may still succeed.
    self->near_used_ = aligned + length;
    ++self->near_allocations_;
    return placed;
}

void HostDouble::capture_fn(void* user, uint8_t on) {
    const TimedService timed;
    if (HostDouble* self = own_user(user, &HostDouble::input_user_, "capture")) {
        self->record_capture("capture", {on});
    }
}

void HostDouble::capture_flags_fn(void* user, uint8_t flags, uint8_t mouse, uint8_t keyboard) {
    const TimedService timed;
    if (HostDouble* self = own_user(user, &HostDouble::input_user_, "flags")) {
        // The order of the values is what a comparison of capture_calls() relies on: flags, mouse,
        // keyboard.
        self->record_capture("flags", {flags, mouse, keyboard});
    }
}

bool HostDouble::key_down_fn(uint8_t key) {
    const TimedService timed;
    HostDouble* self = current();
    if (self == nullptr) return false;
    std::lock_guard lock(self->input_lock_);
    return self->keys_down_.count(key) != 0;
}

bool HostDouble::gamepad_fn(uint32_t pad, void* record) {
    const TimedService timed;
    HostDouble* self = current();
    // Only pad 0 can be connected. Every refusal leaves the caller's record unwritten.
    if (self == nullptr || pad != 0) return false;
    std::lock_guard lock(self->input_lock_);
    if (!self->pad_) return false;
    // The record at the host's own positions, whatever the library's layout of it says.
    const marrowick::HostPadRecord& pad_state = *self->pad_;
    // The order here is the order in the host's record: both triggers, then x and y of the left
    // stick, then of the right one.
    const float floats[] = {pad_state.left_trigger, pad_state.right_trigger, pad_state.left_x,
                            pad_state.left_y,       pad_state.right_x,       pad_state.right_y};
    auto* bytes = static_cast<uint8_t*>(record);
    std::memcpy(bytes + host_pad::kButtons, &pad_state.buttons, sizeof pad_state.buttons);
    std::memcpy(bytes + host_pad::kFloats, floats, sizeof floats);
    // The floats must end exactly where the record does, so the two copies cannot run past a
    // record of kSize bytes.
    static_assert(host_pad::kFloats + sizeof floats == host_pad::kSize);
    return true;
}

bool HostDouble::pointer_fn(float* x, float* y) {
    const TimedService timed;
    HostDouble* self = current();
    if (self == nullptr) return false;
    std::lock_guard lock(self->input_lock_);
    // Without a position the caller's x and y stay as they were, so they mean something only after
    // a true answer.
    if (!self->pointer_) return false;
    *x = self->pointer_->first;
    *y = self->pointer_->second;
    return true;
}

void HostDouble::cursor_fn(void* user, uint8_t on) {
    const TimedService timed;
    // Goes by the input user data and into the same list as the capture calls, so the order
    // between cursor and capture calls can be read back.
    if (HostDouble* self = own_user(user, &HostDouble::input_user_, "cursor")) {
        self->record_capture("cursor", {on});
    }
}

bool HostDouble::game_active_fn() {
    const TimedService timed;
    HostDouble* self = current();
    if (self == nullptr) return false;
    std::lock_guard lock(self->input_lock_);
    return self->game_active_;
}

bool HostDouble::live_patch_fn(void* user, uint64_t address, const uint8_t* old_bytes,
                               const uint8_t* new_bytes, uint64_t old_length, uint64_t new_length) {
    const TimedService timed;
    HostDouble* self = own_user(user, &HostDouble::patch_user_, "live patch");
    if (self == nullptr) return false;
    // Taken down before the checks, as not accepted, so a refused patch appears in the record too,
    // with the bytes the caller expected.
    PatchCall call{address, std::vector<uint8_t>(old_bytes, old_bytes + old_length),
                   std::vector<uint8_t>(new_bytes, new_bytes + new_length), false};
    // One aligned atomic store of 4 or 8 bytes, after checking that the code is still the
    // code the caller expects; anything else is refused.
    uint8_t current[8] = {};
    // The order of the checks matters: the length is known to be 4 or 8 before it divides the
    // address and before that many bytes go into the 8-byte buffer. Four bytes at an address
    // ending in 2 are refused (2 % 4 is 2). The read answers false for an unmapped address, which
    // refuses the patch instead of faulting.
    bool ok = old_length == new_length && (old_length == 4 || old_length == 8) &&
              address % old_length == 0 && read_memory_fn(address, current, old_length) &&
              std::memcmp(current, old_bytes, old_length) == 0;
    if (ok) {
        if (old_length == 4) {
            uint32_t value;
            // Copied into a local first, because the caller's bytes need not be aligned for a
            // whole load. The single store lets another thread see the old or the new instruction
            // bytes, not a mix.
            std::memcpy(&value, new_bytes, 4);
            __atomic_store_n(reinterpret_cast<uint32_t*>(address), value, __ATOMIC_SEQ_CST);
        } else {
            uint64_t value;
            std::memcpy(&value, new_bytes, 8);
            __atomic_store_n(reinterpret_cast<uint64_t*>(address), value, __ATOMIC_SEQ_CST);
        }
        __builtin___clear_cache(reinterpret_cast<char*>(address),
                                reinterpret_cast<char*>(address + old_length));
    }
    call.accepted = ok;
    // Locked only now, since read_memory_fn above may take the same mutex.
    std::lock_guard lock(self->mutex_);
    self->patch_calls_.push_back(std::move(call));
    return ok;
}

void HostDouble::screen_size_fn(void* user, uint32_t* width, uint32_t* height) {
    const TimedService timed;
    // Checked against the patch user data, which this service shares with live_patch_fn. With the
    // wrong pointer, width and height are left unwritten.
    HostDouble* self = own_user(user, &HostDouble::patch_user_, "screen size");
    if (self == nullptr) return;
    std::lock_guard lock(self->input_lock_);
    *width = self->screen_width_;
    *height = self->screen_height_;
}

void HostDouble::text_input_fn(void* user, uint8_t on) {
    const TimedService timed;
    if (HostDouble* self = own_user(user, &HostDouble::text_user_, "text input")) {
        self->record_capture("text", {on});
    }
}

uint64_t HostDouble::take_typed_fn(void* user, uint32_t* code_points, uint64_t capacity) {
    const TimedService timed;
    HostDouble* self = own_user(user, &HostDouble::text_user_, "take typed");
    if (self == nullptr) return 0;
    std::lock_guard lock(self->mutex_);
    uint64_t count = 0;
    // What does not fit stays queued for the next call: with five code points typed and room for
    // three, the calls answer 3, 2 and then 0.
    while (count < capacity && !self->typed_.empty()) {
        code_points[count++] = self->typed_.front();
        self->typed_.pop_front();
    }
    return count;
}

}  // namespace sim
