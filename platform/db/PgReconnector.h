#pragma once
// Opens a new connection to the server on a thread of its own, again and again until one is
// made or the object ends, so that a server that went away is found back without anybody
// waiting for it. Each attempt comes after a random pause within the spread, so that the
// planners of a team that lost the server together do not all knock at the same second, and
// is given up after the connect time-out.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct pg_conn;

using PgKeywords = std::vector<std::pair<std::string, std::string>>;

// The keywords as libpq's two null-ended arrays of names and values; valid while they live.
struct PgKeywordArrays {
    explicit PgKeywordArrays(const PgKeywords& keywords);
    std::vector<const char*> names, values;
};

// libpq's message without the line end and blanks it ends with; empty for none.
std::string trimmedMessage(const char* message);

// A new connection made by the deadline, or null with the reason in failure: libpq's words, or
// nothing when the server did not answer in time. An attempt that fails leaves no socket open.
// Stopped when stop() turns true, asked every tenth of a second.
pg_conn* openPgConnection(const PgKeywords& keywords, std::chrono::steady_clock::time_point deadline,
                          std::string& failure, const std::function<bool()>& stop = {});

class PgReconnector {
public:
    // made is raised once a connection is made.
    PgReconnector(PgKeywords keywords, std::chrono::milliseconds spread, std::chrono::milliseconds connectTimeout,
                  std::shared_ptr<std::atomic<bool>> made);
    // Stops trying (an attempt under way is given up) and closes a connection nobody took.
    ~PgReconnector();
    PgReconnector(const PgReconnector&) = delete;
    PgReconnector& operator=(const PgReconnector&) = delete;

    // Whether a connection was made (it may have been taken since).
    bool made() const { return made_->load(); }
    // The connection made, handed over once; null until then and after.
    pg_conn* take();
    // How many attempts were started so far.
    std::uint64_t attempts() const { return attempts_.load(); }
    // Why the last attempt failed (libpq's words, or that the server did not answer in time).
    std::string lastFailure() const;

private:
    void run();
    // Waits that long unless stopped meanwhile; false when stopped.
    bool pause(std::chrono::milliseconds length);

    PgKeywords keywords_;
    std::chrono::milliseconds spread_, connectTimeout_;
    std::shared_ptr<std::atomic<bool>> made_;
    std::atomic<std::uint64_t> attempts_{0};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    pg_conn* connection_ = nullptr;  // made and not yet taken
    std::string lastFailure_;
    std::thread thread_;
};
