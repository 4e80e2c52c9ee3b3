#pragma once
// Memory blocks that remember their own size, so that a block can be released through
// nothing but the pointer to it.
//
// A block for a request of Size bytes is Size + 4 bytes long: Size as a 32-bit signed
// number in native order, then the caller's Size bytes. The caller's pointer points
// just behind the size word.

#include <cstdint>

namespace support {

// Sets p to a fresh block of `size` usable bytes, or to nullptr for size 0.
// Throws std::bad_alloc when memory is exhausted and std::invalid_argument for a
// negative size (p is left unchanged in both cases).
void XGetMem(void*& p, std::int32_t size);

// Releases a block made by XGetMem and sets p to nullptr; does nothing for nullptr.
void XFreeMem(void*& p) noexcept;

// The size stored in front of a block made by XGetMem (p must not be nullptr).
std::int32_t xMemSize(const void* p) noexcept;

}  // namespace support
