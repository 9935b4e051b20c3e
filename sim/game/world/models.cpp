/*
 * Holds a box per model and serves it both to the mod, through the extents native, and to code
 * that calls find directly. The furniture table is fixed data; add_furniture turns its sizes into
 * corner pairs in the shapes map, and until that is called the furniture is unknown to find.
 * Lookups and insertions both cut the model to its low 32 bits, so the two must keep the same
 * rule.
 */
#include "game/world/models.hpp"

#include "game/world/mod_memory.hpp"

namespace sim {

const std::vector<FurnitureModel>& furniture_models() {
    // Built on the first call and shared by the later ones, so the returned reference stays good
    // until the program's statics are destroyed. Some models are written with 64 bits and some
    // with 32; the full value is kept here and cut only when it becomes a key, so two rows with
    // equal low halves would share one shape. Each size is x, y and then the height z.
    static const std::vector<FurnitureModel> models = {
        {0x85a0bcc1, "Armchair", {0.9f, 0.85f, 0.95f}},
        {0x6a06e9ab, "Armchair", {1.0f, 0.5f, 0.9f}},
        {0xce834960, "Leather sofa", {2.1f, 0.95f, 0.85f}},
        {0x4dad2986, "Office chair", {0.65f, 0.65f, 1.1f}},
        {0xf5e2fc57, "Wood chair", {0.45f, 0.5f, 0.9f}},
        {0x4c6de926ef25f81e, "Guest chair", {0.5f, 0.5f, 0.95f}},
        {0x5d998017, "Stool", {0.4f, 0.4f, 0.65f}},
        {0x4a24e39a, "Sofa", {1.9f, 0.9f, 0.8f}},
        {0x2cb85f3f, "Sofa", {2.4f, 1.0f, 0.8f}},
        {0xc41f9dfd, "Coffee table", {1.1f, 0.6f, 0.45f}},
        {0xb48438b5, "Dining table", {1.8f, 0.9f, 0.76f}},
        {0xb447c0ce, "Side table", {0.5f, 0.5f, 0.55f}},
        {0x8a4996ef, "Desk", {1.2f, 0.7f, 0.75f}},
        {0xa950666d, "Double bed", {2.1f, 1.6f, 0.6f}},
        {0x473d212b, "Twin bed", {2.0f, 1.0f, 0.55f}},
        {0x1c339464, "Pet bed", {0.8f, 0.6f, 0.2f}},
        {0xeae0d2c1, "Bookcase", {1.0f, 0.35f, 1.9f}},
        {0x06e55426, "Wardrobe", {1.2f, 0.6f, 2.1f}},
        {0x3fb81d27, "Wardrobe", {1.8f, 0.6f, 2.2f}},
        {0x62590992, "Chest of drawers", {1.0f, 0.5f, 0.9f}},
        {0xd0b0090d, "Table lamp", {0.35f, 0.35f, 0.55f}},
        {0xbf13c171, "Table lamp", {0.3f, 0.3f, 0.45f}},
        {0x6b68b48e, "Floor lamp", {0.45f, 0.45f, 1.7f}},
        {0x409c38f2, "Ceiling light", {0.5f, 0.5f, 0.25f}},
        {0xdc159e6a, "Rug", {2.4f, 1.7f, 0.02f}},
        {0x80690847, "Vase", {0.25f, 0.25f, 0.5f}},
        {0xcd68615c, "Flowers", {0.35f, 0.35f, 0.6f}},
        {0x51436d1f, "Mirror", {0.8f, 0.05f, 1.2f}},
        {0xa3f96f0e, "Fan", {0.5f, 0.4f, 1.2f}},
        {0xd8a8f065, "Painting", {1.2f, 0.05f, 0.8f}},
        {0xaf371d87, "Poster", {0.6f, 0.01f, 0.9f}},
        {0xf1f83a79, "TV stand", {1.6f, 0.45f, 0.5f}},
        {0xb969ec07, "Refrigerator", {0.9f, 0.75f, 1.8f}},
        {0x66cea9fa, "Microwave", {0.5f, 0.4f, 0.3f}},
        {0x2335e9e2, "Television", {1.2f, 0.1f, 0.7f}},
        {0x962977a7f240e27a, "Television", {1.45f, 0.08f, 0.85f}},
        {0xff9a3914, "Game console", {0.3f, 0.25f, 0.08f}},
        // The fixed designs' own models.
        {0xd8364f1bcab79ba2, "Coffee maker", {0.25f, 0.3f, 0.35f}},
        {0x1099432a2f76fefa, "Sink", {0.6f, 0.5f, 0.9f}},
        {0xa70d57cbc99e2931, "Drinks fridge", {0.6f, 0.6f, 0.85f}},
        {0x7e2b3f6f28c8fcf7, "Drinks fridge", {0.7f, 0.65f, 1.8f}},
        {0x5b0a420bc93c830c, "Cash safe", {0.6f, 0.6f, 1.5f}},
        {0x5c5dd3fbe570ffe9, "Cash safe", {0.45f, 0.45f, 0.5f}},
        {0xcfb4ad68c80e22a4, "Radio", {0.3f, 0.12f, 0.18f}},
        {0xd6e689d51ef2aa32, "Stereo", {0.45f, 0.35f, 0.3f}},
        {0x60ee0ff67cf9dd75, "Stereo", {0.5f, 0.4f, 0.4f}},
        {0x36f08028cfc3ce3d, "Stereo", {0.45f, 0.3f, 0.2f}},
        {0xfa161dcb900a9258, "Boombox", {0.55f, 0.2f, 0.3f}},
        {0xc6bd7f71eabb3f0a, "Jukebox", {1.0f, 0.65f, 1.5f}},
        {0x539ec21fe051a59e, "Jukebox", {0.9f, 0.6f, 1.4f}},
        {0x725a9e27cfbbd59c, "Speaker", {0.35f, 0.3f, 1.0f}},
        {0x52a1576d38ddbf97, "Speaker", {0.3f, 0.3f, 0.5f}},
        {0xf3fd8229bf73aed6, "Speaker", {0.4f, 0.35f, 1.1f}},
        {0x99ab1a4e96750252, "Speaker", {0.25f, 0.25f, 0.4f}},
        {0xff912a346f0a3213, "Portable speaker", {0.2f, 0.1f, 0.1f}},
        {0x0bc2d03b8f26694c, "Portable speaker", {0.25f, 0.1f, 0.12f}},
        {0x4f0fc6dfc279b037, "Portable speaker", {0.18f, 0.08f, 0.1f}},
        {0x876e8ac60686c9bc, "Portable speaker", {0.3f, 0.12f, 0.15f}},
        {0x8ab599a425f7f1dc, "Shower", {1.0f, 1.0f, 2.2f}},
        {0xde261edfeeb3c4b0, "Shower basket", {0.3f, 0.15f, 0.2f}},
        {0x97e36ecf6715b6d0, "Kettlebell (35 lb)", {0.25f, 0.2f, 0.3f}},
        {0x8c70002e3fc3f2a3, "Treadmill", {1.9f, 0.85f, 1.4f}},
        {0xb824137e01b61cbe, "Weight bench", {1.5f, 1.2f, 1.1f}},
        {0x851692f791f98f22, "Exercise bike", {1.2f, 0.6f, 1.3f}},
        {0x09e01cc0ad6cdb41, "Chest fly machine", {1.8f, 1.6f, 2.1f}},
    };
    return models;
}

void Models::add_furniture() {
    for (const FurnitureModel& furniture : furniture_models()) {
        const Vector3& s = furniture.size;
        // The box is centred in x and y and rises from z 0: the first armchair, 0.9 by 0.85 by
        // 0.95, gets the corners (-0.45, -0.425, 0) and (0.45, 0.425, 0.95). The assignment
        // replaces a shape already stored under the key and sets writes_maximum back to true, so a
        // special shape for a furniture model has to be put in after this call.
        shapes[static_cast<uint32_t>(furniture.model)] = {{-s.x / 2, -s.y / 2, 0},
                                                          {s.x / 2, s.y / 2, s.z}};
    }
}

const ModelShape* Models::find(uint64_t model) const {
    // A model given as 0x4c6de926ef25f81e is looked up as 0xef25f81e, the key add_furniture stored
    // it under.
    auto found = shapes.find(static_cast<uint32_t>(model));
    // The pointer goes to the map's own entry. Adding other models does not move it, but erasing
    // this one leaves it dangling.
    return found == shapes.end() ? nullptr : &found->second;
}

void Models::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kModelExtents, [this, &problems](NativeContext& call) {
        if ((call.arguments[0] >> 32) != 0) {
            // Only reported: the lookup below goes on with the low half.
            problems.add("model_extents: the model cell has a high half");
        }
        const ModelShape* shape = find(call.arguments[0]);
        // No problem is reported for an unknown model, so the mod can tell it only by its places
        // keeping what they held before.
        if (shape == nullptr) return;
        // x, y, z of each corner; the four spare bytes stay as they are.
        if (!write_mod_memory(call.arguments[1], &shape->minimum, 12) ||
            (shape->writes_maximum && !write_mod_memory(call.arguments[2], &shape->maximum, 12))) {
            // One report covers both corners. If the minimum cannot be written the maximum is not
            // tried; if only the maximum fails, the minimum is already in the mod's memory. A
            // shape that does not write its maximum leaves the second place alone and counts as no
            // failure.
            problems.add("model_extents: a corner place cannot be written");
        }
    });
}

}  // namespace sim
