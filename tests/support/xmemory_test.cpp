/*
 * Checks a block allocator that keeps the requested size in the four bytes in front of the pointer
 * it hands out, with xMemSize reporting the same figure. XGetMem and XFreeMem both change the
 * caller's pointer, which ends up null after a release.
 */
#include "support/core/xmemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>

using support::XFreeMem;
using support::XGetMem;
using support::xMemSize;

TEST(XMemory, SizeZeroGivesNoBlock) {
    int dummy = 0;
    void* p = &dummy;
    XGetMem(p, 0);
    EXPECT_EQ(p, nullptr);
}

TEST(XMemory, FreeOfNullDoesNothing) {
    void* p = nullptr;
    XFreeMem(p);
    EXPECT_EQ(p, nullptr);
}

TEST(XMemory, BlockHoldsItsSizeInFrontAndAllRequestedBytes) {
    for (std::int32_t size : {1, 3, 4, 52, 4096}) {
        void* p = nullptr;
        XGetMem(p, size);
        ASSERT_NE(p, nullptr);
        std::int32_t header = 0;
        std::memcpy(&header, static_cast<unsigned char*>(p) - 4, 4);
        EXPECT_EQ(header, size);
        EXPECT_EQ(xMemSize(p), size);
        // Every requested byte is usable (the sanitizer build checks the bounds).
        std::memset(p, 0xAB, static_cast<std::size_t>(size));
        EXPECT_EQ(static_cast<unsigned char*>(p)[size - 1], 0xAB);
        XFreeMem(p);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(XMemory, NegativeSizeIsRefusedAndPointerKept) {
    int dummy = 0;
    void* p = &dummy;
    EXPECT_THROW(XGetMem(p, -1), std::invalid_argument);
    // The refusal must come before the pointer is written, so the caller's old value survives the
    // exception.
    EXPECT_EQ(p, &dummy);
}
