// The host double's overlay.
//
// Sections:
//   1. The overlay in the slot and its draw thread
//   2. One overlay frame: the record and the callback
//   3. What the host offers and refuses
//   4. The canvas functions
//   5. Compositing and the frame buffer
#include "host/overlay.hpp"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace sim {
namespace {

// ---- 1. The overlay in the slot and its draw thread ---------------------------------------------

std::atomic<HostOverlay*> current_overlay{nullptr};

// The value handed to the mod to pass back; its low byte is zero and its high half set, so
// that a value cut to 32 bits or to a byte is caught.
constexpr uint64_t kUserData = 0x0DE1A7ED5EED0000;

// The record's layout, as the host lays it out (byte offsets).
constexpr size_t kRecordSize = 120;
// The two sizes are 4-byte floats, at 16 and 20; the four function pointers take 8 bytes each from
// 88 on, so the last one ends at 120, the record's size.
constexpr size_t kUserAt = 8;
constexpr size_t kWidthAt = 16;
constexpr size_t kHeightAt = 20;
constexpr size_t kCreateAt = 88;
constexpr size_t kUploadAt = 96;
constexpr size_t kDrawAt = 104;
constexpr size_t kReleaseAt = 112;

// The width written is that of T, so the argument's type must match the field. memcpy writes into
// the byte array without alignment or aliasing trouble.
template <class T>
void put(uint8_t* record, size_t at, T value) {
    std::memcpy(record + at, &value, sizeof value);
}

// Clamps before the cast, since converting a float outside the byte's range is undefined; a tint
// factor above 1 can bring such a value here.
uint8_t to_byte(float value) {
    return static_cast<uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

}  // namespace

// Fills the frame buffer at once, so that pixels can be read before the first frame, and takes the
// slot last, when the buffers are ready. The newest overlay holds the slot.
HostOverlay::HostOverlay(uint32_t width, uint32_t height)
    : width_(width),
      height_(height),
      reported_width_(static_cast<float>(width)),
      reported_height_(static_cast<float>(height)) {
    set_backdrop_colour(0x1C, 0x23, 0x2B);
    frame_buffer_ = backdrop_;
    current_overlay.store(this);
}

HostOverlay::~HostOverlay() {
    // The exchange empties the slot only if this overlay still holds it, so a newer overlay stays
    // reachable. It needs a variable of its own because a failed exchange overwrites the expected
    // value.
    HostOverlay* self = this;
    current_overlay.compare_exchange_strong(self, nullptr);
}

// Finds the overlay for the static canvas functions, which have no object of their own. A wrong
// user value is noted as a problem, but the call still goes on with the current overlay. It takes
// the mutex itself, so callers must call it before they lock: the mutex is not recursive.
HostOverlay* HostOverlay::from(uint64_t user) {
    HostOverlay* self = current_overlay.load();
    if (self != nullptr && user != kUserData) {
        std::lock_guard lock(self->mutex_);
        self->problems_.push_back(
            fmt::format("a canvas function was given {:#x}, not the frame's "
                        "value {:#x}",
                        user, kUserData));
    }
    return self;
}

// ---- 2. One overlay frame: the record and the callback ------------------------------------------

void HostOverlay::draw_frame(marrowick::DrawCallback draw) {
    // Prepares the record under the lock, then calls the mod without it.
    draw_thread_.run([&] {
        alignas(16) uint8_t record[kRecordSize];
        std::memset(record, 0xA5, sizeof record);  // noise where the mod must not read
        {
            std::lock_guard lock(mutex_);
            // Counted before the callback, so the calls made in the first frame carry the number
            // 1.
            ++frames_;
            // Each frame starts again from the backdrop; a canvas stays visible only if it is
            // drawn in every frame.
            frame_buffer_ = backdrop_;
            put(record, kUserAt, kUserData);
            put(record, kWidthAt, reported_width_);
            put(record, kHeightAt, reported_height_);
            // A removed function shows as a null pointer in the record. The indexes of offers_
            // follow the order of CanvasFunction.
            put(record, kCreateAt, offers_[0] ? &create_fn : nullptr);
            put(record, kUploadAt, offers_[1] ? &upload_fn : nullptr);
            put(record, kDrawAt, offers_[2] ? &draw_fn : nullptr);
            put(record, kReleaseAt, offers_[3] ? &release_fn : nullptr);
        }
        // The lock must be released by now: the canvas functions that the callback calls lock the
        // same mutex and would deadlock. The record lives on this thread's stack and is gone after
        // the frame.
        draw(reinterpret_cast<void*>(0x5EED0C0417E87ULL), record, 0x5EED000000000003ULL);
    });
}

void HostOverlay::draw_frames(marrowick::DrawCallback draw, int count) {
    for (int i = 0; i < count; ++i)
        draw_frame(draw);
}

// The overlay is held by reference and must outlive the pump. The stopping flag is declared before
// the thread, so it is initialised when the loop first reads it. The sleep comes on top of the
// frame's own time: a 5 ms frame with a 16 ms interval starts about every 21 ms.
OverlayFramePump::OverlayFramePump(HostOverlay& overlay, marrowick::DrawCallback draw,
                                   std::chrono::milliseconds interval)
    : thread_([this, &overlay, draw, interval] {
          while (!stopping_.load()) {
              overlay.draw_frame(draw);
              std::this_thread::sleep_for(interval);
          }
      }) {}

OverlayFramePump::~OverlayFramePump() {
    // The flag is read once per round, so the join can wait for a running frame and a whole
    // interval. Without the join, destroying a running std::thread would end the program.
    stopping_.store(true);
    thread_.join();
}

// ---- 3. What the host offers and refuses --------------------------------------------------------

void HostOverlay::remove(CanvasFunction function) {
    std::lock_guard lock(mutex_);
    // Takes effect in the next record; a pointer the mod already holds still works.
    offers_[static_cast<int>(function)] = false;
}

void HostOverlay::set_side_limit(std::optional<uint32_t> side) {
    std::lock_guard lock(mutex_);
    side_limit_ = side;
}

void HostOverlay::set_canvas_budget(std::optional<size_t> live) {
    std::lock_guard lock(mutex_);
    budget_ = live;
}

void HostOverlay::refuse_uploads(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_uploads_ = refuse;
}

void HostOverlay::set_upload_budget(std::optional<size_t> uploads) {
    std::lock_guard lock(mutex_);
    upload_budget_ = uploads;
}

void HostOverlay::refuse_draws(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_draws_ = refuse;
}

void HostOverlay::report_size(float width, float height) {
    std::lock_guard lock(mutex_);
    reported_width_ = width;
    reported_height_ = height;
}

void HostOverlay::set_backdrop(std::vector<uint8_t> rgba) {
    std::lock_guard lock(mutex_);
    // Forces the size that compositing indexes by: a short picture is padded with zero bytes, a
    // long one is cut.
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    backdrop_ = std::move(rgba);
}

void HostOverlay::set_backdrop_colour(uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = red;
        rgba[i + 1] = green;
        rgba[i + 2] = blue;
        rgba[i + 3] = 255;
    }
    // The lock is taken in there, so this function must not hold it.
    set_backdrop(std::move(rgba));
}

