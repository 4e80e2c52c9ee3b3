#pragma once
// Lists of untyped item pointers.
//
// TList is the plain growable array of pointers. TXList adds an optional order given by
// a comparison function and optional ownership of its items, released by Clear in the
// way they were made. TCollection is a TXList that owns objects.
//
// Ownership: a list whose ItemKind is not ikNone owns each item from the moment Add
// takes it until Clear. Destroying a list never releases its items, and neither do the
// plain list's Delete, Put and Insert; a user that wants the items released calls Clear.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// Base of everything an ikObject list may own: Clear destroys the items through it.
// Every list is one, so owning lists can be nested.
class XObject {
public:
    XObject() = default;
    XObject(const XObject&) = default;
    XObject& operator=(const XObject&) = default;
    virtual ~XObject() = default;
};

// An ordered, growable array of untyped pointers. Indexed access outside 0..Count()-1
// throws std::out_of_range. Releases nothing, ever.
class TList : public XObject {
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() override = default;

    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(items_.size()); }
    std::int32_t Capacity() const noexcept { return static_cast<std::int32_t>(items_.capacity()); }

    // The item at index.
    void* Get(std::int32_t index) const;
    void* operator[](std::int32_t index) const { return Get(index); }
    // Replaces the item at index (the old one is not released).
    void Put(std::int32_t index, void* item);

    // Appends item; returns its index.
    std::int32_t Add(void* item);
    // Puts item at index (0..Count()), moving the later items up.
    void Insert(std::int32_t index, void* item);
    // Takes the item at index out of the list (it is not released).
    void Delete(std::int32_t index);
    // Index of the first item that is this very pointer, or -1.
    std::int32_t IndexOf(const void* item) const noexcept;
    // Empties the list without releasing anything.
    void Clear() noexcept;

protected:
    void*& Slot(std::int32_t index) { return items_[static_cast<std::size_t>(index)]; }

private:
    void checkIndex(std::int32_t index, std::int32_t limit) const;

    std::vector<void*> items_;
};

// How an owning list releases its items in Clear. Each item must have been made by
// the matching allocator:
//   ikMemory      std::malloc / std::calloc, released by std::free
//   ikObject      new of a class derived from XObject, stored as an XObject*
//   ikXMemory     XGetMem, released by XFreeMem on the list's slot
//   ikCharBuffer  newCharBuffer (new char[]), released by delete[]
//   ikString      new std::string, released by delete
enum TXListItemKind : std::uint8_t {
    ikNone = 0,
    ikMemory = 1,
    ikObject = 2,
    ikXMemory = 3,
    ikCharBuffer = 4,
    ikString = 5,
};

// Negative when listItem sorts before newItem, zero when equal, positive when after.
using TXListCompare = std::function<std::int32_t(void* listItem, void* newItem)>;

class TXList : public TList {
public:
    // Set directly by the user; no operation reacts to a change. A sorted list must
    // have a Compare function (Add and Find throw std::logic_error otherwise).
    bool Sorted = false;
    TXListCompare Compare;
    TXListItemKind ItemKind = ikNone;
    bool Duplicates = false;

    TXList() = default;

    // Releases every item according to ItemKind, in index order, then empties the
    // list and gives its storage back.
    void Clear();

    // Index at which item now stands, or -1 when a sorted list without duplicates
    // already holds an equal item (then the caller keeps ownership of item).
    std::int32_t Add(void* item);

    // Whether item (in a sorted list: an equal item) is present. index receives the
    // position of the item in an unsorted list (-1 when absent); in a sorted list the
    // position of the equal item found, or where item would keep the order.
    bool Find(void* item, std::int32_t& index) const;

    // Clears this list, takes over Sorted, ItemKind and Duplicates when source is a
    // TXList (never its Compare), then adds every item of source under this list's
    // rules. The items are shared, not copied: only one of the lists may release them.
    // Assigning a list to itself changes nothing.
    virtual void Assign(const TList& source);

private:
    void releaseItem(std::int32_t index);
};

// A TXList that owns objects derived from XObject.
class TCollection : public TXList {
public:
    TCollection() { ItemKind = ikObject; }

    // Adds an object (converted to XObject* first, so it can be destroyed through it).
    std::int32_t Add(XObject* item) { return TXList::Add(item); }
    // The object at index, as the XObject it was added as.
    XObject* Object(std::int32_t index) const { return static_cast<XObject*>(Get(index)); }
    // The object at index as T, or nullptr when it is of another class.
    template <class T>
    T* At(std::int32_t index) const {
        return dynamic_cast<T*>(Object(index));
    }
};

// A null-terminated copy of text for an ikCharBuffer list.
char* newCharBuffer(std::string_view text);

}  // namespace support
