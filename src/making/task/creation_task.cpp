/*
 * Words a creation task for the log and runs the cell that carries a made entity back to its
 * asker. Copies of a handle share one cell, so a fill through one copy shows in a get through
 * another.
 */
#include "making/task/creation_task.hpp"

#include <fmt/format.h>

namespace marrowick {

const char* creation_kind_word(CreationKind kind) {
    switch (kind) {
        case CreationKind::Vehicle:
            return "a vehicle";
        case CreationKind::Pet:
            return "a pet";
        case CreationKind::Object:
        case CreationKind::TaggedObject:
        case CreationKind::HomePiece:
            break;
    }
    return "an object";
}

std::string describe_creation(const CreationTask& task) {
    return fmt::format("{} of model {:016x} at {:.1f} {:.1f} {:.1f}", creation_kind_word(task.kind),
                       task.model, task.at.x, task.at.y, task.at.z);
}

CreationHandle::CreationHandle() : cell_(std::make_shared<Cell>()) {}

std::optional<EntityHandle> CreationHandle::get() const {
    std::lock_guard lock(cell_->mutex);
    return cell_->entity;
}

bool CreationHandle::fill(EntityHandle entity) {
    std::lock_guard lock(cell_->mutex);
    // Test and write share one lock, so of two racing fills just one answers true and its entity
    // stays.
    if (cell_->entity) return false;
    cell_->entity = entity;
    return true;
}

}  // namespace marrowick
