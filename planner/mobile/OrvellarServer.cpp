#include "planner/mobile/OrvellarServer.h"

#include <arpa/inet.h>

#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "planner/activities/ActivityFileImport.h"
#include "planner/activities/Activityfrm.h"
#include "planner/activities/TaskFile.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/mobile/UploadCopies.h"
#include "platform/app/GuiThread.h"
#include "platform/app/ProgressWindow.h"
#include "platform/app/SystemInfo.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "vok/T_STRING.h"
#include "vok/charset.h"
#include "vok/net/LoginThrottle.h"
#include "platform/users/login.h"
#include "platform/users/users.h"

namespace {

constexpr int badRequest = 400;
constexpr int unauthorized = 401;
constexpr int notFound = 404;
constexpr int lengthRequired = 411;
constexpr int tooManyRequests = 429;
constexpr int unavailable = 503;

// Text answers are the planner's own Windows-1252 text, and say so.
constexpr const char* answerCharset = "windows-1252";

// Bookings whose upload failed half-way, waiting for their rollback on the GUI thread.
std::mutex unreleasedLock;
std::vector<std::shared_ptr<ActivityBooking>> unreleased;

// Rows of an upload shown in the window in one step.
constexpr int rowsPerStep = 2000;

std::string bytesOf(const vok::STRING& s) { return std::string(s.c_str(), static_cast<std::size_t>(s.length())); }

// While a step of the service runs, the planner's connection waits for another program's lock
// only briefly: the client is told to come back, and the window's thread is free again for
// the planner's user and the other requests. The planner's own wait holds again after it.
class ServiceLockWait {
public:
    ServiceLockWait() {
        TDatabase& database = Session().findDatabase(plannerDatabaseName);
        if (!database.Connected()) return;
        connection_ = &database.connection();
        plannersWait_ = connection_->lockTimeout();
        if (plannersWait_ == 0 || plannersWait_ > OrvellarServer::databaseWaitMs)
            connection_->lockTimeout(OrvellarServer::databaseWaitMs);
        else
            connection_ = nullptr;  // waits no longer already
    }
    ~ServiceLockWait() {
        if (!connection_) return;
        try {
            connection_->lockTimeout(plannersWait_);
        } catch (const std::exception& e) {
            std::clog << "Mobil-Dienst: Wartezeit der Datenbank nicht zur\xfc"
                         "ckgesetzt: "
                      << e.what() << std::endl;
        }
    }
    ServiceLockWait(const ServiceLockWait&) = delete;
    ServiceLockWait& operator=(const ServiceLockWait&) = delete;

private:
    Connection* connection_ = nullptr;
    int plannersWait_ = 0;
};

// An import stores its file in one transaction of the planner's connection and lets the
// service's steps run between its own: a step run within it would see rows that may yet be
// rolled back, or be rolled back or committed with the import. The client comes back once the
// import has ended (GUI thread).
void refuseWhileImporting() {
    if (ProgressWindow::running()) throw std::runtime_error("Ein Import l\xe4uft");
}

// Ready unless the planner's connection is busy with a write off the GUI thread (GUI thread).
std::shared_future<void> plannersConnectionBusy() {
    TDatabase& database = Session().findDatabase(plannerDatabaseName);
    if (database.Connected()) return database.connection().busy();
    std::promise<void> free;
    free.set_value();
    return free.get_future().share();
}

struct NoResult {};
template <class R>
using StepResult = std::conditional_t<std::is_void_v<R>, NoResult, R>;

// Runs the step on the GUI thread, never inside an import, and once the planner's connection is
// not busy with a write off that thread (a large upload's write-out or commit), which the step's
// statements would wait for there: meanwhile the worker waits, and the window goes on. It waits
// only briefly for another program's lock.
template <class R>
R onGuiThread(std::function<R()> step) {
    while (true) {
        std::shared_future<void> busy;
        std::optional<StepResult<R>> result = callOnGuiThread<std::optional<StepResult<R>>>(
            [&]() -> std::optional<StepResult<R>> {
                refuseWhileImporting();
                busy = plannersConnectionBusy();
                if (busy.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
                const ServiceLockWait wait;
                if constexpr (std::is_void_v<R>) {
                    step();
                    return NoResult{};
                } else {
                    return step();
                }
            },
            OrvellarServer::guiStepTimeoutMs);
        if (result) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return std::move(*result);
        }
        if (busy.wait_for(std::chrono::milliseconds(OrvellarServer::guiStepTimeoutMs)) != std::future_status::ready)
            throw vok::TimeoutException();
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" and two hexadecimal digits stand for their byte; any other "%" stays.
std::string percentDecoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() && text[i] == '%' ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

bool validUtf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i++]);
        if (lead < 0x80) continue;
        vok::UTF8SequenceDecoder sequence(lead);
        while (sequence.wantsByte() && i < bytes.size() && sequence.feed(static_cast<unsigned char>(bytes[i]))) ++i;
        if (sequence.wantsByte()) sequence.finish();
        if (!sequence.isValid()) return false;
    }
    return true;
}

