// The host double's overlay: the overlay frame record handed to the mod's draw callback once per
// overlay frame, from a draw thread of the host's own, with the four canvas functions. It keeps
// the canvases the mod makes, composites the drawn ones over a frame buffer in draw order with
// their alpha, records every call and what it found wrong in one, and can refuse canvases
// above a side limit (or beyond a number of live ones), uploads and draws.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "job_thread.hpp"
#include "lib/host_table.hpp"

namespace sim {

enum class CanvasFunction { Create, Upload, Draw, Release };

// One call of a canvas function, as the mod made it.
struct CanvasCall {
    CanvasFunction function;
    uint64_t frame = 0;   // the overlay frame it came in (from 1)
    uint32_t handle = 0;  // the handle given (Create: the one answered, 0 when refused)
    uint32_t width = 0;   // Create: the size asked
    uint32_t height = 0;
    uint64_t byte_count = 0;  // Upload
    uint32_t stride = 0;
    float x = 0, y = 0, draw_width = 0, draw_height = 0;  // Draw
    float red = 0, green = 0, blue = 0, alpha = 0;
    bool accepted = true;
};

class HostOverlay {
public:
    // The overlay of a screen of that size; the draw callback is the one the mod filled in.
    HostOverlay(uint32_t width = 1920, uint32_t height = 1080);
    ~HostOverlay();
    HostOverlay(const HostOverlay&) = delete;
    HostOverlay& operator=(const HostOverlay&) = delete;

    // Runs one overlay frame on the draw thread through the callback and waits for it.
    void draw_frame(marrowick::DrawCallback draw);
    void draw_frames(marrowick::DrawCallback draw, int count);

    // What the host offers and refuses; changed between frames.
    void remove(CanvasFunction function);
    void set_side_limit(std::optional<uint32_t> side);   // canvases with a larger side are refused
    void set_canvas_budget(std::optional<size_t> live);  // at most that many live canvases
    void refuse_uploads(bool refuse);
    // Accepts that many more uploads and refuses the rest; none: no limit.
    void set_upload_budget(std::optional<size_t> uploads);
    void refuse_draws(bool refuse);
    // The size the frame record reports (the frame buffer keeps its own size).
    void report_size(float width, float height);
    // The picture under the overlay, straight RGBA of the frame buffer's size.
    void set_backdrop(std::vector<uint8_t> rgba);
    void set_backdrop_colour(uint8_t red, uint8_t green, uint8_t blue);

    // What the mod did.
    std::vector<CanvasCall> calls() const;
    std::vector<CanvasCall> calls_of(CanvasFunction function) const;
    // The uploads among the calls recorded, by canvas handle (refused ones too).
    std::map<uint32_t, size_t> uploads_by_canvas() const;
    void clear_calls();
    size_t live_canvases() const;
    uint64_t frames() const;
    // The frame buffer after the last frame: the backdrop with the drawn canvases over it.
    std::vector<uint8_t> composited() const;
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // One pixel of the composited frame as 0xRRGGBBAA.
    uint32_t pixel(uint32_t x, uint32_t y) const;
    bool save_png(const std::string& path) const;
    // Calls that broke the rules of the functions: unknown handles, byte counts that do not
    // match the canvas, draws of a canvas never filled, a user value not the one handed out.
    std::vector<std::string> problems() const;

private:
    struct HostCanvas {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> rgba;
        bool filled = false;
    };

    static uint32_t create_fn(uint64_t user, uint32_t width, uint32_t height);
    static int32_t upload_fn(uint64_t user, uint32_t handle, const uint8_t* pixels,
                             uint64_t byte_count, uint32_t stride);
    static int32_t draw_fn(uint64_t user, uint32_t handle, float x, float y, float width,
                           float height, float red, float green, float blue, float alpha);
    static void release_fn(uint64_t user, uint32_t handle);
    static HostOverlay* from(uint64_t user);

    void composite(const HostCanvas& canvas, float x, float y, float width, float height, float red,
                   float green, float blue, float alpha);

    const uint32_t width_;
    const uint32_t height_;
    mutable std::mutex mutex_;
    std::map<uint32_t, HostCanvas> canvases_;
    uint32_t next_handle_ = 0x100;
    std::vector<CanvasCall> calls_;
    std::vector<std::string> problems_;
    std::vector<uint8_t> backdrop_;
    std::vector<uint8_t> frame_buffer_;
    uint64_t frames_ = 0;
    float reported_width_;
    float reported_height_;
    bool offers_[4] = {true, true, true, true};
    std::optional<uint32_t> side_limit_;
    std::optional<size_t> budget_;
    bool refuse_uploads_ = false;
    std::optional<size_t> upload_budget_;
    bool refuse_draws_ = false;

    JobThread draw_thread_;
};

// The host drawing overlay frames on its own, one every interval, from its construction until
// it goes: the frames that a game running on another thread sees the panels of.
class OverlayFramePump {
public:
    OverlayFramePump(HostOverlay& overlay, marrowick::DrawCallback draw,
                     std::chrono::milliseconds interval);
    ~OverlayFramePump();
    OverlayFramePump(const OverlayFramePump&) = delete;
    OverlayFramePump& operator=(const OverlayFramePump&) = delete;

private:
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Straight RGBA written as a PNG file.
bool write_rgba_png(const std::string& path, const std::vector<uint8_t>& rgba, uint32_t width,
                    uint32_t height);

}  // namespace sim
