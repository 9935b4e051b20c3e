// What the directory's tick asks of the parts that stand around it: the records refresh, the
// input handler, the Residents and partner saves, the pets' spot, quick warp and the waypoint,
// and the start of its panel thread. The tick reaches each through this one table, which names
// the real operation of each part; a test puts its own table in their place to drive the tick
// through every command and answer, and to play the panel's side of the window itself.
// Threads: any thread; `replace_directory_seams` tests only, while no tick runs.
#pragma once

#include <memory>
#include <optional>

#include "directory/directory_window.hpp"
#include "landing/quick_warp.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"
#include "listings/home_texts.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct DirectorySeams {
    DirectoryRecordsHandle (*refresh_records)(const HomesMap& homes);
    DirectoryCommand (*apply_input)(DirectoryView& view, const DirectoryRecords& records,
                                    const DirectoryInput& input);
    Result<Vector3> (*settle_pets_here)(PropertyKey key);
    Status (*run_resident_action)(const ResidentRecords& pets, PropertyKey key,
                                  const ResidentForm& form,
                                  const std::optional<Vector3>& settle_spot);
    Status (*set_partner_visit_home)(const PartnerRecords& partner, PropertyKey key);
    Result<QuickWarpRequest> (*make_quick_warp_request)(const DirectoryListing& listing,
                                                        EntityHandle player, Instant now);
    Result<WarpProgress> (*start_quick_warp_home)(const QuickWarpRequest& request, Instant now,
                                                  uint64_t mission_flag, bool paused, bool ready);
    Status (*set_listing_waypoint)(const DirectoryListing& listing);
    Status (*start_panel)(PanelStart start, std::shared_ptr<WindowShared> window);
};

const DirectorySeams& directory_seams();

// Null puts the real operations back.
void replace_directory_seams(const DirectorySeams* seams);

}  // namespace marrowick
