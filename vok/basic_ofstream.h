// An output file stream that can replace its file safely: depending on the mode it writes
// a side file or keeps a backup, commits on close and rolls back when destroyed unclosed.
#pragma once

#include <fstream>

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
    ~basic_ofstream() override
    {
        if (!fileName.isEmpty()) {
            Base::close();
            safeWriteRollback(fileName, mode, written);
        }
    }
    basic_ofstream(const basic_ofstream&) = delete;
    basic_ofstream& operator=(const basic_ofstream&) = delete;

    // Closes an earlier write, then opens what safeWriteName gives (mode 2 raises the
    // copy's error). When the file cannot be opened the failbit is set and close has
    // nothing to commit.
    void open(const STRING& name, int mode = SAFE_WRITE_DIRECT)
    {
        close();
        this->clear();
        this->mode = mode;
        written = safeWriteName(name, mode);
        if (written.isEmpty()) {
            this->setstate(std::ios_base::failbit);
            return;
        }
        Base::open(fileSystemPath(written), std::ios_base::out | std::ios_base::binary);
        if (this->is_open())
            fileName = name;
        else
            safeWriteRollback(name, mode, written);
    }

    // Closes the file and commits the write. A write that failed, a failed close or a
    // failed commit sets the failbit; an incomplete file is rolled back, never committed.
    void close()
    {
        const bool complete = !this->fail();
        Base::close();
        if (fileName.isEmpty())
            return;
        bool ok = complete && !this->fail();
        if (ok)
            ok = safeWriteCommit(fileName, mode, written) == 0;
        else
            safeWriteRollback(fileName, mode, written);
        fileName.clear();
        if (!ok)
            this->setstate(std::ios_base::failbit);
    }

    int getMode() const noexcept { return mode; }
    // The target's name while a write is in progress, empty otherwise.
    const STRING& getFileName() const noexcept { return fileName; }

private:
    int mode = SAFE_WRITE_DIRECT;
    STRING fileName;
    STRING written;  // the file opened: the target itself or the side file
};

using ofstream = basic_ofstream<char>;

} // namespace vok
