// What the two benchmark servers share: the port from the command line, and running until
// SIGINT or SIGTERM.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

// The port of "program PORT"; -1 (after printing the usage) for any other command line.
inline int portArgument(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return -1;
    }
    return std::atoi(argv[1]);
}

// Blocks the two signals for this thread and every thread it starts later, so that only
// waitForStopSignal receives them. Call before any thread starts.
inline sigset_t blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

inline void waitForStopSignal(const sigset_t& signals) {
    int signal = 0;
    sigwait(&signals, &signal);
}
