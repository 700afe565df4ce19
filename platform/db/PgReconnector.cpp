/*
 * Runs connection attempts on a background thread until one succeeds or the object is destroyed.
 * The constructor starts `run`, which alternates a random `pause` with `openPgConnection` and
 * parks a made connection in `connection_` for a single `take`. `mutex_` guards `stop_`,
 * `connection_` and `lastFailure_`, and the attempt itself runs without holding it. The destructor
 * raises `stop_`, which ends both the pause and an attempt under way before the thread is joined.
 */
#include "platform/db/PgReconnector.h"

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <random>

namespace {

// A step of the attempt's wait for the socket: short enough that stopping is noticed soon.
constexpr std::chrono::milliseconds kWatchStep{100};

}  // namespace

PgReconnector::PgReconnector(PgKeywords keywords, std::chrono::milliseconds spread,
                             std::chrono::milliseconds connectTimeout, std::shared_ptr<std::atomic<bool>> made)
    : keywords_(std::move(keywords)), spread_(spread), connectTimeout_(connectTimeout), made_(std::move(made)) {
    // Started in the body, after every member is initialised, so `run` never sees a half-built
    // object.
    thread_ = std::thread([this] { run(); });
}

PgReconnector::~PgReconnector() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Wakes `pause` at once; an attempt under way notices `stop_` through the `stopping` check
    // within one `kWatchStep`.
    stopped_.notify_all();
    thread_.join();
    PQfinish(connection_);
}

pg_conn* PgReconnector::take() {
    std::lock_guard lock(mutex_);
    // Hands the connection over once: a second call gets null, and the destructor no longer closes
    // it.
    return std::exchange(connection_, nullptr);
}

std::string PgReconnector::lastFailure() const {
    std::lock_guard lock(mutex_);
    return lastFailure_;
}

bool PgReconnector::pause(std::chrono::milliseconds length) {
    std::unique_lock lock(mutex_);
    // `wait_for` with a predicate returns the predicate's value, so this is true only when the
    // full length passed without a stop.
    return !stopped_.wait_for(lock, length, [this] { return stop_; });
}

void PgReconnector::run() {
    std::mt19937_64 random(std::random_device{}());
    // The first attempt anywhere within the spread, the later ones at least half of it apart.
    std::uniform_int_distribution<std::int64_t> first(0, std::max<std::int64_t>(spread_.count() - 1, 0));
    // With a spread of 15000 ms, the first wait falls in 0..14999 ms and later ones in 7500..15000
    // ms; a spread of 0 still gives valid ranges of 0..0 and 0..1.
    std::uniform_int_distribution<std::int64_t> later(spread_.count() / 2, std::max<std::int64_t>(spread_.count(), 1));
    const auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stop_;
    };
    for (auto wait = std::chrono::milliseconds(first(random)); pause(wait);
         wait = std::chrono::milliseconds(later(random))) {
        ++attempts_;
        std::string failure;
        pg_conn* made =
            openPgConnection(keywords_, std::chrono::steady_clock::now() + connectTimeout_, failure, stopping);
        // Locked only after the attempt, because `stopping` locks the same non-recursive mutex
        // while the attempt runs.
        std::lock_guard lock(mutex_);
        if (made) {
            connection_ = made;
            // `connection_` is set before the flag, both under the lock, so anyone who sees the
            // flag and calls `take` gets the connection.
            made_->store(true);
            return;
        }
        lastFailure_ = failure;
    }
}

std::string trimmedMessage(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

PgKeywordArrays::PgKeywordArrays(const PgKeywords& keywords) {
    for (const auto& [k, v] : keywords) {
        names.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    // libpq expects both arrays to end with a null entry.
    names.push_back(nullptr);
    values.push_back(nullptr);
}

pg_conn* openPgConnection(const PgKeywords& keywords, std::chrono::steady_clock::time_point deadline,
                          std::string& failure, const std::function<bool()>& stop) {
    const PgKeywordArrays arrays(keywords);
    pg_conn* conn = PQconnectStartParams(arrays.names.data(), arrays.values.data(), 0);
    // answered: whether libpq has words for the failure; else the server did not answer in time.
    auto failed = [&](bool answered = true) -> pg_conn* {
        failure = answered ? trimmedMessage(PQerrorMessage(conn)) : std::string();
        PQfinish(conn);  // closes the socket: nothing is left half open
        return nullptr;
    };
    if (!conn || PQstatus(conn) == CONNECTION_BAD) return failed();
    for (PostgresPollingStatusType state = PGRES_POLLING_WRITING;;) {
        if (state == PGRES_POLLING_OK) return PQstatus(conn) == CONNECTION_OK ? conn : failed();
        if (state == PGRES_POLLING_FAILED) return failed();
        // Rounded up, so 0.4 ms left becomes a 1 ms wait instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return failed(false);
        if (stop && stop()) return failed(false);
        pollfd socket{PQsocket(conn), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // A poll that times out or fails skips `PQconnectPoll`, and the loop rechecks the deadline
        // and the stop request.
        const int ready = ::poll(&socket, 1, static_cast<int>(std::min(left, kWatchStep).count()));
        if (ready > 0) state = PQconnectPoll(conn);
    }
}
