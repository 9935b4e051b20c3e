#include "game/light_code.hpp"

#include "game/call_timing.hpp"
#include "game/code_writer.hpp"
#include "game/game_build.hpp"

namespace sim {
namespace {

std::atomic<LightCode*> current_code{nullptr};

}  // namespace

LightCode::LightCode(GameImage& image) {
    current_code.store(this);
    // mov eax, 0x511; lea rdx, [rip + d]; bextr eax, ecx, eax; imul r8, rax, 0x238: the
    // prologue changes only registers the convention lets it change, and rcx still holds the
    // argument when the jump leaves it.
    CodeWriter(image, kLightCode[1].offset)
        .pattern(kLightCode[1].pattern)
        .jmp_abs(address_of(&LightCode::lights_record));
}

LightCode::~LightCode() {
    LightCode* self = this;
    current_code.compare_exchange_strong(self, nullptr);
}

uint64_t LightCode::lights_record(uint64_t id_register) {
    const TimedRoutine timed;
    LightCode* code = current_code.load();
    LightRecords* records = code == nullptr ? nullptr : code->records_.load();
    return records == nullptr ? 0 : records->lights_record(id_register);
}

}  // namespace sim
