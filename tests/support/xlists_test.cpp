/*
 * Exercises a pointer list that can keep itself sorted and can release its items in the way its
 * ItemKind names. Tests for sorted lists set Sorted, Compare and Duplicates before adding, then
 * read the order back as a string of tags. Tests for ownership put Counted objects in a list and
 * watch a shared counter, which shows that Clear destroys items while Delete, Put and the list's
 * own destructor leave them alive. A list that owns its items must therefore be cleared explicitly
 * before it goes away.
 */
#include "support/core/xlists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/core/xmemory.h"

using namespace support;

namespace {

// An item of a sorted list: ordered by key, told apart by tag.
struct Keyed {
    int key;
    char tag;
};

// A positive result means the list item belongs after the new one, zero means they are equal. The
// keys in these tests are small, so the subtraction cannot overflow.
std::int32_t byKey(void* listItem, void* newItem) {
    return static_cast<Keyed*>(listItem)->key - static_cast<Keyed*>(newItem)->key;
}

// Call this while the list is still empty, because switching Sorted on does not rearrange items
// already there.
void makeSorted(TXList& list, bool duplicates) {
    list.Sorted = true;
    list.Compare = byKey;
    list.Duplicates = duplicates;
}

std::string tags(const TList& list) {
    std::string s;
    for (std::int32_t i = 0; i < list.Count(); ++i) s += static_cast<Keyed*>(list[i])->tag;
    return s;
}

// Counts how many of its kind are alive, so a test sees exactly what a Clear destroyed.
struct Counted : XObject {
    // The counter is held by reference and written again by the destructor, so it must outlive the
    // object.
    explicit Counted(int& alive) : alive_(alive) { ++alive_; }
    ~Counted() override { --alive_; }
    int& alive_;
};

}  // namespace

TEST(TXList, StartsEmptyUnsortedAndOwningNothing) {
    TXList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Sorted);
    EXPECT_FALSE(list.Compare);
    EXPECT_EQ(list.ItemKind, ikNone);
    EXPECT_FALSE(list.Duplicates);
    TCollection collection;
    EXPECT_EQ(collection.ItemKind, ikObject);
}

TEST(TXList, IndexOutsideTheListThrowsOutOfRange) {
    TXList list;
    int a = 1;
    EXPECT_THROW(list.Get(0), std::out_of_range);
    list.Add(&a);
    EXPECT_THROW(list.Get(-1), std::out_of_range);
    EXPECT_THROW(list.Get(1), std::out_of_range);
    EXPECT_THROW(list.Put(1, &a), std::out_of_range);
    // With one item the end position is 1, so 2 would leave a gap.
    EXPECT_THROW(list.Insert(2, &a), std::out_of_range);
    EXPECT_THROW(list.Delete(1), std::out_of_range);
    EXPECT_EQ(list.Count(), 1);
}

TEST(TXList, PlainOperationsMoveItemsWithoutReleasingThem) {
    int alive = 0;
    TCollection list;
    auto* a = new Counted(alive);
    auto* b = new Counted(alive);
    auto* c = new Counted(alive);
    list.Add(a);
    list.Add(c);
    list.Insert(1, b);
    EXPECT_EQ(list.IndexOf(b), 1);
    EXPECT_EQ(list.Object(2), c);
    list.Delete(0);  // a leaves the list but is not destroyed
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(list.IndexOf(a), -1);
    list.Put(0, a);  // b replaced, not destroyed
    EXPECT_EQ(alive, 3);
    // The list now holds a and c. Nothing else refers to b, so it is deleted by hand, and Clear
    // accounts for the other two.
    delete b;
    list.Clear();
    EXPECT_EQ(alive, 0);
}

