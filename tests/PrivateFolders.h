#pragma once
// Folders one test program may fill freely: a temporary folder ($TMPDIR and $TEMP) and the
// configuration, data and runtime folders, all under one private folder made inside the
// inherited temporary folder and removed with everything in it at the end. Tests so never
// touch the user's own settings nor meet another run's files.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

class PrivateFolders {
public:
    PrivateFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvtest.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no private test folder in " + pattern);
        root_ = pattern;
        for (const char* sub : {"config", "data", "runtime", "temp"}) {
            std::filesystem::create_directory(root_ + "/" + sub);
            std::filesystem::permissions(root_ + "/" + sub, std::filesystem::perms::owner_all);
        }
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
        ::setenv("TMPDIR", (root_ + "/temp").c_str(), 1);
        ::setenv("TEMP", (root_ + "/temp").c_str(), 1);
    }
    ~PrivateFolders() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

private:
    std::string root_;
};
