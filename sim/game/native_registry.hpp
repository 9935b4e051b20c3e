// The game's natives in the double: each has a hash, a name, its argument and result cells and
// a C++ handler, and a small stub in the image at its handler offset that jumps into one
// dispatcher in the game's calling convention. The registry writes natives.tsv from itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/game_image.hpp"
#include "natives/native_call.hpp"

namespace sim {

// What a handler sees of one call: exactly the cells the mod passed.
struct NativeContext {
    uint64_t hash;
    std::span<uint64_t> arguments;  // the argument count the mod gave
    std::span<uint64_t> results;    // the whole result area the mod gave
    float float_argument(size_t index) const { return marrowick::cell_float(arguments[index]); }
    template <class T>
    T* pointer_argument(size_t index) const {
        return reinterpret_cast<T*>(arguments[index]);
    }
};

struct NativeCallRecord {
    uint64_t hash;
    std::vector<uint64_t> arguments;
    std::vector<uint64_t>
        results;  // the first result cells after the handler, as many as registered
};

class NativeRegistry {
public:
    using Handler = std::function<void(NativeContext&)>;

    explicit NativeRegistry(GameImage& image);
    ~NativeRegistry();
    NativeRegistry(const NativeRegistry&) = delete;
    NativeRegistry& operator=(const NativeRegistry&) = delete;

    // Registers a native (or replaces its handler and cells).
    void add(uint64_t hash, const std::string& name, uint32_t argument_cells, uint32_t result_cells,
             Handler handler);
    void set_handler(uint64_t hash, Handler handler);
    // Leaves a native out of natives.tsv (its stub stays, as a build without it would).
    void remove(uint64_t hash);
    uint32_t handler_offset(uint64_t hash) const;

    // natives.tsv in the folder, first line "# build <stamp>".
    void write_table(const std::string& folder, uint32_t build = 1794606036) const;

    // Every call, in order (recording can be switched off to keep the dispatch allocation-free).
    std::vector<NativeCallRecord> calls() const;
    std::vector<NativeCallRecord> calls_of(uint64_t hash) const;
    void clear_calls();
    void set_recording(bool on);
    // Calls whose context did not have the registered cell counts.
    std::vector<std::string> layout_errors() const;

    static NativeRegistry* current();
    static void __attribute__((ms_abi)) dispatch(marrowick::NativeCall* call, uint64_t hash);

private:
    struct Native {
        std::string name;
        uint32_t argument_cells;
        uint32_t result_cells;
        uint32_t offset;
        std::shared_ptr<const Handler> handler;
    };

    GameImage& image_;
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, Native> natives_;
    std::vector<uint64_t> order_;
    std::vector<NativeCallRecord> calls_;
    std::vector<std::string> layout_errors_;
    std::atomic<bool> recording_{true};
};

}  // namespace sim
