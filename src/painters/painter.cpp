#include "painters/painter.hpp"

#include <exception>
#include <utility>

#include "lib/threads.hpp"

namespace marrowick {
namespace {

// Begin and the rounds; how they ended.
Status run_rounds(Painter& painter) {
    try {
        if (Status begun = painter.begin(); !begun) return begun;
        while (true) {
            Result<std::optional<Duration>> next = painter.round();
            if (!next) return fail(next.error());
            if (!*next) return {};
            sleep_for(**next);
        }
    } catch (const std::exception& error) {
        return fail(error.what());
    } catch (...) {
        return fail(std::string(kUnknownException));
    }
}

}  // namespace

void Painter::take_off_panels() {
    for (const std::unique_ptr<PainterPanel>& panel : panels_)
        panel->take_off();
}

PainterPanel& Painter::add_panel(uint64_t id, uint8_t opacity) {
    return *panels_.emplace_back(std::make_unique<PainterPanel>(id, opacity));
}

void run_painter(Painter& painter) {
    const Status ended = run_rounds(painter);
    painter.take_off_panels();
    painter.end(ended);
}

Status start_painter(std::string name, std::unique_ptr<Painter> painter) {
    // The thread's body must be copyable; the painter goes with its one copy that runs.
    std::shared_ptr<Painter> shared = std::move(painter);
    return start_named_thread(std::move(name), [shared] {
        // An exception of `end` itself has no one left to be told to; it must not end the
        // process.
        try {
            run_painter(*shared);
        } catch (...) {
        }
    });
}

}  // namespace marrowick
