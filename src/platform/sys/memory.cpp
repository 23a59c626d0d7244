// LocalAlloc and friends: malloc with a small header that records the size and marks the block
// as ours, so LocalSize is one load and a stray or double LocalFree is refused, not a crash.
// And the runtime's malloc, which only adds the fault point.
#include "platform/faults.h"
#include "platform/internal/system.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ce {
namespace {

constexpr std::uint64_t kLiveMagic = 0x4C4F43414C424C4BULL; // "LOCALBLK"
constexpr std::uint64_t kFreedMagic = 0x667265656462C0DEULL;

// 16 bytes keep the user's pointer aligned as malloc's own.
struct alignas(16) Header {
    std::size_t size;
    std::uint64_t magic;
};
static_assert(sizeof(Header) == 16);

Header* HeaderOf(const void* p) {
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) -
                                     sizeof(Header));
}

void* UserPart(Header* h) {
    return reinterpret_cast<char*>(h) + sizeof(Header);
}

constexpr std::size_t kMaxBytes = static_cast<std::size_t>(-1) / 2 - sizeof(Header);

// A block of megabytes (a long line's text) is touched page by page when it is filled: large
// pages, where the system gives them on request, fault it in 2 MB at a time, as VirtualAlloc's
// large regions are. Advice only, for the whole large pages inside the block.
constexpr std::size_t kLargePage = 2u << 20;
void AdviseLargePages(void* raw, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes < 2 * kLargePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t first = (begin + kLargePage - 1) / kLargePage * kLargePage;
    const std::uintptr_t last = (begin + bytes) / kLargePage * kLargePage;
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)raw;
    (void)bytes;
#endif
}

long g_liveBlocks = 0;

} // namespace

long faults::LiveBlocks() {
    return g_liveBlocks;
}

namespace detail {
bool IsLocalBlock(const void* p) {
    if (p == nullptr || reinterpret_cast<std::uintptr_t>(p) % alignof(Header) != 0) return false;
    return HeaderOf(p)->magic == kLiveMagic;
}
} // namespace detail

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
    if (faults::Hit(faults::Point::Alloc) || bytes > kMaxBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* raw = (flags & LMEM_ZEROINIT) ? std::calloc(1, sizeof(Header) + bytes)
                                        : std::malloc(sizeof(Header) + bytes);
    if (raw == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    AdviseLargePages(raw, sizeof(Header) + bytes);
    Header* h = static_cast<Header*>(raw);
    h->size = bytes;
    h->magic = kLiveMagic;
    ++g_liveBlocks;
    return UserPart(h);
}

// The block may always move (LMEM_MOVEABLE or not): callers use the returned pointer.
HLOCAL LocalReAlloc(HLOCAL mem, std::size_t bytes, UINT flags) {
    if (!detail::IsLocalBlock(mem)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (faults::Hit(faults::Point::Alloc) || bytes > kMaxBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Header* old = HeaderOf(mem);
    const std::size_t oldSize = old->size;
    void* raw = std::realloc(old, sizeof(Header) + bytes);
    if (raw == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bytes > oldSize) AdviseLargePages(raw, sizeof(Header) + bytes);
    Header* h = static_cast<Header*>(raw);
    h->size = bytes;
    if ((flags & LMEM_ZEROINIT) && bytes > oldSize)
        std::memset(static_cast<char*>(UserPart(h)) + oldSize, 0, bytes - oldSize);
    return UserPart(h);
}

// Returns null on success and the block itself when it is not ours (as the real API does).
HLOCAL LocalFree(HLOCAL mem) {
    if (mem == nullptr) return nullptr;
    if (!detail::IsLocalBlock(mem)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    Header* h = HeaderOf(mem);
    h->magic = kFreedMagic;
    std::free(h);
    --g_liveBlocks;
    return nullptr;
}

std::size_t LocalSize(HLOCAL mem) {
    if (!detail::IsLocalBlock(mem)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return HeaderOf(mem)->size;
}

void* malloc(std::size_t bytes) {
    void* p = faults::Hit(faults::Point::Alloc) ? nullptr : std::malloc(bytes ? bytes : 1);
    if (p == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

} // namespace ce
