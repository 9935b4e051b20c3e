#include "bench_world.hpp"

#include "lib/host.hpp"

namespace bench {

BenchWorld::BenchWorld() {
    host.set_near_region(game.image.near_region(), game.image.near_region_size());
    host.set_image_base(game.base());
    marrowick::claim_host(&host.table());
}

BenchWorld& bench_world() {
    static BenchWorld* made = new BenchWorld();
    return *made;
}

}  // namespace bench
