#pragma once
// Database aliases: the three SQLite databases of the planner under $XDG_DATA_HOME/vok, each
// replaced by the section of its name in $VOK_ALIASES, else $XDG_CONFIG_HOME/vok/aliases.ini,
// which may name further aliases too. A file holding a password that other users can read is
// refused.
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
    // The defaults with the sections of the file the environment names laid over them;
    // EDatabaseError for a file whose password other users could read.
    static AliasTable fromEnvironment();
    // Reads "[name]" sections of "key=value" lines; '#' and ';' start comments.
    static AliasTable fromText(const std::string& text);

    // Names compare without regard to case.
    const AliasDefinition* find(const std::string& name) const;

private:
    // ORVELLA, ORVELLA_LOCAL and ORVELLA_BACKUP: SQLite files in the user's data folder.
    static AliasTable defaults();

    std::vector<AliasDefinition> aliases_;
};

// The file aliases are read from: $VOK_ALIASES, else $XDG_CONFIG_HOME (or ~/.config)/vok/aliases.ini.
std::string aliasFilePath();
// The folder of the user's own data files, the default databases among them:
// $XDG_DATA_HOME (or ~/.local/share)/vok.
std::string userDataDirectory();
