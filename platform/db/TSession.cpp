/*
 * Keeps the process's one session. Open loads the alias table from the environment, and any alias
 * lookup before Open loads it on its own, marking the session active. Databases register with add
 * and remove. findDatabase searches them by name and, for a name that is only an alias, makes a
 * database the session holds in temporary_. Close closes each registered database, then frees the
 * ones the session made.
 */
#include "platform/db/TSession.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/db/Exception.h"
#include "platform/db/SqlText.h"
#include "platform/db/TDatabase.h"

// A function-local static, so the session is built on first use and shared by every caller.
TSession& Session() {
    static TSession session;
    return session;
}

void TSession::Open() {
    aliases_ = std::make_unique<AliasTable>(AliasTable::fromEnvironment());
    active_ = true;
}

void TSession::Close() {
    for (TDatabase* db : databases_) db->Close();
    temporary_.clear();
    active_ = false;
}

void TSession::PrivateDir(std::string dir) {
    privateDir_ = std::move(dir);
    if (!privateDir_.empty()) ::mkdir(privateDir_.c_str(), 0700);  // an existing one is kept as it is
}

const AliasTable& TSession::aliases() {
    // A lookup before Open opens the session itself, which also sets it active.
    if (!aliases_) Open();
    return *aliases_;
}

bool TSession::IsAlias(const std::string& name) { return aliases().find(name) != nullptr; }

const AliasDefinition& TSession::alias(const std::string& name) {
    const AliasDefinition* a = aliases().find(name);
    if (!a) DatabaseError("Unknown database alias: " + name);
    return *a;
}

std::string TSession::GetAliasDriverName(const std::string& name) {
    std::string driver = alias(name).driver;
    // Upper-cases the driver so callers can compare with "SQLITE" or "POSTGRESQL" whatever case
    // the alias holds.
    for (char& c : driver) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return driver;
}

TDatabase& TSession::findDatabase(const std::string& name) {
    for (TDatabase* db : databases_)
        if (sameName(db->DatabaseName(), name)) return *db;
    // A name that matches no registered database and no alias raises. Otherwise the new database
    // takes the alias as both its alias and its database name, and the returned reference stays
    // valid until Close clears temporary_.
    if (!IsAlias(name)) DatabaseError("Unknown database: " + name);
    auto db = std::make_unique<TDatabase>();
    db->AliasName(name);
    db->DatabaseName(name);
    temporary_.push_back(std::move(db));
    return *temporary_.back();
}

void TSession::add(TDatabase& db) {
    // Adding the same database twice keeps a single entry.
    if (std::find(databases_.begin(), databases_.end(), &db) == databases_.end()) databases_.push_back(&db);
}

void TSession::remove(TDatabase& db) { std::erase(databases_, &db); }
