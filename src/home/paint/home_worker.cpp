#include "home/paint/home_worker.hpp"

#include <atomic>

#include "language/translations.hpp"
#include "lib/host.hpp"
#include "lib/log.hpp"
#include "painters/painter.hpp"
#include "wyndrel/planes/overlay_planes.hpp"

namespace marrowick {
namespace {

constexpr Duration kFrame = std::chrono::milliseconds(16);

class HomeWorker : public Painter {
public:
    HomeWorker(std::shared_ptr<EditorWindow> window, std::string hint_picture)
        : window_(std::move(window)), hint_picture_(std::move(hint_picture)) {}

    Status begin() override {
        if (!host_game_active()) return fail(std::string(tr("Game inactive")));
        return {};
    }

    Result<std::optional<Duration>> round() override {
        using Wait = std::optional<Duration>;
        {
            std::lock_guard lock(window_->mutex);
            if (window_->ended || now() - window_->last_poll > kEditorPollTimeout) return Wait();
        }
        std::optional<ScreenSize> size = overlay_size();
        if (!size) size = host_screen_size();
        if (!size || size->width == 0 || size->height == 0 || !host_game_active()) return Wait();
        {
            std::lock_guard lock(window_->mutex);
            window_->aspect = static_cast<float>(size->width) / static_cast<float>(size->height);
        }
        return Wait(kFrame);
    }

    void end(const Status& ended) override {
        if (!ended) logf("home: window: {}", ended.error());
        std::lock_guard lock(window_->mutex);
        window_->ended = true;
    }

private:
    std::shared_ptr<EditorWindow> window_;
    [[maybe_unused]] std::string hint_picture_;  // painted once the panels are built
};

Result<std::shared_ptr<EditorWindow>> start_real_worker(const std::string& hint_picture) {
    std::shared_ptr<EditorWindow> window = make_editor_window(now());
    if (Status started =
            start_painter("Marrowick home", std::make_unique<HomeWorker>(window, hint_picture));
        !started) {
        return fail(started.error());
    }
    return window;
}

constinit std::atomic<HomeWorkerStart> worker_start{start_real_worker};

}  // namespace

Result<std::shared_ptr<EditorWindow>> spawn_home_worker(const std::string& hint_picture) {
    return worker_start.load(std::memory_order_acquire)(hint_picture);
}

void replace_home_worker_start(HomeWorkerStart start) {
    worker_start.store(start != nullptr ? start : start_real_worker, std::memory_order_release);
}

}  // namespace marrowick
