// The benchmark servers run until SIGINT or SIGTERM.
#pragma once

#include <pthread.h>
#include <signal.h>

// Blocks the two signals for this thread and every thread it starts later, so that only
// waitForStopSignal receives them. Call before any thread starts.
inline sigset_t blockStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

inline void waitForStopSignal(const sigset_t& signals)
{
    int signal = 0;
    sigwait(&signals, &signal);
}
