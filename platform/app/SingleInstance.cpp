/*
 * Lets a running instance be found and sent messages by another through a local socket whose path
 * comes from window class and title. publish() claims that path with a QLocalServer once a probe
 * gets no answer. accept() answers each request and hands real messages to receive_. find() and
 * send() ask through ask(), and withdraw(), also run on destruction, closes the server.
 */
#include "platform/app/SingleInstance.h"

#include <QLocalSocket>
#include <cstdio>

#include "platform/app/SystemInfo.h"

// What travels on the socket, one line each: the window class, the title, then either "?"
// (is this you?) or the message as "msg wParam lParam". The instance answers "ok" when the
// names are its own.
namespace {

constexpr char probe[] = "?";

// The 64-bit FNV-1a hash, giving a fixed-width name for any class and title.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Sends the request and waits for "ok".
bool ask(const std::string& windowClass, const std::string& title, const std::string& request, int timeoutMs) {
    std::string path = SingleInstance::socketPath(windowClass, title);
    if (path.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(timeoutMs)) return false;
    std::string text = oneLine(windowClass) + "\n" + oneLine(title) + "\n" + request + "\n";
    socket.write(text.data(), static_cast<qint64>(text.size()));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // Each wait may take timeoutMs until a whole answer line is in, so the total can exceed
    // timeoutMs.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readLine().trimmed() == "ok";
}

}  // namespace

SingleInstance::SingleInstance(std::function<void(const TMessage&)> receive) : receive_(std::move(receive)) {}

SingleInstance::~SingleInstance() { withdraw(); }

std::string SingleInstance::socketPath(const std::string& windowClass, const std::string& title) {
    std::string dir = runtimeDirectory();
    if (dir.empty()) return {};
    // "instance-" plus 16 hex digits is 25 characters, which fits with the terminator.
    char name[32];
    std::snprintf(name, sizeof name, "instance-%016llx",
                  static_cast<unsigned long long>(fnv1a(oneLine(windowClass) + "\n" + oneLine(title))));
    return dir + "/" + name;
}

bool SingleInstance::find(const std::string& windowClass, const std::string& title) {
    return ask(windowClass, title, probe, 1000);
}

bool SingleInstance::send(const std::string& windowClass, const std::string& title, const TMessage& message,
                          int timeoutMs) {
    return ask(
        windowClass, title,
        std::to_string(message.Msg) + " " + std::to_string(message.WParam) + " " + std::to_string(message.LParam),
        timeoutMs);
}

bool SingleInstance::publish(const std::string& windowClass, const std::string& title) {
    // Withdrawing first keeps this object's own earlier server from answering the probe below.
    withdraw();
    std::string path = socketPath(windowClass, title);
    // An instance that answers owns these names, so this one does not publish.
    if (path.empty() || find(windowClass, title)) return false;
    // Nobody answers: whatever lies there was left by an instance that died.
    QLocalServer::removeServer(QString::fromStdString(path));
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QString::fromStdString(path))) return false;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] { accept(); });
    server_ = std::move(server);
    // Kept in the form oneLine gives, the same form ask() sends, so the comparison in accept() can
    // match.
    class_ = oneLine(windowClass);
    title_ = oneLine(title);
    return true;
}

void SingleInstance::withdraw() {
    if (server_) server_->close();  // removes the socket file
    server_.reset();
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // peek leaves the bytes in place until three newline-ended lines have arrived, which
            // split returns as at least four parts. A buffer of 4096 bytes without them is
            // aborted.
            QList<QByteArray> lines = socket->peek(4096).split('\n');
            if (lines.size() < 4) {
                if (socket->bytesAvailable() >= 4096) socket->abort();
                return;
            }
            socket->readAll();
            bool mine = lines[0].toStdString() == class_ && lines[1].toStdString() == title_;
            socket->write(mine ? "ok\n" : "no\n");
            socket->flush();
            QList<QByteArray> words = lines[2].split(' ');
            // Every request gets an answer, but a probe, a foreign name or a message without
            // exactly three words is never delivered.
            if (!mine || lines[2] == probe || words.size() != 3) return;
            // Example: "1025 0 514" gives Msg 1025, WParam 0, LParam 514.
            TMessage m{words[0].toUInt(), words[1].toLong(), words[2].toLong()};
            if (receive_) receive_(m);
        });
    }
}
