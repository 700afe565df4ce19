#include "vok/Conditional.h"

#include <time.h>

#include <cerrno>
#include <system_error>

// How the flag and the semaphore stay in step:
// - Only the signal that turns the flag from clear to set posts; while it is set, further signals
//   merge into the pending one. A post is given only when the flag was clear, and the flag is
//   cleared only by the waiter that took the post, so the semaphore never holds more than one.
// - A waiter takes the post and then clears the flag; clearing it is the moment of consumption.
//   A signal between the two finds the flag set and merges into the signal being consumed (it
//   came before the wait returned); a signal after the clearing posts again and stays pending.
// - Between a signaller setting the flag and posting, other signals merge and a waiter sleeps
//   until the post arrives: nothing is lost.
// - A wait whose time runs out took no post and changed nothing: a post given at or after that
//   moment stays for the next wait, and no signal is counted twice.
namespace vok {

namespace {

[[noreturn]] void failed(const char* call) { throw std::system_error(errno, std::generic_category(), call); }

// The monotonic clock's time timeoutMs milliseconds from now (timeoutMs >= 0).
timespec monotonicDeadline(std::int32_t timeoutMs) {
    constexpr long nanosecondsPerSecond = 1'000'000'000L;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1'000'000L;
    if (deadline.tv_nsec >= nanosecondsPerSecond) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= nanosecondsPerSecond;
    }
    return deadline;
}

}  // namespace

Conditional::Conditional() {
    if (sem_init(&posted_, 0, 0) != 0) failed("sem_init");
}

Conditional::~Conditional() { sem_destroy(&posted_); }

void Conditional::signal() {
    // Every signal writes the flag, a merged one too, with release order, and the waiter reads
    // it back with acquire order when it clears it: the waiter sees what every signaller wrote
    // before signalling.
    if (!signalled_.exchange(true, std::memory_order_release) && sem_post(&posted_) != 0) failed("sem_post");
}

bool Conditional::wait(std::int32_t timeoutMs) {
    if (!takePost(timeoutMs)) return false;
    // The flag was set before the post this waiter took, and every later write to it is a
    // read-modify-write, so this exchange synchronises with each signal consumed here. That is
    // also what ThreadSanitizer sees: it does not see into sem_clockwait.
    signalled_.exchange(false, std::memory_order_acquire);
    return true;
}

bool Conditional::takePost(std::int32_t timeoutMs) {
    if (timeoutMs == 0) {
        if (sem_trywait(&posted_) == 0) return true;
        if (errno != EAGAIN) failed("sem_trywait");
        return false;
    }
    if (timeoutMs < 0) {
        while (sem_wait(&posted_) != 0)
            if (errno != EINTR) failed("sem_wait");
        return true;
    }
    const timespec deadline = monotonicDeadline(timeoutMs);
    while (sem_clockwait(&posted_, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno == ETIMEDOUT) return false;
        if (errno != EINTR) failed("sem_clockwait");
    }
    return true;
}

}  // namespace vok
