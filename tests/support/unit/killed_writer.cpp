#include "support/unit/killed_writer.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

// Parks the process at one step of a write of one file, once armed: it says so on the pipe and
// waits there to be killed.
class ParkInsideAWrite : public marrowick::WriteFaults {
public:
    ParkInsideAWrite(const WriterStop& stop, int report) : stop_(stop), report_(report) {}
    void arm() { armed_ = true; }
    int fault_at(marrowick::WriteStep step, const std::string& target) override {
        if (!armed_ || !stop_.step || step != *stop_.step || target != stop_.target) return 0;
        const char parked = 's';
        if (::write(report_, &parked, 1) != 1) ::_exit(5);
        while (true)
            ::pause();
    }

private:
    const WriterStop& stop_;
    int report_;
    bool armed_ = false;
};

}  // namespace

void kill_writer(const std::function<bool()>& cycle, const WriterStop& stop, int cycles) {
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reports[0]);
        ParkInsideAWrite faults(stop, reports[1]);
        marrowick::replace_write_faults(&faults);
        for (int done = 0;; ++done) {
            if (done == cycles) faults.arm();
            if (!cycle()) ::_exit(3);
            const char whole = 'w';
            if (::write(reports[1], &whole, 1) != 1) ::_exit(4);
        }
    }
    ::close(reports[1]);
    // Until the writer has parked where it was told, or has made its cycles.
    const int expected = cycles + (stop.step ? 1 : 0);
    int seen = 0;
    char last = 0;
    while (seen < expected && ::read(reports[0], &last, 1) == 1) {
        ++seen;
        // A writer that makes a whole cycle after it was armed never met its stop.
        if (stop.step && seen > cycles && last != 's') break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(reports[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped with " << WEXITSTATUS(status);
    if (stop.step) {
        EXPECT_EQ(last, 's') << "the writer never reached its stop in " << stop.target;
    }
}

}  // namespace testing_support
