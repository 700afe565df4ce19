/*
 * Reads the start-up settings and runs the start sequence against a StartupHost, stopping at the
 * first failure with a message box and host.fail(). The database is opened by mode before the
 * login. Exceptions thrown while opening or logging in become failure messages instead of leaving
 * the function.
 */
#include "planner/startup/StartupSequence.h"

#include "planner/core/PlannerDatabase.h"
#include "platform/app/Seam.h"
#include "platform/db/Exception.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"

StartupSettings readStartupSettings() {
    StartupSettings s;
    TRegistry registry;
    // Without the key, every field keeps its default, so the mode is automatic.
    if (!registry.OpenKeyReadOnly(orvellarKey)) return s;
    if (registry.ValueExists("Database")) s.database = registry.ReadInteger("Database");
    if (registry.ValueExists("MobileServer")) s.mobileServer = registry.ReadBool("MobileServer");
    if (registry.ValueExists("ServerPort")) s.serverPort = registry.ReadInteger("ServerPort");
    return s;
}

vok::STRING instanceTitle(const vok::STRING& systemUser) { return vok::STRING("Morvanta ") + systemUser; }

namespace {

// The start-up messages are plain boxes without an icon.
bool failWith(StartupHost& host, const std::string& text) {
    seam().messageBox(text, "Fehler", MB_OK);
    host.fail();
    // Returning false lets each failure site end the sequence in one statement.
    return false;
}

// Opens the database as the mode says. In automatic mode a failure on the main alias is not
// reported: the local alias is tried silently.
void openDatabase(StartupHost& host, int mode, const std::string& temp) {
    switch (mode) {
        case 0:
            try {
                host.openDatabase(mainAlias, std::nullopt);
            } catch (...) {
                // The failed main connection is closed before the local alias is opened. An
                // exception from the local attempt reaches the handlers in runStartupSequence.
                host.closeDatabase();
                host.openDatabase(localAlias, temp);
            }
            break;
        case 1:
            host.openDatabase(localAlias, temp);
            break;
        case 2:
            host.openDatabase(mainAlias, std::nullopt);
            break;
        default:
            break;  // the first query connects on the design alias
    }
}

}  // namespace

bool runStartupSequence(StartupHost& host) {
    host.clearFailedMark();
    host.setDateFormats();
    const StartupSettings settings = host.settings();

    const vok::STRING user = host.systemUserName();
    if (user.isEmpty()) return failWith(host, "Kein Benutzer angemeldet");

    const vok::STRING title = instanceTitle(user);
    // A second start under the same system user shows a warning, brings the running instance
    // forward and ends this one.
    if (host.instanceRunning(title)) {
        seam().messageBox(
            "Orvellar darf nicht zweimal auf dem gleichen Rechner mit der gleichen Kennung gestartet werden.",
            "Orvellar", MB_OK | MB_ICONEXCLAMATION);
        host.restoreInstance(title);
        host.fail();
        return false;
    }

    const vok::STRING temp = host.tempDir();
    host.setPrivateDir((temp + "/Orvellar" + user).toStdString());

    const vok::vcl::UserOrGroup* loggedIn = nullptr;
    try {
        openDatabase(host, settings.database, temp.toStdString());
        loggedIn = host.runLogin();
    } catch (const Exception& e) {
        return failWith(host, "Fehler beim Öffnen der Datenbank:\n" + e.Message());
    } catch (...) {
        return failWith(host, "Unbekannter Fehler beim Öffnen der Datenbank");
    }
    // A null result, or a user with id 0, counts as unknown and ends the start.
    if (!loggedIn || loggedIn->id == 0) return failWith(host, "Unbekannter Benutzer");

    host.loggedIn(title, user);
    return true;
}
