#pragma once
// Which actions the administration window offers, and the hint line for each, from what was
// found when the three databases were probed.
#include <cstdint>
#include <string>
#include <vector>

#include "vok/STRING.h"

// What probing found. A version below 0 means the database has none (or its alias is unknown);
// an old database that exists without a version counts as version 0.
struct ProbeResult {
    vok::STRING mainAlias, oldAlias, backupAlias;
    bool mainExists = false, oldExists = false, backupExists = false;
    std::int32_t mainVersion = -1, oldVersion = -1, backupVersion = -1;
    bool schemaFileExists = false;
    bool upgradeAsked = false;    // the command line asks for the upgrade
    bool unlockAvailable = true;  // the Unlock button is enabled and visible
};

struct ActionOffer {
    // The memo's lines: each hint followed by an empty line, then the closing line.
    std::vector<vok::STRING> lines;
    bool create = false, check = false, upgrade = false, empty = false;
    bool backup = false, restore = false, unlock = false;
};

ActionOffer offerActions(const ProbeResult& probe);

// True when the command line ends with the word UPGRADE in any case.
bool commandLineAsksUpgrade(const std::string& commandLine);
