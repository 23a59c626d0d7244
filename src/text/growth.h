// Growing the editor's LocalAlloc arrays: one place for resizing a block that keeps its
// contents, and for the doubling that most growing arrays use.
#pragma once

#include "platform/kernel.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace wf {

// Resizes the block at `data` to hold `count` elements of T, keeping its contents up to the
// smaller size; with no block yet a new one is made. False when the size does not fit or memory
// is short, and `data` is then unchanged (still valid).
template <class T> bool ResizeArray(T*& data, std::uint64_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) return false;
    const auto bytes = static_cast<std::size_t>(count) * sizeof(T);
    void* p = data ? ce::LocalReAlloc(data, bytes, ce::LMEM_MOVEABLE)
                   : ce::LocalAlloc(ce::LMEM_FIXED, bytes);
    if (!p) return false;
    data = static_cast<T*>(p);
    return true;
}

// Makes the array at `data` hold at least `needed` elements: when `capacity` is short it doubles
// (starting from `first` when it is 0) until it is enough, so that an array filled one element
// at a time is copied a logarithmic number of times. False when the new capacity does not fit
// its type or memory is short; `data` and `capacity` are then unchanged.
template <class T, class Capacity>
bool GrowArray(T*& data, Capacity& capacity, std::uint64_t needed, std::uint64_t first) {
    if (needed <= capacity) return true;
    std::uint64_t grown = capacity ? capacity : first ? first : 1;
    while (grown < needed) {
        if (grown > std::numeric_limits<std::uint64_t>::max() / 2) return false;
        grown *= 2;
    }
    if (grown > std::numeric_limits<Capacity>::max() || !ResizeArray(data, grown)) return false;
    capacity = static_cast<Capacity>(grown);
    return true;
}

} // namespace wf
