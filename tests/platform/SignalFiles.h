#pragma once
// Files by which a test and the child processes it starts tell each other how far they are.
#include <QThread>
#include <filesystem>
#include <fstream>
#include <string>

// Waits until the file is there; false when it has not come within 30 seconds.
inline bool waitFor(const std::string& file) {
    for (int wait = 0; wait < 6000; ++wait) {
        if (std::filesystem::exists(file)) return true;
        QThread::msleep(5);
    }
    return false;
}

inline void touch(const std::string& file) { std::ofstream(file).flush(); }
