/*
 * Keeps the directory's operations behind one atomic pointer to a function table, which starts at
 * the real table and can be swapped whole.
 */
#include "directory/directory_seams.hpp"

#include <atomic>

#include "directory/companion/companion_saves.hpp"
#include "directory/companion/directory_input_handling.hpp"
#include "directory/directory_panel.hpp"
#include "directory/records_refresh.hpp"
#include "landing/waypoint.hpp"
#include "pets/pet_settling.hpp"

namespace marrowick {
namespace {

// Filled by position, so the entries must keep the order of the fields in DirectorySeams.
constexpr DirectorySeams kRealSeams{
    refresh_directory_records, apply_directory_input,  settle_pets_here,
    run_resident_action,       set_partner_visit_home, make_quick_warp_request,
    start_quick_warp_home,     set_listing_waypoint,   start_directory_panel,
};

constinit std::atomic<const DirectorySeams*> seams{&kRealSeams};

}  // namespace

const DirectorySeams& directory_seams() {
    return *seams.load(std::memory_order_acquire);
}

void replace_directory_seams(const DirectorySeams* replacement) {
    // Only the address is kept: a replacement must outlive its use.
    seams.store(replacement != nullptr ? replacement : &kRealSeams, std::memory_order_release);
}

}  // namespace marrowick
