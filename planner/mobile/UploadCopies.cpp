#include "planner/mobile/UploadCopies.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Names taken within one millisecond differ by it; a name taken already (by another planner
// on the same folder) is passed over.
std::atomic<unsigned> uploadCounter{0};
constexpr int attempts = 100;

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string withCrLf(const std::string& body) {
    std::string out;
    out.reserve(body.size() + body.size() / 16);
    for (char c : body) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// "20240304-103000-123", local time.
std::string timeText(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    return text;
}

// The user's copies beyond the newest keptPerUser and those older than keptFor are removed,
// the oldest first. Only his plain files count: a link or folder of a matching name is no copy.
void keepWithinBound(const std::string& folder, const std::string& prefix) {
    std::error_code error;
    std::vector<std::pair<fs::file_time_type, fs::path>> copies;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (name.starts_with(prefix) && name.ends_with(".csv") && it->is_regular_file(statError) &&
            !it->is_symlink(statError))
            copies.emplace_back(it->last_write_time(statError), it->path());
    }
    std::sort(copies.begin(), copies.end());  // oldest first; names of one time in their order
    const auto oldestKept = fs::file_time_type::clock::now() - UploadCopies::keptFor;
    std::size_t left = copies.size();
    for (const auto& [written, path] : copies) {
        if (left <= static_cast<std::size_t>(UploadCopies::keptPerUser) && written >= oldestKept) break;
        if (fs::remove(path, error)) --left;
    }
}

}  // namespace

std::string storeUpload(const std::string& folder, int userId, const std::string& body,
                        std::chrono::system_clock::time_point now) {
    const std::string dir = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
    const std::string prefix = "Mobil-" + std::to_string(userId) + '-';
    const std::string stem = dir + prefix + timeText(now) + '-';
    std::string path;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        path = stem + std::to_string(uploadCounter++) + ".csv";
        // Exclusive creation: an entry of that name (also a link) is never written through. The
        // copy holds one user's records: his alone.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd >= 0) {
            (void)writeAll(fd, withCrLf(body));
            ::close(fd);
        }
        break;
    }
    keepWithinBound(dir, prefix);
    return path;
}