// A byte below the blank or DEL, or in UTF-8 text a character U+0080 to U+009F: no name or
// password holds one, and a NUL would cut the text short before the database sees it.
bool holdsControl(const std::string& text) {
    const bool utf8 = validUtf8(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (utf8 && c == 0xC2 && next >= 0x80 && next < 0xA0) return true;
    }
    return false;
}

// Clients send UTF-8 or Windows-1252: text that is valid UTF-8 is taken as such (and so
// converted as the login dialog's text is), any other as Windows-1252.
vok::STRING credentialText(const std::string& bytes) {
    vok::STRING text(bytes.c_str(), static_cast<int>(bytes.size()));
    if (validUtf8(bytes)) text.setCharset(vok::CHARSET_UTF8);
    return text;
}

// The user an attempt names, as the throttle counts him: one key for every case and either
// encoding of the name, as the database finds him by any of them.
std::string throttledUser(const std::string& name) {
    vok::STRING key = vok::encodeUTF8(credentialText(name));
    key.toUpper();
    return bytesOf(key);
}

// The user's id when the desktop would let him in with that name and password (GUI thread).
// A name that several rows bear lets nobody in; the service's log names the rows to rename.
int logIn(const MobileCredentials& who) {
    vok::vcl::UserOrGroup user;
    try {
        vok::vcl::loginUser(plannerDatabaseName, credentialText(who.userName), credentialText(who.password), user);
    } catch (const vok::vcl::AmbiguousUserName& e) {
        std::clog << "Mobil-Dienst: Anmeldung abgelehnt: " << e.what() << std::endl;
        return 0;
    }
    return vok::vcl::mayLogIn(user) ? user.id : 0;
}

std::string addressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

// The planner's windows as registered (GUI thread).
MobileServiceWindows* registeredWindows = nullptr;

MobileServiceWindows& plannerWindows() {
    if (!registeredWindows) throw std::logic_error("The planner's forms have not been made");
    return *registeredWindows;
}

TActivityForm* activityWindowOf(int userId) { return plannerWindows().activityWindowOf(userId); }

}  // namespace

void registerMobileServiceWindows(MobileServiceWindows* windows) { registeredWindows = windows; }

MobileCredentials parseMobilePath(const vok::STRING& url) {
    vok::T_STRING path(url.isEmpty() ? vok::STRING() : url.subString(1, url.length() - 1));
    MobileCredentials who;
    vok::T_STRING name = path.getFirstToken("/");
    if (path.atEnd()) return who;
    who.userName = percentDecoded(bytesOf(name));
    vok::T_STRING password = path.getNextToken();
    if (!path.atEnd()) who.password = percentDecoded(bytesOf(password));
    const std::string text = bytesOf(url);
    who.complete = !who.userName.empty() && text.find('/', 1) != std::string::npos && !holdsControl(who.userName) &&
                   !holdsControl(who.password);
    return who;
}

