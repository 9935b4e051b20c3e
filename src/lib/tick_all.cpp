#include "lib/tick_all.hpp"

#include "language/language_tick.hpp"

namespace marrowick {

// Each step keeps its own due times and returns at once when it has nothing to do; the order
// is fixed, so a step sees in the same update what the steps before it changed. The features
// that are not built yet have their place kept here.
void tick_all() {
    language_tick();
    //  2. the fire-damaged property
    //  3. gym equipment
    //  4. map icons
    //  5. the purchase poll
    //  6. doors, gates and garage doors
    //  7. occupants
    //  8. interior presets
    //  9. entity-set styling
    // 10. travel
    // 11. landing
    // 12. the UI event hub
    // 13. the directory
    // 14. the for-sale signs
    // 15. parking
    // 16. cars
    // 17. creation tasks
    // 18. pets
    // 19. sale sign props
    // 20. yard
    // 21. home
    // 22. partner
    // 23. lot marking
    // 24. placing
    // 25. fixtures
    // 26. lamps
    // 27. the return home
    // 28. notices, always last
}

}  // namespace marrowick
