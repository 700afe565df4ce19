// The entries of a directory that match a name pattern, kept sorted.
#pragma once

#include "vok/Btree.h"
#include "vok/DirectoryEntry.h"
#include "vok/DynamicComparator.h"
#include "vok/STRING.h"

namespace vok {

class DirectoryList : public Btree<DirectoryEntry, DynamicComparator<DirectoryEntry, DirectoryEntry::SortType>, 10, 5> {
public:
    explicit DirectoryList(DirectoryEntry::SortType sortType = DirectoryEntry::byName)
        : Btree(DynamicComparator<DirectoryEntry, DirectoryEntry::SortType>(sortType)) {}

    // Replaces the list with the entries matching pattern: a path whose last component may
    // hold '*' and '?' (see FileNamePattern). A missing directory or no match leaves the
    // list empty; any other failure raises OpenReadError with the pattern as details and
    // the system's text as cause, and leaves the list as it was.
    void dirlist(const STRING& pattern);
};

}  // namespace vok
