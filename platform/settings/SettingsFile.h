#pragma once
// The settings file the registry stand-in keeps its keys in: an INI file of sections (the
// subkeys) holding named values, each typed as a 32-bit integer ("dword:0000001f") or a text
// ("sz:..."). Reading never creates anything; every change is a read-modify-write under an
// exclusive lock of a companion lock file, written to a new file that replaces the old one,
// so that two programs changing different values never lose each other's.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

struct SettingsValue {
    std::variant<std::int32_t, std::string> v;
    friend bool operator==(const SettingsValue&, const SettingsValue&) = default;
};

// One section's values by name (names compare exactly).
using SettingsSection = std::map<std::string, SettingsValue>;
// Sections by name; "" is the top of the file.
using SettingsContent = std::map<std::string, SettingsSection>;

class SettingsFile {
public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // The whole file; nothing when it does not exist or cannot be read.
    std::optional<SettingsContent> read() const;
    // Locks, reads the file afresh (empty when missing), lets change alter it, and writes it
    // back; creates the folder (mode 0700) and the file. Raises std::runtime_error on failure.
    void update(const std::function<void(SettingsContent&)>& change) const;

private:
    std::string path_;
};

// The text form of a file and back; lines that are not understood are dropped on reading.
std::string formatSettings(const SettingsContent& content);
SettingsContent parseSettings(const std::string& text);
