/*
 * Reads and writes the INI text of a settings file. formatSettings and parseSettings turn
 * SettingsContent into lines and back, with escape and unescape letting names, section names and
 * texts hold any character. SettingsFile::update is the only writer: it makes the folders, takes
 * the lock, rereads the file, applies the change and replaces the file through writeWhole. read
 * takes no lock and relies on that replacement being whole.
 */
#include "platform/settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

const char hexDigits[] = "0123456789abcdef";

// Backslash escapes for line breaks, the backslash itself and the given specials.
std::string escape(const std::string& text, const std::string& specials) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\' || specials.find(c) != std::string::npos)
            out += '\\', out += c;
        else
            out += c;
    }
    return out;
}

// Unescapes text up to the first unescaped stop character; end receives where it stopped.
std::string unescape(const std::string& text, std::size_t from, char stop, std::size_t& end) {
    std::string out;
    std::size_t i = from;
    for (; i < text.size() && text[i] != stop; ++i) {
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    end = i;
    return out;
}

std::string formatValue(const SettingsValue& value) {
    if (const auto* n = std::get_if<std::int32_t>(&value.v)) {
        // Taking the bits as unsigned prints negatives in two's complement: -1 becomes
        // dword:ffffffff and 31 becomes dword:0000001f.
        auto u = static_cast<std::uint32_t>(*n);
        std::string out = "dword:";
        for (int shift = 28; shift >= 0; shift -= 4) out += hexDigits[(u >> shift) & 0xF];
        return out;
    }
    return "sz:" + escape(std::get<std::string>(value.v), "");
}

std::optional<SettingsValue> parseValue(const std::string& line, std::size_t from) {
    std::string_view text(line);
    text.remove_prefix(from);
    if (text.starts_with("dword:")) {
        text.remove_prefix(6);
        // Accepts one to eight hex digits in either case, since more would not fit in 32 bits.
        if (text.empty() || text.size() > 8) return std::nullopt;
        std::uint32_t u = 0;
        for (char c : text) {
            const char* d = std::strchr(hexDigits, c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
            // strchr also matches the terminator of hexDigits when c is '\0', so that match is
            // rejected too.
            if (!d || !*d) return std::nullopt;
            u = u << 4 | static_cast<std::uint32_t>(d - hexDigits);
        }
        // The bits come back signed, so ffffffff reads as -1, matching formatValue.
        return SettingsValue{static_cast<std::int32_t>(u)};
    }
    std::size_t end = 0;
    // Without a known prefix, the whole rest of the line after '=' is read as text.
    std::size_t start = text.starts_with("sz:") ? from + 3 : from;
    return SettingsValue{unescape(line, start, '\0', end)};
}

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void makeFolders(const std::string& path) {
    // Starting at 1 skips the root, and each ancestor folder of the file is made in turn, but not
    // the file itself: /h/u/.config/vok/Orvellar.ini makes /h, /h/u, /h/u/.config and
    // /h/u/.config/vok.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        // Existing folders are accepted as they are, and mode 0700 applies only to folders made
        // here.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail("Cannot create the folder", folder);
    }
}

// Holds the exclusive lock of a settings file for its lifetime.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        // The lock is a separate file because writeWhole replaces the settings file by rename, and
        // a lock on the old file would not exclude a writer that opens the new one.
        std::string lockPath = path + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) fail("Cannot open the lock file", lockPath);
        // flock waits for other holders to release the lock, and a wait cut short by a signal is
        // retried.
        while (::flock(fd_, LOCK_EX) != 0)
            if (errno != EINTR) {
                ::close(fd_);
                fail("Cannot lock", lockPath);
            }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { ::close(fd_); }

private:
    int fd_ = -1;
};

void writeWhole(const std::string& path, const std::string& text) {
    std::string temp = path + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail("Cannot write", temp);
    std::size_t done = 0;
    // write may store only part of the text, so the loop continues from where it stopped.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            fail("Cannot write", temp);
        }
        done += static_cast<std::size_t>(n);
    }
    // Flushing to disk before the rename keeps a crash from leaving a renamed file that is empty
    // or partial.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        fail("Cannot write", temp);
    }
    // rename swaps the file in one step, so an unlocked read sees either the old text or the new
    // text, whole.
    if (::rename(temp.c_str(), path.c_str()) != 0) fail("Cannot replace", path);
}

}  // namespace

std::string formatSettings(const SettingsContent& content) {
    std::string out;
    // std::map sorts sections by name, so the top section "" comes first and its values precede
    // every header, as they must, since it has no header of its own.
    for (const auto& [section, values] : content) {
        if (!section.empty()) out += "[" + escape(section, "]") + "]\n";
        for (const auto& [name, value] : values) out += escape(name, "=[") + "=" + formatValue(value) + "\n";
    }
    return out;
}

SettingsContent parseSettings(const std::string& text) {
    SettingsContent content;
    std::string section;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t end = 0;
        if (!line.empty() && line[0] == '[') {
            section = unescape(line, 1, ']', end);
            if (end == line.size()) section.clear();  // no closing bracket: not a section
            // A header alone records its section, so a subkey with no values still exists after
            // rereading.
            content[section];
            continue;
        }
        std::string name = unescape(line, 0, '=', end);
        // A line without an unescaped '=' or with an empty name is dropped, as is a value
        // parseValue rejects.
        if (end == line.size() || name.empty()) continue;
        if (auto value = parseValue(line, end + 1)) content[section][name] = *value;
    }
    return content;
}

std::optional<SettingsContent> SettingsFile::read() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return parseSettings(text.str());
}

void SettingsFile::update(const std::function<void(SettingsContent&)>& change) const {
    // Folders come first because the lock file lives beside the settings file.
    makeFolders(path_);
    FileLock lock(path_);
    // Rereading under the lock picks up changes other programs made, so only the values that
    // change touches are replaced.
    SettingsContent content = read().value_or(SettingsContent{});
    change(content);
    writeWhole(path_, formatSettings(content));
}
