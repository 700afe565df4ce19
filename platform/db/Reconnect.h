#pragma once
// Who waits for a broken connection to a server to be made again. The user's own statements
// do, within their time-out. Work that a timer does on its own (while a BackgroundWork lives)
// never does: the connection is opened again in the background meanwhile, and a later turn of
// the work takes it (PgConnection.h).
#include <atomic>

// Raised while at least one object of the type lives.
template <class Tag>
class ScopedFlag {
public:
    ScopedFlag() { ++count(); }
    ~ScopedFlag() { --count(); }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;
    static bool raised() { return count() > 0; }

private:
    static std::atomic<int>& count() {
        static std::atomic<int> n{0};
        return n;
    }
};

using BackgroundWork = ScopedFlag<struct BackgroundWorkTag>;
