#pragma once
// The planner's service for the mobile recorder: a GET of "/name/password" answers the user's
// task list, a POST to the same path uploads recorded activities into the user's open activity
// window. Handlers run on a pool worker; everything that touches the database or a window is
// handed to the GUI thread while the worker waits.
#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "vok/STRING.h"
#include "vok/net/HTTPserverBase.h"

// User name and password as the path carries them: "/", the name, "/", the password; blanks
// around each are dropped, anything after a further "/" is ignored; then "%" and two
// hexadecimal digits are decoded into their byte. Complete when the path holds both (the
// password may be empty), the name is not empty and neither holds a control character (a NUL
// among them): only such a request is a login attempt.
struct MobileCredentials {
    std::string userName, password;
    bool complete = false;
};
MobileCredentials parseMobilePath(const vok::STRING& url);

class CreatedActivities;
struct RecordedActivities;
class TActivityForm;
class TtheDataModule;
namespace vok::net {
class LoginThrottle;
}

// What an upload reaches in the running planner, on the GUI thread: the user's first open
// activity window (null when none is open) and the planner's data module. The planner's forms
// register themselves for as long as they exist.
class MobileServiceWindows {
public:
    virtual TActivityForm* activityWindowOf(int userId) = 0;
    virtual TtheDataModule& dataModule() = 0;

protected:
    ~MobileServiceWindows() = default;
};
// GUI thread; null takes the registration back.
void registerMobileServiceWindows(MobileServiceWindows* windows);

class OrvellarServer : public vok::net::HTTPserverBase {
public:
    static constexpr const char* taskListType = "application/orvellar.tasks";
    // How long a worker waits for the GUI thread to take a step.
    static constexpr int guiStepTimeoutMs = 60000;
    // How long a step on the GUI thread waits for a lock another program holds on the
    // database before the request is answered 503.
    static constexpr int databaseWaitMs = 500;

    // The longest step of an upload's booking on the GUI thread. The window's timers wait while
    // calls are queued for it: two steps may follow each other without a tick between them.
    static constexpr std::chrono::milliseconds guiPiece{20};
    // Attempts that wait for their login at once, over all addresses; the service's other
    // workers stay free.
    static constexpr int mostWaitingLogins = 5;

    // The failed logins of the service by address and user, shared by its workers.
    static vok::net::LoginThrottle& loginThrottle();
    // The wait a login for the user named would have now from the address (network order).
    static std::chrono::seconds loginWait(std::uint32_t address, const std::string& userName);

    // Rolls back the bookings of uploads that failed half-way (GUI thread). Runs after every
    // such failure; the service's stop runs it once more, after its workers have ended, so
    // that none outlives the database.
    static void releaseUnfinishedBookings();

    int handleGetRequest(const vok::STRING& url) override;
    int handlePostRequest(const vok::STRING& url) override;

private:
    // Waits as the client's address and the user named have to; false: the attempt is turned
    // away unchecked.
    bool admitLogin(const MobileCredentials& who);
    // Counts the attempt's outcome for the client's address and the user named; a failure is
    // logged, without name or password.
    void countLogin(const MobileCredentials& who, bool succeeded);
    // A step on the GUI thread failed (the planner quits or did not answer, the database is
    // busy or failed, an import runs): logged, and answered 503 with the client told to try
    // again in a second.
    int unavailableBecause(const std::exception& e);
    // The user's window shows the rows an upload created on top of its list, in GUI-thread
    // steps; its running recording ends.
    static void showInWindow(int userId, CreatedActivities& created);
    // Books the upload for the user in one transaction, in GUI-thread steps of at most guiPiece;
    // nothing when the user's activity window is gone. Then the window shows the new rows.
    static std::optional<std::string> bookUpload(const RecordedActivities& read, int userId);
};
