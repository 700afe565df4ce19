/*
 * Maps registry keys onto settings files and serves TRegistry's value calls from them. locate
 * turns a key into a file and section, and OpenKey checks or creates it and keeps both as the open
 * key that every read and write then uses. Each read rereads the file and each write goes through
 * SettingsFile::update, so values written by other programs are seen and kept.
 */
#include "platform/settings/TRegistry.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative path in XDG_CONFIG_HOME or HOME is ignored and the next source is tried; with no
    // passwd entry the result is "/.config".
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    const passwd* pw = ::getpwuid(::geteuid());
    return std::string(pw && pw->pw_dir ? pw->pw_dir : "") + "/.config";
}

std::optional<TRegistry::Location> TRegistry::locate(const std::string& key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = std::min(key.find('\\', start), key.size());
        // Empty parts from a leading or doubled backslash are skipped.
        if (end > start) parts.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    // The Software part is optional and matched in any case; the next two parts name the folder
    // and the file.
    if (!parts.empty() && ::strcasecmp(parts[0].c_str(), "Software") == 0) parts.erase(parts.begin());
    if (parts.size() < 2) return std::nullopt;
    for (const std::string& p : parts)
        if (p == "." || p == ".." || p.find('/') != std::string::npos) return std::nullopt;
    Location loc{configHome() + "/" + parts[0] + "/" + parts[1] + ".ini", {}};
    // Deeper parts form the section, joined by backslashes: \Software\vok\Orvellar\Recent\List
    // gives vok/Orvellar.ini with section Recent\List, while the bare key gives section "".
    for (std::size_t i = 2; i < parts.size(); ++i) loc.section += (i > 2 ? "\\" : "") + parts[i];
    return loc;
}

bool TRegistry::KeyExists(const std::string& key) const {
    auto loc = locate(key);
    if (!loc) return false;
    auto content = SettingsFile(loc->file).read();
    // A top key exists whenever its file can be read, but a deeper key also needs its section in
    // the file.
    return content && (loc->section.empty() || content->count(loc->section));
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    // Closing first means a failed open leaves no key open.
    CloseKey();
    auto loc = locate(key);
    if (!loc) return false;
    if (!KeyExists(key)) {
        if (!canCreate) return false;
        try {
            // Adding the empty section writes the file, plus the section's header for a subkey.
            SettingsFile(loc->file).update([&](SettingsContent& c) { c[loc->section]; });
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    file_ = std::make_unique<SettingsFile>(loc->file);
    section_ = loc->section;
    // Writes stay allowed until OpenKeyReadOnly clears this.
    writable_ = true;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    if (!OpenKey(key, false)) return false;
    writable_ = false;
    return true;
}

void TRegistry::CloseKey() {
    file_.reset();
    section_.clear();
    writable_ = false;
}

std::optional<SettingsValue> TRegistry::value(const std::string& name) const {
    if (!file_) return std::nullopt;
    auto content = file_->read();
    if (!content) return std::nullopt;
    auto section = content->find(section_);
    if (section == content->end()) return std::nullopt;
    auto it = section->second.find(name);
    if (it == section->second.end()) return std::nullopt;
    return it->second;
}

bool TRegistry::ValueExists(const std::string& name) const { return value(name).has_value(); }

int TRegistry::ReadInteger(const std::string& name, int missing) const {
    auto v = value(name);
    const std::int32_t* n = v ? std::get_if<std::int32_t>(&v->v) : nullptr;
    // A text stored under the name also gives missing.
    return n ? *n : missing;
}

bool TRegistry::ReadBool(const std::string& name, bool missing) const {
    auto v = value(name);
    const std::int32_t* n = v ? std::get_if<std::int32_t>(&v->v) : nullptr;
    return n ? *n != 0 : missing;
}

vok::STRING TRegistry::ReadString(const std::string& name, const vok::STRING& missing) const {
    auto v = value(name);
    const std::string* s = v ? std::get_if<std::string>(&v->v) : nullptr;
    return s ? vok::STRING::fromUtf8(*s) : missing;
}

void TRegistry::write(const std::string& name, SettingsValue v) {
    if (!file_ || !writable_) throw ERegistryException("Failed to set data for '" + name + "'");
    try {
        file_->update([&](SettingsContent& c) { c[section_][name] = std::move(v); });
    } catch (const std::runtime_error& e) {
        // File failures are rethrown as ERegistryException with the file's message appended.
        throw ERegistryException("Failed to set data for '" + name + "': " + e.what());
    }
}

void TRegistry::WriteInteger(const std::string& name, int v) { write(name, SettingsValue{std::int32_t{v}}); }

void TRegistry::WriteBool(const std::string& name, bool v) { write(name, SettingsValue{std::int32_t{v ? 1 : 0}}); }

void TRegistry::WriteString(const std::string& name, const vok::STRING& v) {
    write(name, SettingsValue{v.toStdString()});
}

bool TRegistry::DeleteValue(const std::string& name) {
    if (!file_ || !writable_) return false;
    bool existed = false;
    try {
        // erase reports whether the name was there, and the file is rewritten even when it was
        // not.
        file_->update([&](SettingsContent& c) { existed = c[section_].erase(name) > 0; });
    } catch (const std::runtime_error&) {
        return false;
    }
    return existed;
}
