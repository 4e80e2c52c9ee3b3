/*
 * Implements pointer lists in two layers: TList stores the pointers and checks indexes, TXList
 * adds ordering and release. In a sorted list Add asks Find for the position and inserts there,
 * which relies on the items already being in Compare's order. TXList's Add and Clear hide TList's
 * rather than override them, so the declared type of the list decides which one runs.
 */
#include "support/core/xlists.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/core/xmemory.h"

namespace support {

void TList::checkIndex(std::int32_t index, std::int32_t limit) const {
    // The limit is inclusive: Insert passes Count() to allow appending, the others Count() - 1,
    // which is -1 for an empty list and so refuses every index.
    if (index < 0 || index > limit) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
}

void* TList::Get(std::int32_t index) const {
    checkIndex(index, Count() - 1);
    return items_[static_cast<std::size_t>(index)];
}

void TList::Put(std::int32_t index, void* item) {
    checkIndex(index, Count() - 1);
    Slot(index) = item;
}

std::int32_t TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(std::int32_t index, void* item) {
    checkIndex(index, Count());
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(std::int32_t index) {
    checkIndex(index, Count() - 1);
    items_.erase(items_.begin() + index);
}

std::int32_t TList::IndexOf(const void* item) const noexcept {
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (items_[static_cast<std::size_t>(i)] == item) return i;
    }
    return -1;
}

// Swapping with an empty temporary also gives up the storage, which clear() would keep.
void TList::Clear() noexcept { std::vector<void*>().swap(items_); }

// A null item releases nothing, whatever the kind. Only XFreeMem resets the slot; the other kinds
// leave the old pointer in it, so Clear must empty the list straight after.
void TXList::releaseItem(std::int32_t index) {
    void*& slot = Slot(index);
    switch (ItemKind) {
        case ikNone:
            break;
        case ikMemory:
            std::free(slot);
            break;
        case ikObject:
            delete static_cast<XObject*>(slot);
            break;
        case ikXMemory:
            XFreeMem(slot);
            break;
        case ikCharBuffer:
            delete[] static_cast<char*>(slot);
            break;
        case ikString:
            delete static_cast<std::string*>(slot);
            break;
    }
}

void TXList::Clear() {
    for (std::int32_t i = 0; i < Count(); ++i) releaseItem(i);
    TList::Clear();
}

std::int32_t TXList::Add(void* item) {
    if (!Sorted) return TList::Add(item);
    std::int32_t index = 0;
    // With Duplicates, a new item lands before its equals.
    if (Find(item, index) && !Duplicates) return -1;
    Insert(index, item);
    return index;
}

bool TXList::Find(void* item, std::int32_t& index) const {
    if (!Sorted) {
        index = IndexOf(item);
        return index >= 0;
    }
    if (!Compare) throw std::logic_error("TXList: a sorted list needs a Compare function");
    std::int32_t lo = 0;
    std::int32_t hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const std::int32_t mid = (lo + hi) / 2;
        const std::int32_t c = Compare(Get(mid), item);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without duplicates the first hit ends the search; with them the search
                // goes on to the left to reach the first of the equal items.
                if (!Duplicates) lo = mid;
            }
        }
    }
    // In 1, 3, 3, 5 with Duplicates, looking for 3 ends with lo at 1; in 1, 3, 5, looking for 4
    // ends at 2, the place to insert it.
    index = lo;
    return found;
}

void TXList::Assign(const TList& source) {
    // Clearing first would release (or lose) the very items that are to be copied.
    if (&source == this) return;
    Clear();
    if (const auto* x = dynamic_cast<const TXList*>(&source)) {
        Sorted = x->Sorted;
        ItemKind = x->ItemKind;
        Duplicates = x->Duplicates;
    }
    // When source is sorted, this list's Compare must have been set beforehand: Add throws without
    // it, and by then the old items are gone.
    for (std::int32_t i = 0; i < source.Count(); ++i) Add(source.Get(i));
}

char* newCharBuffer(std::string_view text) {
    // The extra byte holds the null; the buffer must be released with delete[].
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return buffer;
}

}  // namespace support
