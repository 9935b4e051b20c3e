// The writer thread "Marrowick writer": the writes that must not hold up a game frame (the
// payment ledger's lines, the owned file's changes of a purchase and of a home's sale, the
// return home's stop marker) run there one after the other, in the order they were handed over,
// and each one's answer waits until its asker takes it, on a later tick.
// The thread starts with the first job; when it cannot be started, a job runs where it is handed
// over and its answer waits all the same.
// Threads: `hand_to_writer`, `take_written`, `writes_in_flight` and `is_writer_thread` any
// thread (the purchase, the sale and the return home hand over and take on the script thread);
// the jobs run on the writer thread; `wait_for_writer` any thread but the writer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "lib/result.hpp"

namespace marrowick {

using WriteJob = std::function<Status()>;

// Queues the job and answers its ticket. A job that throws answers the exception's text.
uint64_t hand_to_writer(WriteJob job);

// The job's answer once it has run, taken once; none while it waits or runs, and for a ticket
// already taken.
std::optional<Status> take_written(uint64_t ticket);

// The jobs handed over whose answers are not taken yet.
size_t writes_in_flight();

// Waits until every job handed over so far has run.
void wait_for_writer();

// Whether this is the writer thread: false in a job that runs where it was handed over, which
// must then not wait.
bool is_writer_thread();

}  // namespace marrowick
