/*
 * Turns a probe result into the actions to enable and the hint lines shown for them, and detects
 * an upgrade request on the command line. Every action except Create needs the main database to
 * have a version. Each hint goes through hint, which adds a blank line after it, and the closing
 * line always comes last.
 */
#include "dbadmin/ActionOffer.h"

#include <algorithm>
#include <cctype>

namespace {

// "A database", "A and B databases".
vok::STRING databasesNamed(const vok::STRING& first, const vok::STRING* second) {
    return second ? first + " and " + *second + " databases" : first + " database";
}

void hint(ActionOffer& offer, const vok::STRING& text) {
    offer.lines.push_back(text);
    offer.lines.emplace_back();
}

}  // namespace

ActionOffer offerActions(const ProbeResult& p) {
    ActionOffer offer;
    // Create applies to main or backup when it exists without a version; when both qualify, main
    // is named first, as in "A and B databases".
    const bool createMain = p.mainExists && p.mainVersion < 0;
    const bool createBackup = p.backupExists && p.backupVersion < 0;
    if (createMain || createBackup) {
        const vok::STRING& first = createMain ? p.mainAlias : p.backupAlias;
        hint(offer, "Click on \"Create\" to create the schema on " +
                        databasesNamed(first, createMain && createBackup ? &p.backupAlias : nullptr) + ".");
        offer.create = true;
    }
    const bool mainHasVersion = p.mainVersion >= 0;
    if (mainHasVersion) {
        if (p.schemaFileExists) {
            hint(offer, "Click on \"Check\" to test the schema of " +
                            databasesNamed(p.mainAlias, p.backupVersion >= 0 ? &p.backupAlias : nullptr) + ".");
            offer.check = true;
        }
        // FormShow turns an old database without a version into version 0, so such a database
        // still offers Upgrade into a main database that has a version above 0.
        if (p.upgradeAsked || (p.oldExists && p.oldVersion < p.mainVersion)) {
            hint(offer, "Click on \"Upgrade\" to copy and convert your data from " + p.oldAlias + " to " + p.mainAlias +
                            " databases.");
            offer.upgrade = true;
        }
        hint(offer, "Click on \"Empty\" to remove all data from " + p.mainAlias + " database.");
        offer.empty = true;
    }
    // Backup and Restore need both databases at the same version, so a backup with -1 never
    // matches a main database that has a version.
    if (mainHasVersion && p.backupVersion == p.mainVersion) {
        hint(offer,
             "Click on \"Backup\" to backup your data from " + p.mainAlias + " to " + p.backupAlias + " databases.");
        hint(offer,
             "Click on \"Restore\" to restore your data from " + p.backupAlias + " to " + p.mainAlias + " databases.");
        offer.backup = offer.restore = true;
    }
    if (mainHasVersion && p.unlockAvailable) {
        hint(offer, "Click on \"Unlock\" to unlock your data from " + p.mainAlias + " database.");
        offer.unlock = true;
    }
    offer.lines.emplace_back("Use BDE-Administration to check whether required databases exist.");
    return offer;
}

bool commandLineAsksUpgrade(const std::string& commandLine) {
    static constexpr std::string_view word = "UPGRADE";
    // The word must be the last seven characters of the command line: "x upgrade" matches,
    // "upgrade now" does not, and nothing checks for a separator before it.
    if (commandLine.size() < word.size()) return false;
    return std::equal(word.begin(), word.end(), commandLine.end() - static_cast<long>(word.size()),
                      [](char w, char c) { return w == std::toupper(static_cast<unsigned char>(c)); });
}
