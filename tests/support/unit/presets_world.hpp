// A world for the interior presets: a save folder that owns one home, the home in the property
// table with the player at its entrance, its interior in the double's pool with three sets, the
// presets' and the placed objects' game image, and the creation tasks of the making world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presets/presets_table.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/making_world.hpp"

namespace testing_support {

class PresetsWorld : public MakingTest {
protected:
    static constexpr uint32_t kHome = 0x1a2b0001;
    static constexpr uint32_t kFirstSet = 0x5E7A0001;
    static constexpr uint32_t kSecondSet = 0x5E7A0002;
    static constexpr uint32_t kThirdSet = 0x5E7A0003;

    // The interior with these sets active.
    explicit PresetsWorld(std::vector<uint32_t> active = {});
    ~PresetsWorld() override;

    // The presets table's rows.
    void set_presets(std::vector<marrowick::Preset> rows);
    // marrowick-presets.tsv.
    std::string choose(const std::string& text);
    // From now on the game switches the interior's sets as it is asked.
    void let_the_game_switch_sets();
    // A pass of the presets tick, after the seconds.
    void pass(double seconds = 2);
    // The presets' log lines.
    std::vector<std::string> presets_lines() const;

    TempDir save;
    uint32_t interior = 0;
    std::vector<uint32_t> active;
};

}  // namespace testing_support
