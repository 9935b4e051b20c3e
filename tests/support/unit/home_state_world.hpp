// A world for the home state: a save folder that owns two homes, both in the property table
// (14 Larkspur Rise with a lot outline round its entrance and an interior at its room point
// with three built pieces; Dunmore Lane with a room point and no outline), the game's
// interiors at both room points with their zones and rooms, the player's interior following
// the zones, and the home state started over them. The editor's worker is the test's own: a
// window that the test reads and queues actions into; its door service records the keys it is
// asked to give back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "home/home_state.hpp"
#include "home/paint/editor_window.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/making_world.hpp"

namespace testing_support {

class HomeStateTest : public MakingTest {
public:
    // The windows that the test's worker was started with, oldest first.
    static std::vector<std::shared_ptr<marrowick::EditorWindow>>& windows();
    // The keys whose doors the home state gave back through its door service, oldest first.
    static std::vector<marrowick::PropertyKey> doors_given_back();

protected:
    static constexpr uint32_t kHome = 0x1a2b0001;      // with a lot outline
    static constexpr uint32_t kBungalow = 0x1a2b0002;  // a room point only
    static constexpr uint64_t kBoughtAt = 1767225600;
    static constexpr uint32_t kPrice = 385000;
    static constexpr marrowick::Vector3 kEntrance{10, 10, 0};
    static constexpr marrowick::Vector3 kRoom{10, 40, 0};
    static constexpr marrowick::Vector3 kBungalowEntrance{200, 10, 0};
    static constexpr marrowick::Vector3 kBungalowRoom{200, 40, 0};
    // The three built pieces of the home's interior, as the game keeps them.
    static constexpr uint64_t kArmchair = 0x85a0bcc1;
    static constexpr uint64_t kSofa = 0x4a24e39a;
    static constexpr uint64_t kTable = 0xc41f9dfd;

    HomeStateTest();
    ~HomeStateTest() override;

    // Starts the home state (init_home) over the mod folder.
    void start(bool directory_ready = true);
    // One tick of the home tick after the seconds.
    void tick(double seconds = 0.05);
    // The player stands there; the interior follows from the next frame.
    void stand_at(const marrowick::Vector3& at);
    // The key down for one tick and up for the next.
    void press(uint8_t key = 'H');
    // Ticks until the layout store reports Saved (real time, the saver's thread), false when it
    // did not within the patience.
    bool wait_until_saved();

    // A look at the home state under its lock.
    template <class T>
    T look(T (*reader)(const marrowick::HomeState&)) {
        T answer{};
        EXPECT_TRUE(marrowick::with_home_state(
            [&](marrowick::HomeState& state) { answer = reader(state); }));
        return answer;
    }
    bool is_open();
    std::string status();
    // The home's log lines ("home: ..."), in order.
    std::vector<std::string> home_lines() const;
    // Queues actions into the test's worker window, as the editor's panels will.
    void queue(std::vector<marrowick::EditorAction> actions);

    TempDir save;
    uint32_t interior = 0;
    uint32_t bungalow_interior = 0;
};

}  // namespace testing_support
