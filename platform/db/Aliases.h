#pragma once
// Database aliases: from $VOK_ALIASES, else $XDG_CONFIG_HOME/vok/aliases.ini; without a file
// the three SQLite databases of the planner under $XDG_DATA_HOME/vok. A file holding a password
// that other users can read is refused.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct AliasDefinition {
    std::string name;
    std::string driver;  // "sqlite" or "postgresql"
    std::string path;    // the SQLite file
    // libpq connection keywords in file order ("host", "dbname", "password", ...)
    std::vector<std::pair<std::string, std::string>> keywords;
};

class AliasTable {
public:
    // Reads the file the environment names, or gives the defaults; EDatabaseError for a file
    // whose password other users could read.
    static AliasTable fromEnvironment();
    // Reads "[name]" sections of "key=value" lines; '#' and ';' start comments.
    static AliasTable fromText(const std::string& text);

    // Names compare without regard to case.
    const AliasDefinition* find(const std::string& name) const;

private:
    std::vector<AliasDefinition> aliases_;
};

// The file aliases are read from: $VOK_ALIASES, else $XDG_CONFIG_HOME (or ~/.config)/vok/aliases.ini.
std::string aliasFilePath();
// The folder of the user's own data files, the default databases among them:
// $XDG_DATA_HOME (or ~/.local/share)/vok.
std::string userDataDirectory();