// ---- 4. The canvas functions --------------------------------------------------------------------

uint32_t HostOverlay::create_fn(uint64_t user, uint32_t width, uint32_t height) {
    // Judges the request, then records it whether granted or not. A refused create keeps handle 0
    // in the record and in the answer.
    HostOverlay* self = from(user);
    if (self == nullptr) return 0;
    std::lock_guard lock(self->mutex_);
    CanvasCall call{CanvasFunction::Create, self->frames_};
    call.width = width;
    call.height = height;
    const bool too_large =
        self->side_limit_ && (width > *self->side_limit_ || height > *self->side_limit_);
    // The budget counts canvases alive now, so a release makes room again: with a budget of 2 and
    // 2 alive, the next create is refused.
    const bool too_many = self->budget_ && self->canvases_.size() >= *self->budget_;
    // An empty size is the caller's mistake and is noted; a limit or budget refusal is the host's
    // choice and is not.
    if (width == 0 || height == 0) self->problems_.push_back("a canvas of no size was asked for");
    if (too_large || too_many || width == 0 || height == 0) {
        call.accepted = false;
    } else {
        call.handle = self->next_handle_;
        // The handles run 0x100, 0x200, 0x300, so one cut to its low byte becomes 0 and is not
        // found.
        self->next_handle_ += 0x100;  // handles whose low byte is zero
        self->canvases_[call.handle] = HostCanvas{width, height, {}, false};
    }
    self->calls_.push_back(call);
    return call.handle;
}