vok::net::LoginThrottle& OrvellarServer::loginThrottle() {
    static vok::net::LoginThrottle throttle(mostWaitingLogins);
    return throttle;
}

std::chrono::seconds OrvellarServer::loginWait(std::uint32_t address, const std::string& userName) {
    return loginThrottle().waitFor(address, throttledUser(userName));
}

bool OrvellarServer::admitLogin(const MobileCredentials& who) {
    const auto started = std::chrono::steady_clock::now();
    const bool admitted = loginThrottle().admit(clientAddress.sin_addr.s_addr, throttledUser(who.userName));
    // The body of an upload is read after the wait: the wait does not count against it.
    postponeDeadline(std::chrono::steady_clock::now() - started);
    return admitted;
}

void OrvellarServer::countLogin(const MobileCredentials& who, bool succeeded) {
    const long failed = loginThrottle().finished(clientAddress.sin_addr.s_addr, throttledUser(who.userName), succeeded);
    if (!succeeded)
        std::clog << "Mobil-Dienst: Anmeldung von " << addressText(clientAddress) << " abgelehnt (" << failed
                  << " abgelehnte Anmeldungen)" << std::endl;
}

int OrvellarServer::handleGetRequest(const vok::STRING& url) {
    const MobileCredentials who = parseMobilePath(url);
    if (!who.complete) return badRequest;
    if (!admitLogin(who)) return tooManyRequests;
    std::optional<std::string> tasks;
    try {
        tasks = onGuiThread<std::optional<std::string>>([&]() -> std::optional<std::string> {
            const int id = logIn(who);
            if (id == 0) return std::nullopt;
            std::ostringstream list;
            writeTaskList(list, id, "\n");
            return list.str();
        });
    } catch (const std::exception& e) {
        return unavailableBecause(e);
    }
    countLogin(who, tasks.has_value());
    if (!tasks) return unauthorized;
    response.statusCode = 200;
    response.contentType = taskListType;
    sendResponseHead();
    std::ostream out(this);
    out.write(tasks->data(), static_cast<std::streamsize>(tasks->size()));
    out.flush();
    return 0;
}

int OrvellarServer::handlePostRequest(const vok::STRING& url) {
    const MobileCredentials who = parseMobilePath(url);
    if (!who.complete) return badRequest;
    if (!request.hasContentLength) return lengthRequired;
    // The whole request is there before the login counts: a request cut short is no attempt.
    if (!readBody()) return badRequest;
    if (!admitLogin(who)) return tooManyRequests;
    int id;
    try {
        id = onGuiThread<int>([&] {
            const int user = logIn(who);
            if (user == 0) return -unauthorized;
            return activityWindowOf(user) ? user : -notFound;
        });
    } catch (const std::exception& e) {
        return unavailableBecause(e);
    }
    countLogin(who, id != -unauthorized);
    if (id < 0) return -id;
    const std::string body(request.body.begin(), static_cast<std::size_t>(request.contentLength));
    // The copy is written while the upload is read and booked (on this thread when no other
    // can be had); whatever the outcome, it is there before the answer.
    std::future<std::string> stored = std::async(std::launch::async | std::launch::deferred, [&body, id] {
        return storeUpload(TempDir().toStdString(), id, body);
    });

    std::istringstream copy(body);
    const RecordedActivities read = readRecordedActivities(copy);
    std::optional<std::string> report;
    try {
        report = bookUpload(read, id);
    } catch (const std::exception& e) {
        // The planner quits, did not answer in time, or the database is busy or failed: the
        // booking was rolled back as a whole.
        stored.wait();
        return unavailableBecause(e);
    }
    const std::string path = stored.get();
    if (!report) return notFound;
    // The client learns which copy holds his upload, not where the server keeps it.
    const std::string answer =
        *report + "\nDaten gespeichert in " + std::filesystem::path(path).filename().string() + "\n";
    response.setBody(vok::STRING(answer.c_str(), static_cast<int>(answer.size())));
    response.charset = answerCharset;
    return 200;
}

