#pragma once
// The registry of the current user, as the programs use it, over settings files: the key
// "\Software\<folder>\<name>[\sub...]" lives in $XDG_CONFIG_HOME/<folder>/<name>.ini (else
// ~/.config/...), a deeper key in a section of that file. Integers and booleans are stored as
// 32-bit integers, texts as texts; a value of another type reads as missing.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/settings/SettingsFile.h"
#include "vok/STRING.h"

class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRegistry {
public:
    // Opens the key; with canCreate it is made when missing, else a missing key fails and
    // nothing is created. False when it cannot be opened.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool KeyExists(const std::string& key) const;

    bool ValueExists(const std::string& name) const;
    // The value, or `missing` when it does not exist or has another type.
    int ReadInteger(const std::string& name, int missing = 0) const;
    bool ReadBool(const std::string& name, bool missing = false) const;
    vok::STRING ReadString(const std::string& name, const vok::STRING& missing = vok::STRING()) const;

    // Raise ERegistryException when no key is open for writing or the file cannot be written.
    void WriteInteger(const std::string& name, int value);
    void WriteBool(const std::string& name, bool value);
    void WriteString(const std::string& name, const vok::STRING& value);
    // False when the value did not exist.
    bool DeleteValue(const std::string& name);

private:
    struct Location {
        std::string file, section;
    };
    static std::optional<Location> locate(const std::string& key);
    std::optional<SettingsValue> value(const std::string& name) const;
    void write(const std::string& name, SettingsValue value);

    std::unique_ptr<SettingsFile> file_;
    std::string section_;
    bool writable_ = false;
};

// The folder settings files go to: $XDG_CONFIG_HOME, else $HOME/.config.
std::string configHome();
