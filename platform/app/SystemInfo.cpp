/*
 * Reads the user name, the temporary, documents and sockets' folders from the passwd database, the
 * environment and Qt's standard paths. Each falls back to a second source when the first gives
 * nothing.
 */
#include "platform/app/SystemInfo.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <vector>

vok::STRING GetWindowsUserName() {
    // sysconf returns -1 when the system sets no limit; the buffer then gets 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r can return 0 with found null when the uid has no entry; that case and an empty
    // name both fall through to $USER.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0])
        return vok::STRING::fromUtf8(found->pw_name);
    const char* user = std::getenv("USER");
    return vok::STRING::fromUtf8(user ? user : "");
}

vok::STRING TempDir() {
    for (const char* name : {"TEMP", "TMPDIR"})
        if (const char* dir = std::getenv(name); dir && dir[0]) return vok::STRING::fromUtf8(dir);
    return vok::STRING::fromUtf8("/tmp");
}

std::string documentsDirectory() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::homePath();
    return QDir(dir).absolutePath().toStdString();
}

std::string runtimeDirectory() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute XDG_RUNTIME_DIR is used. Otherwise the uid in the name keeps users apart:
    // uid 1000 with TEMP and TMPDIR unset gives /tmp/vok-1000.
    std::string base = xdg && xdg[0] == '/' ? std::string(xdg) + "/vok"
                                            : TempDir().toStdString() + "/vok-" + std::to_string(::geteuid());
    // The sockets' folder must be closed to others; one left open is not used, nor changed.
    return vok::makePrivateDirectory(base) && vok::isPrivateDirectory(base) ? base : std::string();
}
