/*
 * Keeps the process's one table of pets behind its mutex and lets code outside the pets tick act
 * on it. A made pet comes in through the registered receiver, which gives its entity to a waiting
 * record. A record changed here is due at once, and `pass_from` is cleared with it, because the
 * tick reads that time before it takes the mutex and would otherwise pass the record by.
 */
#include "pets/pets_table.hpp"

#include "making/task/creation_receivers.hpp"

namespace marrowick {
namespace {

Status receive_pet(const MadeCreation& made) {
    deliver_pet_creation(made.entity);
    return {};
}

}  // namespace

PetsTable& pets_table() {
    static auto* table = new PetsTable();
    return *table;
}

void deliver_pet_creation(EntityHandle entity) {
    PetsTable& table = pets_table();
    std::lock_guard lock(table.mutex);
    for (PetRecord& record : table.records) {
        // The entity carries no link to its request, so list order alone decides which waiting
        // record gets it.
        if (record.created) continue;
        record.created = entity;
        record.next_check = now();
        table.pass_from.reset();
        return;
    }
}

void register_pet_creation_receiver() {
    register_creation_receiver(CreationKind::Pet, receive_pet);
}

bool has_unsettled_pet() {
    PetsTable& table = pets_table();
    std::lock_guard lock(table.mutex);
    for (const PetRecord& record : table.records) {
        if (!record.is_farm_animal()) return true;
    }
    return false;
}

std::optional<std::string> check_pet_editing() {
    PetsTable& table = pets_table();
    std::lock_guard lock(table.mutex);
    for (PetRecord& record : table.records) {
        if (record.is_farm_animal()) continue;
        if (record.state == PetState::Blocked) {
            return "Pet cleanup unconfirmed. Restart before editing.";
        }
        record.stop = true;
        record.next_check = now();
    }
    table.pass_from.reset();
    return std::nullopt;
}

}  // namespace marrowick
