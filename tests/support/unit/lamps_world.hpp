// A world for the lamps: a save folder that owns one home, the home in the property table with
// its interior around its entrance and the player standing in it, the interior's built pieces
// in the double's pool laid out as the test adds them (the interior at the world's origin, so a
// piece's place is its world position), their entities in the world with lights, and the lamps'
// game image; the clock is fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace testing_support {

class LampsWorld : public WorldTest {
protected:
    static constexpr uint32_t kHome = 0x1a2b0001;
    static constexpr uint64_t kBoughtAt = 1767225600;
    static constexpr uint32_t kPrice = 5;

    LampsWorld();
    ~LampsWorld() override;

    // A built piece of the interior (before `lay_out`); its index among the pieces.
    size_t add_piece(uint64_t model, sim::Vector3 at, uint32_t name = 0);
    // An object of the model at the point, with lights unless none are given.
    sim::Entity& add_object(uint64_t model, sim::Vector3 at, uint32_t room,
                            std::optional<std::vector<float>> lights = std::vector<float>{1.0f},
                            bool full = true);
    // A model's box.
    void set_box(uint64_t model, sim::Vector3 minimum, sim::Vector3 maximum);
    // The interior with the pieces and these sets (defined and on), in the pool; the player
    // stands in it.
    uint32_t lay_out(std::vector<uint32_t> sets = {});
    // The lamps tick after the seconds.
    void tick(double seconds = 1);
    // The log lines that begin with "lamps: " since the last call.
    std::vector<std::string> lamp_lines();
    // The calls of a native since the last clear of the registry's calls.
    size_t calls_of(uint64_t hash) const;
    uint64_t base() const { return game.image->address(); }

    FakeClock clock;
    TempDir save;
    std::vector<sim::PoolEntity> pieces;
    uint32_t interior = 0;

private:
    size_t lines_seen_ = 0;
};

}  // namespace testing_support
