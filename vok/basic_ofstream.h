// An output file stream that can replace its file safely: depending on the mode it writes
// a side file or keeps a backup, commits on close and rolls back when destroyed unclosed.
#pragma once

#include <ext/stdio_filebuf.h>
#include <fstream>
#include <unistd.h>

#include "vok/STRING.h"
#include "vok/files.h"
#include "vok/safeWrite.h"

namespace vok {

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_ofstream : public std::basic_ofstream<CharT, Traits> {
public:
    using Base = std::basic_ofstream<CharT, Traits>;

    basic_ofstream() = default;
    explicit basic_ofstream(const STRING& name, int mode = SAFE_WRITE_DIRECT) { open(name, mode); }
    ~basic_ofstream() override {
        if (!fileName.isEmpty()) {
            Base::close();
            safeWriteRollback(fileName, mode, written);
        }
    }
    basic_ofstream(const basic_ofstream&) = delete;
    basic_ofstream& operator=(const basic_ofstream&) = delete;

    // Closes an earlier write, then opens the file safeWriteOpen gives and writes through
    // that descriptor, so no name is opened twice (mode 2 raises the copy's error). When the
    // file cannot be opened the failbit is set and close has nothing to commit.
    void open(const STRING& name, int mode = SAFE_WRITE_DIRECT) {
        close();
        this->clear();
        this->mode = mode;
        written = safeWriteOpen(name, mode);
        if (written.fd < 0) {
            this->setstate(std::ios_base::failbit);
            return;
        }
        __gnu_cxx::stdio_filebuf<CharT, Traits> buffer(written.fd, std::ios_base::out | std::ios_base::binary);
        if (!buffer.is_open()) {
            ::close(written.fd);
            safeWriteRollback(name, mode, written);
            this->setstate(std::ios_base::failbit);
            return;
        }
        *Base::rdbuf() = std::move(buffer);
        fileName = name;
    }

    // Writes out what is buffered, commits the write and closes the file. A write that
    // failed or a failed commit sets the failbit; an incomplete file is rolled back, never
    // committed.
    void close() {
        if (fileName.isEmpty()) {
            Base::close();
            return;
        }
        const bool flushed = !this->fail() && Base::rdbuf()->pubsync() == 0;
        const bool committed = flushed && safeWriteCommit(fileName, mode, written) == 0;
        Base::close();
        if (!committed) safeWriteRollback(fileName, mode, written);
        fileName.clear();
        if (!committed) this->setstate(std::ios_base::failbit);
    }

    int getMode() const noexcept { return mode; }
    // The target's name while a write is in progress, empty otherwise.
    const STRING& getFileName() const noexcept { return fileName; }

private:
    int mode = SAFE_WRITE_DIRECT;
    STRING fileName;
    SafeWriteFile written;  // the file opened: the target itself or the side file
};

using ofstream = basic_ofstream<char>;

}  // namespace vok
