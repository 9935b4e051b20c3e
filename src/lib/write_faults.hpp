// The failures that a test may make the atomic whole-file write, the ledger's appends and the
// removal of a state file meet, as a full disk or a failing device would: one step answers an
// error number instead of working.
// Threads: any thread, but see `replace_write_faults`.
#pragma once

#include <cstdint>
#include <string>

namespace marrowick {

// The steps of `write_file_atomically` that can fail; an append to the purchase ledger meets
// the two steps Write and Flush.
enum class WriteStep : uint8_t {
    Create,  // the temporary file is created
    Write,   // the bytes are written (a failure comes after half of them)
    Flush,   // the file is flushed to disk
    Rename,  // the temporary file is moved over the target
    Remove,  // a state file is removed (the target is the removed file)
};

class WriteFaults {
public:
    virtual ~WriteFaults() = default;
    // The error number that the step of writing `target` fails with, or 0 for none.
    virtual int fault_at(WriteStep step, const std::string& target) = 0;
};

// Replaces the faults for the whole process (null: no faults). Tests only, while no other
// thread writes.
void replace_write_faults(WriteFaults* faults);

// The error number of the step, or 0.
int injected_write_fault(WriteStep step, const std::string& target);

}  // namespace marrowick
