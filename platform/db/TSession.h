#pragma once
// The session: aliases, the private directory, and the databases datasets find by name.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Aliases.h"

class TDatabase;
class TStrings;

class TSession {
public:
    void Open();
    void Close();
    bool Active() const { return active_; }

    // Created with mode 0700 when set.
    const std::string& PrivateDir() const { return privateDir_; }
    void PrivateDir(std::string dir);
    // Kept for the programs; the backends have no use for it.
    const std::string& NetFileDir() const { return netFileDir_; }
    void NetFileDir(std::string dir) { netFileDir_ = std::move(dir); }

    // How long every database opened from now on waits for a lock another program holds
    // before a statement fails with ELockTimeout; 0 (the start) keeps each backend's own wait.
    int LockTimeout() const { return lockTimeout_; }
    void LockTimeout(int milliseconds) { lockTimeout_ = milliseconds; }

    bool IsAlias(const std::string& name);
    // "SQLITE" or "POSTGRESQL"; raises EDatabaseError for an unknown alias.
    std::string GetAliasDriverName(const std::string& name);
    const AliasDefinition& alias(const std::string& name);

    // The layer's own login prompt, for a database that asks for a login and has no login
    // handler of its own; the window layer installs it. It fills in "USER NAME" and "PASSWORD".
    std::function<void(TDatabase&, TStrings& loginParams)> LoginDialog;

    // The database of that DatabaseName; for a name that is only an alias, a database the
    // session makes and keeps. Raises EDatabaseError when neither exists.
    TDatabase& findDatabase(const std::string& name);
    void add(TDatabase& db);
    void remove(TDatabase& db);

private:
    const AliasTable& aliases();
    bool active_ = false;
    int lockTimeout_ = 0;
    std::string privateDir_, netFileDir_;
    std::unique_ptr<AliasTable> aliases_;
    std::vector<TDatabase*> databases_;
    std::vector<std::unique_ptr<TDatabase>> temporary_;
};

// The process's one session.
TSession& Session();