int32_t HostOverlay::upload_fn(uint64_t user, uint32_t handle, const uint8_t* pixels,
                               uint64_t byte_count, uint32_t stride) {
    HostOverlay* self = from(user);
    if (self == nullptr) return 0;
    std::lock_guard lock(self->mutex_);
    CanvasCall call{CanvasFunction::Upload, self->frames_, handle};
    call.byte_count = byte_count;
    call.stride = stride;
    // Starts as refused; only the branch that stores the pixels turns it round.
    call.accepted = false;
    auto found = self->canvases_.find(handle);
    if (found == self->canvases_.end()) {
        self->problems_.push_back(fmt::format("upload into unknown canvas {:#x}", handle));
    } else if (byte_count != uint64_t{found->second.width} * found->second.height * 4 ||
               stride != found->second.width * 4) {
        self->problems_.push_back(
            fmt::format("upload of {} bytes with stride {} into a {}x{} canvas", byte_count, stride,
                        found->second.width, found->second.height));
    } else if (!self->refuse_uploads_ && self->upload_budget_ != size_t{0}) {
        // Only accepted uploads use up the budget. A refused one leaves the canvas's earlier
        // pixels and its filled flag as they were.
        if (self->upload_budget_) --*self->upload_budget_;
        found->second.rgba.assign(pixels, pixels + byte_count);
        found->second.filled = true;
        call.accepted = true;
    }
    self->calls_.push_back(call);
    return call.accepted ? 1 : 0;
}

int32_t HostOverlay::draw_fn(uint64_t user, uint32_t handle, float x, float y, float width,
                             float height, float red, float green, float blue, float alpha) {
    HostOverlay* self = from(user);
    if (self == nullptr) return 0;
    std::lock_guard lock(self->mutex_);
    CanvasCall call{CanvasFunction::Draw, self->frames_, handle};
    call.x = x;
    call.y = y;
    call.draw_width = width;
    call.draw_height = height;
    call.red = red;
    call.green = green;
    call.blue = blue;
    call.alpha = alpha;
    call.accepted = false;
    auto found = self->canvases_.find(handle);
    if (found == self->canvases_.end()) {
        self->problems_.push_back(fmt::format("draw of unknown canvas {:#x}", handle));
    } else if (!found->second.filled) {
        self->problems_.push_back(fmt::format("draw of canvas {:#x} before any upload", handle));
    } else if (!self->refuse_draws_) {
        // Runs with the mutex held, as the frame buffer needs; composite takes no lock itself.
        self->composite(found->second, x, y, width, height, red, green, blue, alpha);
        call.accepted = true;
    }
    self->calls_.push_back(call);
    return call.accepted ? 1 : 0;
}

void HostOverlay::release_fn(uint64_t user, uint32_t handle) {
    HostOverlay* self = from(user);
    if (self == nullptr) return;
    std::lock_guard lock(self->mutex_);
    // Recorded before the erase, so the release of an unknown handle appears among the calls as
    // well as the problems.
    self->calls_.push_back({CanvasFunction::Release, self->frames_, handle});
    if (self->canvases_.erase(handle) == 0) {
        self->problems_.push_back(fmt::format("release of unknown canvas {:#x}", handle));
    }
}

// ---- 5. Compositing and the frame buffer --------------------------------------------------------