int OrvellarServer::unavailableBecause(const std::exception& e) {
    std::clog << "Mobil-Dienst: Anfrage nicht ausgef\xfchrt: " << e.what() << std::endl;
    response.retryAfter = 1;
    return unavailable;
}

void OrvellarServer::showInWindow(int userId, CreatedActivities& created) {
    // Each piece is put on top of the list in one step, so the latest piece ends on top. Also
    // without new rows the window is told once: its recording ends.
    do {
        const std::vector<ListedRecord> piece = created.nextPiece(rowsPerStep);
        onGuiThread<void>([&] {
            if (TActivityForm* window = activityWindowOf(userId)) window->showAddedActivities(piece);
        });
    } while (!created.done());
}

void OrvellarServer::releaseUnfinishedBookings() {
    std::vector<std::shared_ptr<ActivityBooking>> released;
    {
        std::lock_guard guard(unreleasedLock);
        released.swap(unreleased);
    }
    released.clear();  // each rolls its transaction back
}

std::optional<std::string> OrvellarServer::bookUpload(const RecordedActivities& read, int userId) {
    // One booking at a time: each holds the connection's transaction until it is done.
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> lock(oneAtATime);
    // Made, used and destroyed on the GUI thread. When a step fails, the booking is rolled
    // back there before the client is answered. When the GUI thread takes no more calls (the
    // planner quits) or does not take this one in time, the booking is handed to the
    // unreleased ones, which are only ever rolled back: at the GUI thread's next turn, or at
    // the latest when the service stops, while the database is still there.
    std::shared_ptr<ActivityBooking> booking;
    struct Release {
        std::shared_ptr<ActivityBooking>& booking;
        ~Release() {
            if (!booking) return;
            try {
                callOnGuiThread([this] { booking.reset(); }, guiStepTimeoutMs);
            } catch (const std::exception& e) {
                std::clog << "Mobil-Dienst: Buchung wird sp\xe4ter zur\xfc"
                             "ckgenommen: "
                          << e.what() << std::endl;
            }
            if (!booking) return;
            {
                std::lock_guard guard(unreleasedLock);
                unreleased.push_back(std::move(booking));
            }
            (void)guithread::post(&OrvellarServer::releaseUnfinishedBookings);
        }
    } release{booking};

    std::vector<long long> starts = ActivityBooking::searchedStarts(read);
    const bool found = onGuiThread<bool>([&] {
        // The window may have been closed while the body arrived.
        if (!activityWindowOf(userId)) return false;
        booking = std::make_shared<ActivityBooking>(plannerWindows().dataModule(), userId, read, std::move(starts));
        return true;
    });
    if (!found) return std::nullopt;
    // In pieces, so that the windows paint and answer between them.
    while (!onGuiThread<bool>([&] { return booking->findStored(guiPiece); })) {
    }
    for (std::size_t next = 0; next < read.intervals.size();)
        next = onGuiThread<std::size_t>([&] { return booking->book(read.intervals, next, guiPiece); });
    // The rows go to the log and from there to the disk, and are committed, off the GUI thread
    // while the window goes on; the next step waits for that.
    onGuiThread<std::shared_future<void>>([&] { return booking->writeAhead(); }).wait();
    onGuiThread<std::shared_future<void>>([&] { return booking->commitAside(); }).wait();
    const std::string report = onGuiThread<std::string>([&] { return booking->finish(read); });
    // Putting the rows in the window's order needs neither the database nor a window: it runs
    // here, while the window goes on. Only the booking's own thread touches it meanwhile.
    CreatedActivities created = booking->takeCreated();
    onGuiThread<void>([&] { booking.reset(); });
    try {
        showInWindow(userId, created);
    } catch (const std::exception& e) {
        // Stored all the same: the window shows the rows at its next "Neustart".
        std::clog << "Mobil-Dienst: Fenster nicht aktualisiert: " << e.what() << std::endl;
    }
    return report;
}
