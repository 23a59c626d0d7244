// VirtualAlloc and VirtualFree on anonymous mappings. Regions of 2 MB and more are placed on a
// 2 MB boundary and advised to use transparent huge pages, so a large document faults its
// memory in 2 MB at a time instead of 4 KB.
#include "platform/faults.h"
#include "platform/kernel.h"

#include <sys/mman.h>

#include <cstdint>
#include <unordered_map>

namespace ce {
namespace {

constexpr std::size_t kLargePage = 2u << 20;
constexpr std::size_t kGranularity = 64u << 10;

// Every live region and its length, so that a release needs only the address.
std::unordered_map<void*, std::size_t>& Regions() {
    static std::unordered_map<void*, std::size_t> regions;
    return regions;
}

void* MapAligned(std::size_t bytes, std::size_t alignment) {
    const std::size_t span = bytes + alignment;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = aligned + bytes;
    if (start + span > end) ::munmap(reinterpret_cast<void*>(end), start + span - end);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

LPVOID VirtualAlloc(LPVOID address, std::size_t size, DWORD type, DWORD protect) {
    if (address != nullptr || size == 0 || !(type & MEM_COMMIT) || protect != PAGE_READWRITE ||
        size > static_cast<std::size_t>(-1) / 4) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (faults::Hit(faults::Point::Alloc)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const bool large = size >= kLargePage;
    const std::size_t unit = large ? kLargePage : kGranularity;
    const std::size_t bytes = (size + unit - 1) / unit * unit;
    void* p = MapAligned(bytes, unit);
    if (p == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
#ifdef MADV_HUGEPAGE
    if (large) ::madvise(p, bytes, MADV_HUGEPAGE); // advice only: small pages work as well
#endif
    Regions()[p] = bytes;
    return p;
}

BOOL VirtualFree(LPVOID address, std::size_t size, DWORD type) {
    auto it = Regions().find(address);
    if (it == Regions().end() || size != 0 || type != MEM_RELEASE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ::munmap(it->first, it->second);
    Regions().erase(it);
    return TRUE;
}

} // namespace ce