// Source-over of straight RGBA, the canvas scaled to the drawn size by its nearest pixel.
void HostOverlay::composite(const HostCanvas& canvas, float x, float y, float width, float height,
                            float red, float green, float blue, float alpha) {
    // Written as a negation so that NaN is turned away too, before the divisions by width and
    // height.
    if (!(width > 0) || !(height > 0)) return;
    // Only the target range is clipped to the screen. The sampling below still measures from the
    // unclipped x and y, so a canvas partly off the left edge shows its right part, not a squeezed
    // whole.
    const long left = std::max(0L, std::lround(x));
    const long top = std::max(0L, std::lround(y));
    const long right = std::min(static_cast<long>(width_), std::lround(x + width));
    const long bottom = std::min(static_cast<long>(height_), std::lround(y + height));
    const float factors[3] = {red, green, blue};
    for (long py = top; py < bottom; ++py) {
        // Samples at the pixel's centre: a canvas 4 high drawn 8 high at y 0 takes row 2 for py 5,
        // as 5.5 * 4 / 8 is 2.75. Rounded edges can reach one row too far: drawn 10.5 high, py 10
        // gives row 4, which the minimum brings back to 3.
        const auto sy = std::min<uint32_t>(
            canvas.height - 1,
            static_cast<uint32_t>((static_cast<float>(py) + 0.5f - y) * canvas.height / height));
        for (long px = left; px < right; ++px) {
            const auto sx = std::min<uint32_t>(
                canvas.width - 1,
                static_cast<uint32_t>((static_cast<float>(px) + 0.5f - x) * canvas.width / width));
            const uint8_t* source = &canvas.rgba[(static_cast<size_t>(sy) * canvas.width + sx) * 4];
            // The pixel's own alpha times the draw's: 51 of 255 with a draw alpha of 1 gives 0.2.
            const float a = static_cast<float>(source[3]) / 255.0f * alpha;
            if (a <= 0) continue;
            uint8_t* target = &frame_buffer_[(static_cast<size_t>(py) * width_ + px) * 4];
            for (int c = 0; c < 3; ++c) {
                // With a of 0.2 and factor 1, source 200 over target 100 gives 40 + 80 = 120.
                target[c] = to_byte(static_cast<float>(source[c]) * factors[c] * a +
                                    static_cast<float>(target[c]) * (1.0f - a));
            }
            // An opaque target stays opaque: 255a + 255(1 - a) is 255.
            target[3] = to_byte(255.0f * a + static_cast<float>(target[3]) * (1.0f - a));
        }
    }
}

std::vector<CanvasCall> HostOverlay::calls() const {
    std::lock_guard lock(mutex_);
    // Returned as a copy made under the lock, so the caller can go through it while the draw
    // thread adds more.
    return calls_;
}

std::vector<CanvasCall> HostOverlay::calls_of(CanvasFunction function) const {
    std::lock_guard lock(mutex_);
    std::vector<CanvasCall> found;
    for (const CanvasCall& call : calls_) {
        if (call.function == function) found.push_back(call);
    }
    return found;
}

std::map<uint32_t, size_t> HostOverlay::uploads_by_canvas() const {
    std::lock_guard lock(mutex_);
    std::map<uint32_t, size_t> counts;
    for (const CanvasCall& call : calls_) {
        if (call.function == CanvasFunction::Upload) ++counts[call.handle];
    }
    return counts;
}

void HostOverlay::clear_calls() {
    std::lock_guard lock(mutex_);
    // Problems, canvases and the frame count stay.
    calls_.clear();
}

size_t HostOverlay::live_canvases() const {
    std::lock_guard lock(mutex_);
    return canvases_.size();
}

uint64_t HostOverlay::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<uint8_t> HostOverlay::composited() const {
    std::lock_guard lock(mutex_);
    // Taken during a frame, this holds just the draws made so far.
    return frame_buffer_;
}

uint32_t HostOverlay::pixel(uint32_t x, uint32_t y) const {
    std::lock_guard lock(mutex_);
    // x must be below the width and y below the height.
    const uint8_t* p = &frame_buffer_[(static_cast<size_t>(y) * width_ + x) * 4];
    // The default backdrop reads as 0x1C232BFF.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool HostOverlay::save_png(const std::string& path) const {
    // composited copies under its own lock, so frames can go on while the file is written.
    return write_rgba_png(path, composited(), width_, height_);
}

std::vector<std::string> HostOverlay::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

bool write_rgba_png(const std::string& path, const std::vector<uint8_t>& rgba, uint32_t width,
                    uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows are packed without gaps, so rgba must hold
    // width * height * 4 bytes.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace sim
