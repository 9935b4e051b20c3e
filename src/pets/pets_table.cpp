#include "pets/pets_table.hpp"

namespace marrowick {

PetsTable& pets_table() {
    static auto* table = new PetsTable();
    return *table;
}

void deliver_pet_creation(EntityHandle entity) {
    PetsTable& table = pets_table();
    std::lock_guard lock(table.mutex);
    for (PetRecord& record : table.records) {
        if (record.created) continue;
        record.created = entity;
        record.next_check = now();
        return;
    }
}

}  // namespace marrowick
