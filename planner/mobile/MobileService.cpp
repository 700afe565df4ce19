#include "planner/mobile/MobileService.h"

#include <QCoreApplication>

#include "planner/mobile/OrvellarServer.h"
#include "planner/startup/StartupSequence.h"
#include "platform/app/GuiThread.h"
#include "vok/net/LoginThrottle.h"
#include "vok/net/OpenFileLimit.h"
#include "vok/net/SocketServer.h"

namespace {

constexpr std::int32_t workers = 10;
// Files the planner keeps open besides the service's connections: the database and its
// journal, files being read or written, the windows' and threads' own.
constexpr std::uint64_t keptForThePlanner = 128;
constexpr int largestPort = 65535;

vok::net::SocketServer<OrvellarServer>& mobileServer() {
    static vok::net::SocketServer<OrvellarServer> server;
    return server;
}

}  // namespace

bool startMobileService(std::uint16_t port) {
    static bool stopsAtQuit = false;
    if (!stopsAtQuit && QCoreApplication::instance()) {
        // Workers waiting for the GUI thread are released when it quits; then they can end.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { stopMobileService(); });
        stopsAtQuit = true;
    }
    if (!mobileServer().isRunning()) OrvellarServer::loginThrottle().restart();
    // As many connections as the process may open files, less what the planner needs besides
    // and what the workers and their queue hold.
    using Server = vok::net::SocketServer<OrvellarServer>;
    const Server::Caps caps = vok::net::capsForOpenFiles(
        vok::net::raiseOpenFileLimit(), keptForThePlanner + Server::defaultQueueLimit + workers);
    return mobileServer().start(port, workers, Server::defaultQueueLimit, caps);
}

void startMobileServiceAsConfigured(const StartupSettings& settings) {
    if (settings.mobileServer && settings.serverPort > 0 && settings.serverPort <= largestPort)
        startMobileService(static_cast<std::uint16_t>(settings.serverPort));
}

void stopMobileService() {
    // Attempts waiting for their login are turned away, so that the workers end at once.
    OrvellarServer::loginThrottle().stop();
    // Called on the GUI thread, which waits here for the workers: a worker waiting for a step
    // on it is released at once instead of after its time-out.
    const bool wasClosed = guithread::closed();
    guithread::shutdown();
    mobileServer().stop();
    if (!wasClosed) guithread::reopen();
    // The workers have ended: the bookings they left unfinished are rolled back here.
    OrvellarServer::releaseUnfinishedBookings();
}

bool mobileServiceRunning() { return mobileServer().isRunning(); }

std::uint16_t mobileServicePort() { return mobileServer().getPort(); }