TEST(TXList, ClearOfEmptyListLeavesItEmpty) {
    TCollection list;
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(TXList, ClearWithoutOwnershipEmptiesButLeavesItemsAlive) {
    int alive = 0;
    // These objects live on the stack, so a Clear that tried to delete them would be an error, not
    // just a wrong count.
    Counted a(alive), b(alive);
    TXList list;
    list.Add(&a);
    list.Add(&b);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(alive, 2);
}

// Under the sanitizer build a release that does not match its allocation, a double
// release or a block left over fails this test.
TEST(TXList, ClearReleasesEachKindTheWayItWasMade) {
    TXList memory;
    memory.ItemKind = ikMemory;
    memory.Add(std::malloc(16));
    memory.Add(std::calloc(3, 8));

    TXList xmemory;
    xmemory.ItemKind = ikXMemory;
    for (std::int32_t size : {1, 100}) {
        void* p = nullptr;
        XGetMem(p, size);
        xmemory.Add(p);
    }

    TXList buffers;
    buffers.ItemKind = ikCharBuffer;
    buffers.Add(newCharBuffer("Tessarix"));
    buffers.Add(newCharBuffer(""));

    TXList strings;
    strings.ItemKind = ikString;
    strings.Add(new std::string("a string long enough to live on the heap"));

    int alive = 0;
    TXList objects;
    objects.ItemKind = ikObject;
    // The list stores untyped pointers, and a void pointer may only be cast back to the type it
    // was made from. Converting to XObject first keeps the later delete through XObject valid.
    objects.Add(static_cast<XObject*>(new Counted(alive)));
    objects.Add(static_cast<XObject*>(new Counted(alive)));

    for (TXList* list : {&memory, &xmemory, &buffers, &strings, &objects}) {
        list->Clear();
        EXPECT_EQ(list->Count(), 0);
    }
    EXPECT_EQ(alive, 0);
}

TEST(TXList, NewCharBufferIsNullTerminatedCopy) {
    // unique_ptr for an array releases with delete[], so newCharBuffer has to allocate with new[].
    std::unique_ptr<char[]> buffer(newCharBuffer("abc"));
    EXPECT_STREQ(buffer.get(), "abc");
}

TEST(TXList, DestroyingAnOwningListReleasesNoItem) {
    int alive = 0;
    auto* a = new Counted(alive);
    auto* b = new Counted(alive);
    {
        TCollection list;
        list.Add(a);
        list.Add(b);
    }
    EXPECT_EQ(alive, 2);
    // Owned by nobody now: released here so the test leaks nothing.
    delete a;
    delete b;
    EXPECT_EQ(alive, 0);
}

TEST(TXList, UnsortedAddAppendsEvenAnItemAlreadyPresent) {
    TXList list;
    int a = 0, b = 0;
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.Add(&a), 2);
    EXPECT_EQ(list.Count(), 3);
}

