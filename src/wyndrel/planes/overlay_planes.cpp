// The hand-over of the panels to the host's overlay.
//
// Sections:
//   1. The globals: frame count, overlay size, tile side limit, said-once flags
//   2. The tile cache
//   3. Making the tiles of a panel
//   4. Uploading and drawing
//   5. present_overlay_planes
#include "wyndrel/planes/overlay_planes.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "lib/log.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace marrowick {
namespace {

// ---- 1. The globals: frame count, overlay size, tile side limit, said-once flags ----------

std::atomic<uint64_t> frame_count{0};
// Width in the high 32 bits, height in the low; 0 until a frame gave both.
std::atomic<uint64_t> size_word{0};
std::atomic<int32_t> side_limit{std::numeric_limits<int32_t>::max()};

// Each message of a host refusal is logged once per run, by the caller that set its flag.
enum SaidOnce : uint8_t {
    kFirstFrame = 1,
    kNoCanvases = 2,
    kSmallestRefused = 4,
    kUploadRefused = 8,
    kDrawRefused = 16,
};
std::atomic<uint8_t> said{0};

bool say_once(SaidOnce flag) {
    return (said.fetch_or(flag, std::memory_order_relaxed) & flag) == 0;
}

// Rounds toward zero, saturating; negative values and NaN give 0.
uint32_t saturate_u32(float value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

// Lowers the limit to at most `side`, never raising it.
void lower_side_limit(int32_t side) {
    int32_t current = side_limit.load(std::memory_order_relaxed);
    while (side < current &&
           !side_limit.compare_exchange_weak(current, side, std::memory_order_relaxed)) {
    }
}

// ---- 2. The tile cache ----------------------------------------------------------------------

struct PanelTile {
    int32_t x = 0;  // in panel pixels
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    size_t block = 0;  // the frame's block that holds the tile
    uint32_t handle = 0;
    // The block whose pixels the canvas holds; none before its first upload and after a
    // refused one (the host may have kept any of it).
    FrameBlock holds;
};

struct PanelTiles {
    std::vector<PanelTile> tiles;
    // The panel's size and its blocks' size when the tiles were made.
    int32_t width = 0;
    int32_t height = 0;
    int32_t block_width = 0;
    int32_t block_height = 0;
    uint64_t uploaded_serial = 0;  // every tile holds this frame; 0: not yet
};

struct TileCache {
    std::mutex mutex;
    std::unordered_map<uint64_t, PanelTiles> panels;
};

TileCache& tile_cache() {
    static auto* made = new TileCache;
    return *made;
}

void release_tiles(const OverlayFrame& frame, const std::vector<PanelTile>& tiles) {
    for (const PanelTile& tile : tiles)
        frame.release_canvas(frame.user_data, tile.handle);
}

bool made_for(const PanelTiles& tiles, const PanelFrame& panel) {
    return tiles.width == panel.width && tiles.height == panel.height &&
           tiles.block_width == panel.block_width && tiles.block_height == panel.block_height;
}

// ---- 3. Making the tiles of a panel ----------------------------------------------------------

// The tiles of a panel for one side: each block of the frame in turn, in tiles of at most that
// side, rows from the top, each row from the left.
std::vector<PanelTile> lay_out_tiles(const PanelFrame& panel, int32_t side) {
    std::vector<PanelTile> tiles;
    for (size_t block = 0; block < panel.blocks.size(); ++block) {
        const FrameArea area = block_area(panel, block);
        for (int64_t y = 0; y < area.height; y += side) {
            for (int64_t x = 0; x < area.width; x += side) {
                tiles.push_back({static_cast<int32_t>(area.x + x), static_cast<int32_t>(area.y + y),
                                 static_cast<int32_t>(std::min<int64_t>(side, area.width - x)),
                                 static_cast<int32_t>(std::min<int64_t>(side, area.height - y)),
                                 block, 0, nullptr});
            }
        }
    }
    return tiles;
}

// Creates the canvases of the panel's tiles, halving the tile side at each refusal; none when
// even a tile below 512 pixels a side is refused (the panel is tried again next frame).
std::optional<std::vector<PanelTile>> make_tiles(const OverlayFrame& frame,
                                                 const PanelFrame& panel) {
    while (true) {
        const int32_t side = std::max(1, side_limit.load(std::memory_order_relaxed));
        std::vector<PanelTile> tiles = lay_out_tiles(panel, side);
        size_t made = 0;
        for (; made < tiles.size(); ++made) {
            PanelTile& tile = tiles[made];
            tile.handle = frame.create_canvas(frame.user_data, static_cast<uint32_t>(tile.width),
                                              static_cast<uint32_t>(tile.height));
            if (tile.handle == 0) break;
        }
        if (made == tiles.size()) return tiles;

        const PanelTile refused = tiles[made];
        tiles.resize(made);
        release_tiles(frame, tiles);
        const int32_t larger = std::max(refused.width, refused.height);
        if (larger < 512) {
            if (say_once(kSmallestRefused)) {
                logf("overlay: Wyndrel refused even a {}x{} canvas, so no panel can show",
                     refused.width, refused.height);
            }
            return std::nullopt;
        }
        lower_side_limit(larger / 2);
        logf(
            "overlay: Wyndrel refused a {}x{} canvas; panels are drawn in canvases of at most "
            "{} px a side",
            refused.width, refused.height, larger / 2);
    }
}

// ---- 4. Uploading and drawing ----------------------------------------------------------------

// The tile's first byte in its block, and the block's bytes a row.
size_t tile_offset(const PanelTile& tile, const FrameArea& block) {
    return (static_cast<size_t>(tile.y - block.y) * static_cast<size_t>(block.width) +
            static_cast<size_t>(tile.x - block.x)) *
           4;
}

// Whether the tile's pixels are the same in both blocks of its place.
bool same_tile_pixels(const std::vector<uint8_t>& held, const std::vector<uint8_t>& block_bytes,
                      const PanelTile& tile, const FrameArea& block) {
    if (held.size() != block_bytes.size()) return false;
    const size_t row_bytes = static_cast<size_t>(tile.width) * 4;
    const size_t stride = static_cast<size_t>(block.width) * 4;
    size_t at = tile_offset(tile, block);
    for (int32_t r = 0; r < tile.height; ++r, at += stride) {
        if (std::memcmp(held.data() + at, block_bytes.data() + at, row_bytes) != 0) return false;
    }
    return true;
}

// The pixels of every tile that does not hold them yet: a tile whose block is the one it holds,
// or whose part of the panel is the same in both, is not uploaded again. False when the host
// refused one.
bool upload_tiles(const OverlayFrame& frame, const PanelFrame& panel,
                  std::vector<PanelTile>& tiles) {
    thread_local std::vector<uint8_t> rows;
    for (PanelTile& tile : tiles) {
        const FrameBlock& block_bytes = panel.blocks[tile.block];
        if (tile.holds == block_bytes) continue;
        const FrameArea block = block_area(panel, tile.block);
        if (tile.holds && same_tile_pixels(*tile.holds, *block_bytes, tile, block)) {
            tile.holds = block_bytes;
            continue;
        }
        const uint32_t stride = static_cast<uint32_t>(tile.width) * 4;
        const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(tile.height);
        const uint8_t* pixels = block_bytes->data();
        if (tile.width != block.width || tile.height != block.height) {
            rows.resize(bytes);
            const size_t block_stride = static_cast<size_t>(block.width) * 4;
            const size_t from = tile_offset(tile, block);
            for (int32_t r = 0; r < tile.height; ++r) {
                std::copy_n(block_bytes->data() + from + static_cast<size_t>(r) * block_stride,
                            stride, rows.data() + static_cast<size_t>(r) * stride);
            }
            pixels = rows.data();
        }
        if (frame.upload_canvas(frame.user_data, tile.handle, pixels, bytes, stride) == 0) {
            tile.holds.reset();
            return false;
        }
        tile.holds = block_bytes;
    }
    return true;
}

// Every tile at its place; false when the host refused one.
bool draw_tiles(const OverlayFrame& frame, const PanelFrame& panel, uint8_t opacity,
                const std::vector<PanelTile>& tiles) {
    const float alpha = static_cast<float>(opacity) / 255.0f;
    for (const PanelTile& tile : tiles) {
        const float x = static_cast<float>(static_cast<int64_t>(panel.x) + tile.x);
        const float y = static_cast<float>(static_cast<int64_t>(panel.y) + tile.y);
        if (frame.draw_canvas(frame.user_data, tile.handle, x, y, static_cast<float>(tile.width),
                              static_cast<float>(tile.height), 1.0f, 1.0f, 1.0f, alpha) == 0) {
            return false;
        }
    }
    return true;
}

void present_panel(const OverlayFrame& frame, TileCache& cache, const RegisteredPanel& entry) {
    const PanelFrame& panel = *entry.frame;
    if (!is_well_formed(panel)) return;

    auto found = cache.panels.find(entry.id);
    if (found == cache.panels.end()) {
        std::optional<std::vector<PanelTile>> tiles = make_tiles(frame, panel);
        if (!tiles) return;
        found = cache.panels
                    .emplace(entry.id, PanelTiles{std::move(*tiles), panel.width, panel.height,
                                                  panel.block_width, panel.block_height, 0})
                    .first;
    }
    PanelTiles& tiles = found->second;

    if (tiles.uploaded_serial != panel.serial) {
        if (!upload_tiles(frame, panel, tiles.tiles)) {
            if (say_once(kUploadRefused)) {
                logf("overlay: Wyndrel refused the pixels of a {}x{} panel's canvas", panel.width,
                     panel.height);
            }
            return;
        }
        tiles.uploaded_serial = panel.serial;
    }

    if (!draw_tiles(frame, panel, entry.opacity, tiles.tiles)) {
        if (say_once(kDrawRefused)) {
            logf("overlay: Wyndrel refused to draw a {}x{} panel's canvas", panel.width,
                 panel.height);
        }
        release_tiles(frame, tiles.tiles);
        cache.panels.erase(found);
        return;
    }

    if (mark_panel_shown(entry.id)) {
        logf("overlay: a {}x{} panel is on screen at {},{} in {} canvases", panel.width,
             panel.height, panel.x, panel.y, tiles.tiles.size());
    }
}

}  // namespace

// ---- 5. present_overlay_planes ---------------------------------------------------------------

void present_overlay_planes(const OverlayFrame& frame) {
    frame_count.fetch_add(1, std::memory_order_relaxed);
    const uint32_t width = saturate_u32(frame.width);
    const uint32_t height = saturate_u32(frame.height);
    if (say_once(kFirstFrame)) logf("overlay: Wyndrel's first overlay frame, {}x{}", width, height);
    if (width != 0 && height != 0) {
        size_word.store(static_cast<uint64_t>(width) << 32 | height, std::memory_order_relaxed);
    }
    if (frame.create_canvas == nullptr || frame.upload_canvas == nullptr ||
        frame.draw_canvas == nullptr || frame.release_canvas == nullptr) {
        if (say_once(kNoCanvases)) {
            log_line("overlay: Wyndrel's overlay has no canvases, so no panel can show");
        }
        return;
    }

    // The copy keeps its room from frame to frame; the references go at the end of the call.
    thread_local std::vector<RegisteredPanel> panels;
    copy_registered_panels(panels);

    TileCache& cache = tile_cache();
    {
        std::lock_guard lock(cache.mutex);
        for (auto it = cache.panels.begin(); it != cache.panels.end();) {
            auto current =
                std::find_if(panels.begin(), panels.end(),
                             [&](const RegisteredPanel& p) { return p.id == it->first; });
            const bool stale = current == panels.end() || !made_for(it->second, *current->frame);
            if (stale) {
                release_tiles(frame, it->second.tiles);
                it = cache.panels.erase(it);
            } else {
                ++it;
            }
        }
        for (const RegisteredPanel& entry : panels)
            present_panel(frame, cache, entry);
    }
    panels.clear();
}

uint64_t overlay_frame_count() {
    return frame_count.load(std::memory_order_relaxed);
}

std::optional<ScreenSize> overlay_size() {
    const uint64_t word = size_word.load(std::memory_order_relaxed);
    if (word == 0) return std::nullopt;
    return ScreenSize{static_cast<uint32_t>(word >> 32), static_cast<uint32_t>(word)};
}

int32_t tile_side_limit() {
    return side_limit.load(std::memory_order_relaxed);
}

}  // namespace marrowick
