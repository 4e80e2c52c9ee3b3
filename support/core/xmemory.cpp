/*
 * Keeps each block's size in a header just in front of the caller's pointer, so XFreeMem and
 * xMemSize must be given exactly the pointer that XGetMem set.
 */
#include "support/core/xmemory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace support {

namespace {
constexpr std::size_t kHeaderSize = sizeof(std::int32_t);
}

void XGetMem(void*& p, std::int32_t size) {
    if (size < 0) {
        // A negative size would make a block too small to hold its own header.
        throw std::invalid_argument("XGetMem: negative block size");
    }
    if (size == 0) {
        p = nullptr;
        return;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(kHeaderSize + std::size_t(size)));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, &size, kHeaderSize);
    // For a size of 10, 14 bytes are allocated and p points at the fifth.
    p = block + kHeaderSize;
}

void XFreeMem(void*& p) noexcept {
    if (p == nullptr) return;
    // std::free needs the address malloc returned, which lies one header before p.
    std::free(static_cast<unsigned char*>(p) - kHeaderSize);
    p = nullptr;
}

std::int32_t xMemSize(const void* p) noexcept {
    std::int32_t size = 0;
    std::memcpy(&size, static_cast<const unsigned char*>(p) - kHeaderSize, kHeaderSize);
    return size;
}

}  // namespace support