TEST(TXList, UnsortedFindGivesFirstIdenticalPointerOrMinusOne) {
    TXList list;
    int a = 0, b = 0, absent = 0;
    list.Add(&a);
    list.Add(&b);
    list.Add(&b);
    // 99 is neither of the expected results, so the checks prove that Find writes the index on
    // success and on failure.
    std::int32_t index = 99;
    EXPECT_TRUE(list.Find(&b, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(&absent, index));
    EXPECT_EQ(index, -1);
}

TEST(TXList, SortedFindOnEmptyListGivesFalseAndZero) {
    TXList list;
    makeSorted(list, false);
    Keyed k{5, 'k'};
    std::int32_t index = 99;
    EXPECT_FALSE(list.Find(&k, index));
    EXPECT_EQ(index, 0);
}

TEST(TXList, SortedAddKeepsOrderWhateverTheArrivalOrder) {
    Keyed items[] = {{30, 'c'}, {10, 'a'}, {50, 'e'}, {20, 'b'}, {40, 'd'}};
    TXList list;
    makeSorted(list, false);
    for (Keyed& k : items) list.Add(&k);
    EXPECT_EQ(tags(list), "abcde");

    // Where an absent key would go, and where a present one stands.
    struct Case {
        int key;
        bool found;
        std::int32_t index;
    };
    // The keys 10 to 50 stand at 0 to 4. The absent 25 belongs before 30, hence 2, and 60 belongs
    // after the last item, hence 5, which equals Count.
    for (Case c : {Case{5, false, 0}, Case{10, true, 0}, Case{25, false, 2}, Case{40, true, 3},
                   Case{50, true, 4}, Case{60, false, 5}}) {
        Keyed probe{c.key, '?'};
        std::int32_t index = -7;
        EXPECT_EQ(list.Find(&probe, index), c.found) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
}

TEST(TXList, SortedAddOfEqualItemWithoutDuplicatesIsRefused) {
    // The tag X differs from b, so the final check would also notice if the refused item had
    // replaced the one already there.
    Keyed a{1, 'a'}, b{2, 'b'}, again{2, 'X'};
    TXList list;
    makeSorted(list, false);
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(list.Add(&again), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(tags(list), "ab");
}

TEST(TXList, SortedAddWithDuplicatesPutsNewItemBeforeAllItsEquals) {
    Keyed items[] = {{1, 'a'}, {2, 'x'}, {2, 'y'}, {2, 'z'}, {3, 'c'}};
    TXList list;
    makeSorted(list, true);
    // After the third add the order is a, y, x, and after the fourth a, z, y, x.
    for (Keyed& k : items) list.Add(&k);
    EXPECT_EQ(tags(list), "azyxc");  // each later equal item went in front

    Keyed newest{2, 'N'};
    EXPECT_EQ(list.Add(&newest), 1);
    EXPECT_EQ(tags(list), "aNzyxc");

    std::int32_t index = -1;
    Keyed probe{2, '?'};
    // The equal items now fill positions 1 to 4. A search that stopped at the first match it
    // happened to meet could report a later one.
    EXPECT_TRUE(list.Find(&probe, index));
    EXPECT_EQ(index, 1);  // the first of the equal items
}

TEST(TXList, SortedListWithoutCompareIsAnError) {
    TXList list;
    list.Sorted = true;
    int a = 0;
    // The list is empty here, so even a first item with nothing to be compared to needs Compare.
    // The failed Add leaves the list unchanged.
    EXPECT_THROW(list.Add(&a), std::logic_error);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TXList, SettingSortedDoesNotReorder) {
    Keyed b{2, 'b'}, a{1, 'a'};
    TXList list;
    list.Add(&b);
    list.Add(&a);
    // Both settings come after the items, so b with key 2 stays ahead of a with key 1.
    list.Sorted = true;
    list.Compare = byKey;
    EXPECT_EQ(tags(list), "ba");
}

TEST(TXList, AssignFromPlainListKeepsTargetSettingsAndRules) {
    Keyed items[] = {{3, 'c'}, {1, 'a'}, {3, 'C'}, {2, 'b'}};
    TList source;
    for (Keyed& k : items) source.Add(&k);
    TXList target;
    makeSorted(target, false);
    Keyed old{9, 'o'};
    target.Add(&old);

    // A plain TList has no settings to hand over, so the target's own apply. The outcome matches
    // sorted adds in source order: c, then a before it, C refused as equal to c, then b in
    // between.
    target.Assign(source);
    EXPECT_TRUE(target.Sorted);
    EXPECT_FALSE(target.Duplicates);
    EXPECT_EQ(tags(target), "abc");  // ordered, second 3 left out, old item gone
    EXPECT_EQ(source.Count(), 4);
}

TEST(TXList, AssignFromXListTakesSettingsButNotCompare) {
    int alive = 0;
    TCollection source;
    source.Duplicates = true;
    source.Add(new Counted(alive));
    source.Add(new Counted(alive));

    TXList target;
    target.Assign(source);
    EXPECT_EQ(target.ItemKind, ikObject);
    EXPECT_TRUE(target.Duplicates);
    EXPECT_FALSE(target.Compare);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target[0], source[0]);  // shared, not copied

    // Only one of the two may release the shared items.
    source.TList::Clear();
    // The qualified call to TList::Clear above dropped the source's pointers without destroying
    // anything, so each shared item is destroyed once, here.
    target.Clear();
    EXPECT_EQ(alive, 0);
}

TEST(TXList, AssignFromSortedXListNeedsOwnCompare) {
    Keyed a{1, 'a'};
    TXList source;
    makeSorted(source, false);
    source.Add(&a);
    TXList target;
    // Sorted comes over from the source but Compare does not, so a target without its own Compare
    // cannot take the item in.
    EXPECT_THROW(target.Assign(source), std::logic_error);
    target.Compare = byKey;
    target.Assign(source);
    EXPECT_EQ(tags(target), "a");
}

TEST(TXList, AssignToItselfKeepsItsItems) {
    int alive = 0;
    TCollection list;
    list.Add(new Counted(alive));
    // Emptying the target before copying would lose the item, since source and target are the same
    // list.
    list.Assign(list);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(alive, 1);
    list.Clear();
}

// The board's home rows: an owning list of owning lists.
class NestedCollections : public ::testing::Test {
protected:
    // Builds three inner lists of four items each, 12 in total, and notes each item a second time
    // in leaves.
    void SetUp() override {
        for (int row = 0; row < 3; ++row) {
            auto* inner = new TCollection;
            for (int k = 0; k < 4; ++k) {
                auto* item = new Counted(alive);
                inner->Add(item);
                leaves.push_back(item);
            }
            outer.Add(inner);
        }
    }
    int alive = 0;
    // Keeps the items reachable after the inner lists that pointed to them are destroyed.
    std::vector<Counted*> leaves;
    TCollection outer;
};

TEST_F(NestedCollections, ClearingInnerListsFirstReleasesEverything) {
    // The inner lists go first because destroying a list does not release its items. Once
    // outer.Clear has run, the inner lists can no longer be asked to do it.
    for (std::int32_t i = 0; i < outer.Count(); ++i) outer.At<TCollection>(i)->Clear();
    outer.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(outer.Count(), 0);
}

TEST_F(NestedCollections, ClearingOnlyOuterListDestroysInnerListsButNotTheirItems) {
    outer.Clear();
    EXPECT_EQ(outer.Count(), 0);
    EXPECT_EQ(alive, 12);
    for (Counted* leaf : leaves) delete leaf;
}

TEST(TCollection, AtGivesObjectOfTheAskedClassOnly) {
    int alive = 0;
    TCollection list;
    list.Add(new Counted(alive));
    list.Add(new TCollection);
    EXPECT_NE(list.At<Counted>(0), nullptr);
    // A class that does not match gives null instead of a wrongly typed pointer, so callers can
    // test the result.
    EXPECT_EQ(list.At<TCollection>(0), nullptr);
    EXPECT_NE(list.At<TCollection>(1), nullptr);
    list.Clear();
    EXPECT_EQ(alive, 0);
}
