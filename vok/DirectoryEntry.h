// One file-system entry: name, size, times, attributes and the file's identity.
#pragma once

#include <cstdint>

#include "vok/DateTime.h"
#include "vok/STRING.h"

struct statx;

namespace vok {

class DirectoryEntry {
public:
    // The order of a directory list. Entries equal under it, and all entries of any value
    // not listed, compare by name without regard to case.
    enum SortType : std::int32_t {
        byName = 0,
        bySize = 1,
        byCreation = 2,
        byModification = 3,
        byAccess = 4,
        directoriesFirst = 5,
    };

    DirectoryEntry() = default;
    explicit DirectoryEntry(const STRING& fileName) : fileName(fileName) {}

    // Fills the entry for the path in fileName. A path that cannot be opened is looked up
    // as a listing pattern instead: when exactly one entry matches, that entry is taken
    // (its name, without directory, replaces fileName). Raises OpenReadError when that
    // fails too, StatReadError when an opened file's information cannot be read.
    void findFile();

    // -1, 0 or 1 by the sort type.
    int compare(const DirectoryEntry& other, SortType sortType) const;

    // Size, times and attributes from the file system's record (hidden from the last
    // component of fileName, so set the name first); the identity words stay as they are.
    void setFrom(const struct statx& info);

    STRING fileName;  // a listing keeps the name without directory
    std::uint64_t size = 0;
    DateTime creation;  // the birth time where the file system keeps one, else the modification time
    DateTime modification;
    DateTime access;
    bool directory = false;
    bool hidden = false;    // the name starts with '.'
    bool readOnly = false;  // the owner has no write permission
    // Identity: device, inode (low and high word) and hard-link count. 0 in a listing.
    std::uint32_t volumeSerial = 0;
    std::uint32_t fileIndexLow = 0;
    std::uint32_t fileIndexHigh = 0;
    std::uint32_t linkCount = 0;
};

}  // namespace vok
