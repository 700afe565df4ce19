#include "platform/db/Aliases.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/db/Exception.h"
#include "platform/db/SqlText.h"

namespace {

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// $name, else $HOME + fallback.
std::string xdgDir(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + fallback;
}

// A password as a keyword of its own, inside a connection string, or in a URI's user part.
bool holdsPassword(const AliasDefinition& alias) {
    for (const auto& [key, value] : alias.keywords) {
        if (sameName(key, "password")) return true;
        const std::string lower = lowerCase(value);
        if (lower.find("password=") != std::string::npos) return true;
        const std::size_t scheme = lower.find("://");
        const std::size_t at = lower.find('@', scheme == std::string::npos ? 0 : scheme);
        if (scheme != std::string::npos && at != std::string::npos && lower.find(':', scheme + 3) < at) return true;
    }
    return false;
}

}  // namespace

std::string aliasFilePath() {
    const char* v = std::getenv("VOK_ALIASES");
    if (v && *v) return v;
    return xdgDir("XDG_CONFIG_HOME", "/.config") + "/vok/aliases.ini";
}

std::string userDataDirectory() { return xdgDir("XDG_DATA_HOME", "/.local/share") + "/vok"; }

AliasTable AliasTable::fromEnvironment() {
    AliasTable table = defaults();
    const std::string path = aliasFilePath();
    std::ifstream in{path};
    if (!in) return table;
    std::stringstream text;
    text << in.rdbuf();
    const AliasTable file = fromText(text.str());
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) != 0)
        for (const AliasDefinition& alias : file.aliases_)
            if (holdsPassword(alias))
                DatabaseError("The aliases file " + path + " holds the password of alias " + alias.name +
                              ", but other users can read it: make it readable by its owner alone "
                              "(chmod 600), or keep the password in ~/.pgpass");
    // A section of the file replaces the default of its name whole; other defaults stay.
    for (const AliasDefinition& alias : file.aliases_) {
        std::erase_if(table.aliases_, [&](const AliasDefinition& a) { return sameName(a.name, alias.name); });
        table.aliases_.push_back(alias);
    }
    return table;
}

AliasTable AliasTable::defaults() {
    AliasTable table;
    const std::string dir = userDataDirectory() + "/";
    for (const char* name : {"ORVELLA", "ORVELLA_LOCAL", "ORVELLA_BACKUP"}) {
        table.aliases_.push_back({name, "sqlite", dir + lowerCase(name) + ".db", {}});
    }
    return table;
}

AliasTable AliasTable::fromText(const std::string& text) {
    AliasTable table;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            table.aliases_.push_back({trim(line.substr(1, line.size() - 2)), "", "", {}});
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || table.aliases_.empty()) continue;
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        AliasDefinition& alias = table.aliases_.back();
        if (sameName(key, "driver"))
            alias.driver += lowerCase(value);
        else if (sameName(key, "path"))
            alias.path = value;
        else
            alias.keywords.emplace_back(key, value);
    }
    return table;
}

const AliasDefinition* AliasTable::find(const std::string& name) const {
    for (const auto& a : aliases_)
        if (sameName(a.name, name)) return &a;
    return nullptr;
}
