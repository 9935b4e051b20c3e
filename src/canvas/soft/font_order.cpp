/*
 * Appends the slots in order of preference and never more than the four the array holds: display
 * CJK text gives display, CJK, semibold, regular.
 */
#include "canvas/soft/font_order.hpp"

#include "canvas/soft/font_set.hpp"

namespace marrowick {

FontOrder font_order(bool semibold, bool display, Script script) {
    FontOrder order;
    auto add = [&order](int slot) { order.slots[order.count++] = slot; };
    const bool cjk = script == Script::Cjk;
    if (display) add(kDisplaySlot);
    if (cjk) add(kCjkSlot);
    if (semibold || display) add(kSemiboldSlot);
    add(kRegularSlot);
    if (!cjk) add(kCjkSlot);
    return order;
}

}  // namespace marrowick
