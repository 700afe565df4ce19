#pragma once
// The copies the mobile service keeps of its uploads, in the temporary folder: one file per
// upload, named by the user's id, the time to the millisecond and a counter, so that a name is
// found without looking at those before it; no text of the client's goes into the name. Each
// user keeps at most his newest copies of the last days; older ones make room, the oldest
// first.
#include <chrono>
#include <string>

struct UploadCopies {
    static constexpr int keptPerUser = 100;
    static constexpr std::chrono::hours keptFor{24 * 30};
};

// Writes the body with CR LF line ends to a new copy in folder (created here, so that two
// uploads never share one), then removes the user's copies beyond the bound. Returns the path
// chosen; a file that cannot be written is left as it is.
std::string storeUpload(const std::string& folder, int userId, const std::string& body,
                        std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
