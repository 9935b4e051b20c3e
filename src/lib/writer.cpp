#include "lib/writer.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "lib/log.hpp"
#include "lib/threads.hpp"

namespace marrowick {
namespace {

struct Queued {
    uint64_t ticket;
    WriteJob job;
};

// The one writer's record: its queue and the answers not taken yet, behind one mutex held only
// to queue, take or post, never while a job runs.
struct Writer {
    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable ran;
    std::deque<Queued> jobs;
    std::unordered_map<uint64_t, Status> answers;
    uint64_t next_ticket = 1;
    uint64_t last_run = 0;  // the tickets run so far, in order
    bool running = false;   // a job taken from the queue has not posted its answer yet
    bool started = false;
};

constinit thread_local bool on_writer_thread = false;

Writer& writer() {
    static auto* made = new Writer();
    return *made;
}

Status run_job(const WriteJob& job) {
    try {
        return catch_no_memory("a write", job);
    } catch (const std::exception& error) {
        return failf("the write failed: {}", error.what());
    } catch (...) {
        return fail("the write failed: unknown exception");
    }
}

void post(Writer& w, uint64_t ticket, Status answer) {
    {
        std::lock_guard lock(w.mutex);
        w.answers.insert_or_assign(ticket, std::move(answer));
        w.last_run = ticket;
        w.running = false;
    }
    w.ran.notify_all();
}

void write_loop() {
    on_writer_thread = true;
    Writer& w = writer();
    while (true) {
        Queued next;
        {
            std::unique_lock lock(w.mutex);
            w.queued.wait(lock, [&] { return !w.jobs.empty(); });
            next = std::move(w.jobs.front());
            w.jobs.pop_front();
            w.running = true;
        }
        post(w, next.ticket, run_job(next.job));
    }
}

}  // namespace

uint64_t hand_to_writer(WriteJob job) {
    Writer& w = writer();
    std::unique_lock lock(w.mutex);
    const uint64_t ticket = w.next_ticket++;
    if (!w.started) {
        Status started = start_named_thread("Marrowick writer", write_loop);
        if (!started) {
            // Without its thread the job runs here, after every job before it.
            logf("writer: no thread ({}); a write runs where it is asked for", started.error());
            lock.unlock();
            post(w, ticket, run_job(job));
            return ticket;
        }
        w.started = true;
    }
    w.jobs.push_back({ticket, std::move(job)});
    lock.unlock();
    w.queued.notify_one();
    return ticket;
}

std::optional<Status> take_written(uint64_t ticket) {
    Writer& w = writer();
    std::lock_guard lock(w.mutex);
    auto found = w.answers.find(ticket);
    if (found == w.answers.end()) return std::nullopt;
    Status answer = std::move(found->second);
    w.answers.erase(found);
    return answer;
}

size_t writes_in_flight() {
    Writer& w = writer();
    std::lock_guard lock(w.mutex);
    return w.jobs.size() + w.answers.size() + (w.running ? 1 : 0);
}

void wait_for_writer() {
    Writer& w = writer();
    std::unique_lock lock(w.mutex);
    const uint64_t last = w.next_ticket - 1;
    w.ran.wait(lock, [&] { return w.last_run >= last; });
}

bool is_writer_thread() {
    return on_writer_thread;
}

}  // namespace marrowick
