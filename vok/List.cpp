/*
 * Keeps an intrusive doubly linked list that owns its entries: append and linkAfter take them over
 * by releasing the unique pointer, remove hands one back, and clear deletes what is still linked.
 * The clearing flag makes them all refuse work while clear walks the chain.
 */
#include "vok/List.h"

namespace vok {

ListEntry::~ListEntry() {
    if (next != nullptr) next->previous = previous;
    if (previous != nullptr) previous->next = next;
    next = nullptr;
    previous = nullptr;
}

ListContainer::~ListContainer() { clear(); }

ListEntry* ListContainer::append(std::unique_ptr<ListEntry> entry) noexcept {
    if (clearing || entry == nullptr) return nullptr;
    if (last == nullptr) return linkFirst(std::move(entry));
    return linkAfter(std::move(entry), last);
}

// x must already be linked here; first is never set, so an empty list has to go through linkFirst.
ListEntry* ListContainer::linkAfter(std::unique_ptr<ListEntry> entry, ListEntry* x) noexcept {
    if (clearing || entry == nullptr) return nullptr;
    ListEntry* e = entry.release();
    e->next = x->next;
    if (x->next != nullptr) x->next->previous = e;
    x->next = e;
    e->previous = x;
    if (last == x) last = e;
    ++count;
    return e;
}

ListEntry* ListContainer::linkFirst(std::unique_ptr<ListEntry> entry) noexcept {
    ListEntry* e = entry.release();
    first = e;
    last = e;
    ++count;
    return e;
}

std::unique_ptr<ListEntry> ListContainer::remove(ListEntry* entry) noexcept {
    if (clearing || entry == nullptr) return nullptr;
    // Moving first and last before unlinking keeps them right for a sole entry: both become null.
    if (first == entry) first = entry->next;
    if (last == entry) last = entry->previous;
    if (entry->next != nullptr) entry->next->previous = entry->previous;
    if (entry->previous != nullptr) entry->previous->next = entry->next;
    entry->next = nullptr;
    entry->previous = nullptr;
    --count;
    return std::unique_ptr<ListEntry>(entry);
}

void ListContainer::clear() noexcept {
    clearing = true;
    ListEntry* entry = first;
    while (entry != nullptr) {
        // Read before the delete, because the entry's destructor nulls its next link.
        ListEntry* following = entry->next;
        delete entry;
        entry = following;
    }
    count = 0;
    first = nullptr;
    last = nullptr;
    clearing = false;
}

}  // namespace vok
