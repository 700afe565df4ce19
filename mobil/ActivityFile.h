#pragma once
// Appending to the activity file, which the planner may be importing at the same moment.
#include <string>

struct Appended {
    enum class Outcome {
        written,     // the record is in the file, whole
        notOpened,   // the file could not be opened: nothing changed
        notWritten,  // the write failed or fell short: the file is cut back to its length before
    };
    Outcome outcome = Outcome::written;
    int error = 0;  // the system's error number, when not written

    explicit operator bool() const { return outcome == Outcome::written; }
};

// Appends the record whole or not at all, in one write on a descriptor opened for appending
// (the file is created with read and write permission for all). A file that is empty once
// opened gets the header line first, then `runningStart` (the start record of the run that the
// record ends, when one runs): the file was moved away or emptied while the run went on, and
// the run is read from this file alone. A file whose last line has no line end (a record cut
// off by an older recorder) gets one, so that the record starts a line of its own.
Appended appendActivityRecord(const std::string& path, const std::string& record, const std::string& runningStart = {});

// Why a record was not written, in the user's words: "kein Platz auf dem Datenträger" (UTF-8).
std::string whyNotWritten(int error);
