// An intrusive doubly linked list. The list owns its entries once appended and deletes them
// when it is cleared or destroyed.
#pragma once

#include <memory>
#include <utility>

#include "vok/ArrayBase.h"

namespace vok {

class ListEntry {
public:
    ListEntry() noexcept = default;
    ListEntry(const ListEntry&) = delete;
    ListEntry& operator=(const ListEntry&) = delete;
    // Links the neighbours to each other and clears the own links. The owning list's count,
    // first and last are not touched: remove an entry from its list before deleting it.
    virtual ~ListEntry();

    // Whether the entry is in use; every entry of the library is.
    virtual bool isAlive() const noexcept { return true; }

    ListEntry* getNext() const noexcept { return next; }
    ListEntry* getPrevious() const noexcept { return previous; }

private:
    friend class ListContainer;
    ListEntry* next = nullptr;
    ListEntry* previous = nullptr;
};

class ListContainer : public Container {
public:
    ListContainer() noexcept = default;
    ListContainer(const ListContainer&) = delete;
    ListContainer& operator=(const ListContainer&) = delete;
    ~ListContainer();

    // The entry becomes the last. While the list is being cleared it is not taken in and
    // is deleted at once; the answer is then null, else the entry.
    ListEntry* append(std::unique_ptr<ListEntry> entry) noexcept;
    // Links entry directly after x, an entry of this list, and counts it.
    ListEntry* linkAfter(std::unique_ptr<ListEntry> entry, ListEntry* x) noexcept;
    // Unlinks the entry and hands it back to the caller. While the list is being cleared
    // nothing changes and the answer is null: the clear is already deleting that entry.
    std::unique_ptr<ListEntry> remove(ListEntry* entry) noexcept;
    // Deletes every entry, first to last.
    void clear() noexcept;

    ListEntry* getFirst() const noexcept { return first; }
    ListEntry* getLast() const noexcept { return last; }
    bool isClearing() const noexcept { return clearing; }

private:
    ListEntry* linkFirst(std::unique_ptr<ListEntry> entry) noexcept;

    bool clearing = false;
    ListEntry* first = nullptr;
    ListEntry* last = nullptr;
};

template <class T>
class List : public ListContainer {
public:
    class ListItem : public ListEntry {
    public:
        explicit ListItem(T value) : value(std::move(value)) {}
        ListItem* getNext() const noexcept { return static_cast<ListItem*>(ListEntry::getNext()); }
        ListItem* getPrevious() const noexcept { return static_cast<ListItem*>(ListEntry::getPrevious()); }
        T value;
    };

    // Appends a new item holding the value; null while the list is being cleared.
    ListItem* appendValue(T value) {
        return static_cast<ListItem*>(append(std::make_unique<ListItem>(std::move(value))));
    }

    ListItem* getFirst() const noexcept { return static_cast<ListItem*>(ListContainer::getFirst()); }
    ListItem* getLast() const noexcept { return static_cast<ListItem*>(ListContainer::getLast()); }
};

}  // namespace vok
