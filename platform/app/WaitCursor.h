#pragma once
// The wait cursor over the whole application for the lifetime of the object, for a command
// that keeps the window busy.
class WaitCursor {
public:
    WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor();
};
