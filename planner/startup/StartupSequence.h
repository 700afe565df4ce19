#pragma once
// The planner's start-up, in its fixed order: failed mark cleared, date and time formats,
// settings, the system user, the single-instance rule, the private directory, the database
// in one of three modes, the login, and the window titles. What it needs from the machine and
// the windows it asks of a StartupHost, so that a test can stand in for all of it; messages go
// through the seam.
#include <optional>
#include <string>

#include "vok/STRING.h"
#include "platform/users/UserOrGroup.h"

// The settings read at start-up; missing values keep these defaults.
struct StartupSettings {
    int database = 0;  // 0 automatic, 1 local, 2 network; others open nothing
    bool mobileServer = false;
    int serverPort = 0;
};

// Reads the key without creating it.
StartupSettings readStartupSettings();

class StartupHost {
public:
    virtual ~StartupHost() = default;
    virtual void clearFailedMark() = 0;
    virtual void setDateFormats() = 0;
    virtual StartupSettings settings() = 0;
    virtual vok::STRING systemUserName() = 0;
    virtual vok::STRING tempDir() = 0;
    // Whether an instance under this title runs; restoreInstance brings it back.
    virtual bool instanceRunning(const vok::STRING& title) = 0;
    virtual void restoreInstance(const vok::STRING& title) = 0;
    virtual void setPrivateDir(const std::string& dir) = 0;
    // Opens session and connection on the alias and runs the probe (see PlannerDatabase).
    virtual void openDatabase(const std::string& alias, const std::optional<std::string>& netFileDir) = 0;
    virtual void closeDatabase() = 0;
    // The login loop; the user logged in, or null.
    virtual const vok::vcl::UserOrGroup* runLogin() = 0;
    // Start-up succeeded: captions, application title, tray tip and status panel.
    virtual void loggedIn(const vok::STRING& title, const vok::STRING& systemUser) = 0;
    // Sets the failed mark and asks the application to end.
    virtual void fail() = 0;
};

// Runs the sequence; false when it ended the program (after its message).
bool runStartupSequence(StartupHost& host);

// The title a running instance of this user is found by.
vok::STRING instanceTitle(const vok::STRING& systemUser);
