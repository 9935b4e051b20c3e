// The loop that every panel worker runs ("Marrowick notices", and the directory's and the home
// editor's panels): on a named thread of its own, a painter begins, then takes rounds (reading
// what to show, painting into its canvas, publishing the frames of its panels into the panel
// registry) with a wait on the clock after each, until a round ends it. However it ends (a
// round's end, a failure, an exception), its panels are taken off the overlay first, and then
// it is told how it ended.
// Threads: `start_painter` any thread; the rest the painter's own thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "painters/painter_panel.hpp"

namespace marrowick {

class Painter {
public:
    virtual ~Painter() = default;

    // Before the first round; a failure ends the painter without a round.
    virtual Status begin() { return {}; }

    // One round. The wait before the next round, none when the painter is done, or the failure
    // that ends it.
    virtual Result<std::optional<Duration>> round() = 0;

    // After the last round, once the panels are off the overlay: how the painter ended, with
    // nothing for a round that said it was done and otherwise the failure (an exception's text
    // included).
    virtual void end(const Status& ended) { (void)ended; }

    // Takes every panel of the painter off the overlay.
    void take_off_panels();

protected:
    // A panel of this painter, in the registry once it publishes, taken off when the painter
    // ends. The reference lives as long as the painter.
    PainterPanel& add_panel(uint64_t id, uint8_t opacity = 255);

private:
    std::vector<std::unique_ptr<PainterPanel>> panels_;
};

// The text of an exception that is no std::exception.
inline constexpr std::string_view kUnknownException = "unknown exception";

// Runs the painter on the calling thread: begin, the rounds with their waits, the panels off
// the overlay, `end`.
void run_painter(Painter& painter);

// Starts the named thread that runs the painter and then drops it. Fails with the system's text
// when the thread cannot be started; the painter is then dropped without a round or `end`.
Status start_painter(std::string name, std::unique_ptr<Painter> painter);

}  // namespace marrowick
