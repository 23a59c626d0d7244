// Slab storage for line records and short line buffers, plain LocalAlloc for long buffers.
// A file of millions of short lines would otherwise pay the heap's per-block overhead three
// times per line, which is more than the line itself.
#include "text/line_alloc.h"

#include "platform/faults.h"
#include "platform/kernel.h"
#include "text/growth.h"

#include <cstring>

namespace wf {
namespace {

constexpr std::size_t Granule = 8;
constexpr std::size_t SmallLimit = 256; // bytes; larger blocks go to LocalAlloc directly
constexpr int ClassCount = SmallLimit / Granule;
constexpr std::size_t FirstSlabBytes = 16 * 1024;
constexpr std::size_t MaxSlabBytes = 512 * 1024;
// Loaded text is packed into blocks of this size, on large pages where the system has them.
constexpr std::size_t PackBlockBytes = 2u << 20;
constexpr std::size_t PackedLimit = 64 * 1024; // bytes; longer lines get buffers of their own
constexpr std::uint16_t PackClass = 0xFFFF;    // the "size class" of a block of packed text

struct FreeNode {
    FreeNode* next;
};

// Lives at the start of its own block; the objects follow.
struct Slab {
    char* objects;
    char* bump; // first object never handed out
    char* end;  // one past the last whole object
    FreeNode* freeList;
    std::size_t bytes; // of the whole block
    std::uint32_t live;
    std::uint16_t sizeClass;
    bool open; // linked into its class's list of slabs with room
    Slab* prevOpen;
    Slab* nextOpen;
};

constexpr std::size_t HeaderBytes = (sizeof(Slab) + 15) / 16 * 16;

struct SizeClass {
    Slab* open;
    std::size_t nextSlabBytes;
};

struct Heap {
    SizeClass classes[ClassCount];
    Slab** table; // every slab, sorted by address, to find the slab of a freed block
    std::size_t tableCount;
    std::size_t tableCapacity;
    Slab* lastHit;
    Slab* pack; // the block that packed text is appended to, or none
    std::size_t packBlocks;
    std::size_t slabBytes;
    std::size_t usedBytes;
    std::size_t largeBytes;
    std::size_t largeCount;
};

Heap heap;

std::size_t ClassBytes(int k) {
    return (static_cast<std::size_t>(k) + 1) * Granule;
}
int ClassOf(std::size_t bytes) {
    return bytes == 0 ? 0 : static_cast<int>((bytes + Granule - 1) / Granule) - 1;
}

void LinkOpen(Slab* s) {
    SizeClass& c = heap.classes[s->sizeClass];
    s->prevOpen = nullptr;
    s->nextOpen = c.open;
    if (c.open) c.open->prevOpen = s;
    c.open = s;
    s->open = true;
}

void UnlinkOpen(Slab* s) {
    SizeClass& c = heap.classes[s->sizeClass];
    if (s->prevOpen)
        s->prevOpen->nextOpen = s->nextOpen;
    else
        c.open = s->nextOpen;
    if (s->nextOpen) s->nextOpen->prevOpen = s->prevOpen;
    s->prevOpen = s->nextOpen = nullptr;
    s->open = false;
}

// Index of the last slab that starts at or before p, or tableCount when there is none.
std::size_t TableSlot(const void* p) {
    std::size_t lo = 0, hi = heap.tableCount;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (reinterpret_cast<const char*>(heap.table[mid]) <= static_cast<const char*>(p))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? heap.tableCount : lo - 1;
}

Slab* SlabOf(const void* p) {
    const char* c = static_cast<const char*>(p);
    Slab* s = heap.lastHit;
    if (s && c >= s->objects && c < s->end) return s;
    std::size_t i = TableSlot(p);
    if (i == heap.tableCount) return nullptr;
    s = heap.table[i];
    if (c < s->objects || c >= s->end) return nullptr;
    heap.lastHit = s;
    return s;
}

// The largest slabs are quarters of 2 MB regions, which the system backs with large pages: a
// document of a million lines then faults its records in 2 MB at a time.
struct Region {
    char* base;
    std::uint8_t used; // a bit per quarter
};
constexpr std::size_t RegionBytes = 4 * MaxSlabBytes;
constexpr std::size_t MaxRegions = 4096;
Region regions[MaxRegions];
std::size_t regionCount;

void* TakeQuarter() {
    for (std::size_t i = regionCount; i-- > 0;) {
        Region& r = regions[i];
        if (r.used == 0xF) continue;
        // Room without a new region: ask the fault point ourselves, as AllocSmall does.
        if (ce::faults::Hit(ce::faults::Point::Alloc)) return nullptr;
        for (int q = 0; q < 4; ++q) {
            if (r.used & (1u << q)) continue;
            r.used = static_cast<std::uint8_t>(r.used | (1u << q));
            return r.base + q * MaxSlabBytes;
        }
    }
    if (regionCount == MaxRegions) return ce::LocalAlloc(ce::LMEM_FIXED, MaxSlabBytes);
    void* base = ce::VirtualAlloc(nullptr, RegionBytes, ce::MEM_COMMIT | ce::MEM_RESERVE,
                                  ce::PAGE_READWRITE);
    if (!base) return nullptr;
    regions[regionCount++] = Region{static_cast<char*>(base), 1};
    return base;
}

void GiveQuarterBack(void* slab) {
    char* p = static_cast<char*>(slab);
    for (std::size_t i = 0; i < regionCount; ++i) {
        Region& r = regions[i];
        if (p < r.base || p >= r.base + RegionBytes) continue;
        r.used = static_cast<std::uint8_t>(r.used & ~(1u << ((p - r.base) / MaxSlabBytes)));
        if (r.used == 0) {
            ce::VirtualFree(r.base, 0, ce::MEM_RELEASE);
            r = regions[--regionCount];
        }
        return;
    }
    ce::LocalFree(slab); // a slab made when the region table was full
}

// The table of blocks, kept sorted by address so that a pointer finds its block.
bool RoomInTable() {
    return GrowArray(heap.table, heap.tableCapacity, std::uint64_t{heap.tableCount} + 1, 64);
}

void AddToTable(Slab* s) {
    std::size_t at = heap.tableCount == 0 ? 0 : TableSlot(s);
    at = (at == heap.tableCount) ? 0 : at + 1;
    std::memmove(heap.table + at + 1, heap.table + at, (heap.tableCount - at) * sizeof(Slab*));
    heap.table[at] = s;
    ++heap.tableCount;
}

Slab* NewSlab(int k) {
    SizeClass& c = heap.classes[k];
    if (!RoomInTable()) return nullptr;
    std::size_t bytes = c.nextSlabBytes ? c.nextSlabBytes : FirstSlabBytes;
    void* block = bytes == MaxSlabBytes ? TakeQuarter() : ce::LocalAlloc(ce::LMEM_FIXED, bytes);
    if (!block) return nullptr;
    if (bytes < MaxSlabBytes)
        c.nextSlabBytes = bytes * 2;
    else
        c.nextSlabBytes = MaxSlabBytes;

    Slab* s = static_cast<Slab*>(block);
    std::size_t size = ClassBytes(k);
    s->objects = static_cast<char*>(block) + HeaderBytes;
    s->bump = s->objects;
    s->end = s->objects + (bytes - HeaderBytes) / size * size;
    s->freeList = nullptr;
    s->bytes = bytes;
    s->live = 0;
    s->sizeClass = static_cast<std::uint16_t>(k);
    LinkOpen(s);

    AddToTable(s);
    heap.slabBytes += bytes;
    return s;
}

void ReleaseSlab(Slab* s) {
    if (s->open) UnlinkOpen(s);
    std::size_t at = TableSlot(s);
    std::memmove(heap.table + at, heap.table + at + 1, (heap.tableCount - at - 1) * sizeof(Slab*));
    --heap.tableCount;
    if (heap.lastHit == s) heap.lastHit = nullptr;
    if (s->sizeClass == PackClass) {
        --heap.packBlocks;
        if (heap.pack == s) heap.pack = nullptr;
        ce::VirtualFree(s, 0, ce::MEM_RELEASE);
        return;
    }
    heap.slabBytes -= s->bytes;
    if (s->bytes == MaxSlabBytes)
        GiveQuarterBack(s);
    else
        ce::LocalFree(s);
}

bool IsSmall(std::size_t bytes) {
    return bytes <= SmallLimit;
}

std::uint32_t SmallCapacityChars(std::size_t bytes) {
    return static_cast<std::uint32_t>(ClassBytes(ClassOf(bytes)) / sizeof(WCHAR));
}

// The block of packed text that holds p, or none.
Slab* PackOf(const void* p) {
    if (heap.packBlocks == 0) return nullptr;
    Slab* s = SlabOf(p);
    return s && s->sizeClass == PackClass ? s : nullptr;
}

void ReleasePacked(Slab* s) {
    // The block goes when its last line does, also the one being filled: closing the last
    // Document gives all of its memory back.
    if (--s->live == 0) ReleaseSlab(s);
}

// A new block for packed text, registered like a slab so that a line's buffer finds it.
Slab* NewPackBlock() {
    if (!RoomInTable()) return nullptr;
    void* block = ce::VirtualAlloc(nullptr, PackBlockBytes, ce::MEM_COMMIT | ce::MEM_RESERVE,
                                   ce::PAGE_READWRITE);
    if (!block) return nullptr;
    Slab* s = static_cast<Slab*>(block);
    s->objects = static_cast<char*>(block) + HeaderBytes;
    s->bump = s->objects;
    s->end = static_cast<char*>(block) + PackBlockBytes;
    s->freeList = nullptr;
    s->bytes = PackBlockBytes;
    s->live = 0;
    s->sizeClass = PackClass;
    s->open = false;
    s->prevOpen = s->nextOpen = nullptr;
    AddToTable(s);
    ++heap.packBlocks;
    return s;
}

void FreeText(WCHAR* text, std::uint32_t capacity) {
    if (!text) return;
    if (Slab* s = PackOf(text)) {
        ReleasePacked(s);
        return;
    }
    std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(WCHAR);
    if (IsSmall(bytes)) {
        FreeSmall(text, bytes);
    } else {
        heap.largeBytes -= bytes;
        --heap.largeCount;
        ce::LocalFree(text);
    }
}

} // namespace

void* AllocSmall(std::size_t bytes) {
    int k = ClassOf(bytes);
    Slab* s = heap.classes[k].open;
    if (s) {
        // The slab has room, so no LocalAlloc happens: ask the fault point ourselves so that
        // every block handed out can be made to fail in a test.
        if (ce::faults::Hit(ce::faults::Point::Alloc)) return nullptr;
    } else {
        s = NewSlab(k);
        if (!s) return nullptr;
    }
    void* p;
    if (s->freeList) {
        p = s->freeList;
        s->freeList = s->freeList->next;
    } else {
        p = s->bump;
        s->bump += ClassBytes(k);
    }
    ++s->live;
    heap.usedBytes += ClassBytes(k);
    if (!s->freeList && s->bump == s->end) UnlinkOpen(s);
    return p;
}

void FreeSmall(void* block, std::size_t bytes) {
    if (!block) return;
    Slab* s = SlabOf(block);
    if (!s) return; // not ours: never free what we did not hand out
    FreeNode* n = static_cast<FreeNode*>(block);
    n->next = s->freeList;
    s->freeList = n;
    --s->live;
    heap.usedBytes -= ClassBytes(s->sizeClass);
    (void)bytes;
    if (!s->open) LinkOpen(s);
    // Keep one empty slab per class so that a block freed and taken again at a class boundary
    // does not allocate a slab each time; give the others back.
    if (s->live == 0 && (heap.classes[s->sizeClass].open != s || s->nextOpen)) ReleaseSlab(s);
}

RealLine* AllocRealLine() {
    void* p = AllocSmall(sizeof(RealLine));
    if (p) std::memset(p, 0, sizeof(RealLine));
    return static_cast<RealLine*>(p);
}

DisplayLine* AllocDisplayLine() {
    void* p = AllocSmall(sizeof(DisplayLine));
    if (p) std::memset(p, 0, sizeof(DisplayLine));
    return static_cast<DisplayLine*>(p);
}

void FreeRealLine(RealLine* r) {
    if (!r) return;
    FreeText(r->text, r->capacity);
    FreeSmall(r, sizeof(RealLine));
}

void FreeDisplayLine(DisplayLine* dl) {
    FreeSmall(dl, sizeof(DisplayLine));
}

bool ReserveLineText(RealLine* r, std::uint32_t chars) {
    if (r->text && chars <= r->capacity) return true;
    std::size_t bytes = static_cast<std::size_t>(chars) * sizeof(WCHAR);
    std::size_t oldBytes = static_cast<std::size_t>(r->capacity) * sizeof(WCHAR);
    WCHAR* grown;
    std::uint32_t capacity;
    if (IsSmall(bytes)) {
        grown = static_cast<WCHAR*>(AllocSmall(bytes));
        capacity = SmallCapacityChars(bytes);
    } else if (r->text && !IsSmall(oldBytes) && !PackOf(r->text)) {
        if (!ResizeArray(r->text, chars)) return false;
        heap.largeBytes += bytes - oldBytes;
        r->capacity = chars;
        return true;
    } else {
        grown = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, bytes));
        capacity = chars;
        if (grown) {
            heap.largeBytes += bytes;
            ++heap.largeCount;
        }
    }
    if (!grown) return false;
    if (r->text) {
        std::memcpy(grown, r->text, oldBytes);
        FreeText(r->text, r->capacity);
    } else {
        std::memset(grown, 0, static_cast<std::size_t>(capacity) * sizeof(WCHAR));
    }
    r->text = grown;
    r->capacity = capacity;
    return true;
}

bool ShrinkLineText(RealLine* r, std::uint32_t chars) {
    if (!r->text || chars >= r->capacity) return false;
    const std::size_t bytes = static_cast<std::size_t>(chars) * sizeof(WCHAR);
    const std::size_t oldBytes = static_cast<std::size_t>(r->capacity) * sizeof(WCHAR);
    if (IsSmall(oldBytes) || PackOf(r->text)) return false;
    if (IsSmall(bytes)) {
        auto* small = static_cast<WCHAR*>(AllocSmall(bytes));
        if (!small) return false;
        std::memcpy(small, r->text, bytes);
        FreeText(r->text, r->capacity);
        r->text = small;
        r->capacity = SmallCapacityChars(bytes);
        return true;
    }
    // Shrinking in place or by remapping the pages: the text is not copied.
    if (!ResizeArray(r->text, chars)) return false;
    heap.largeBytes -= oldBytes - bytes;
    r->capacity = chars;
    return true;
}

RealLine* NewRealLineWithText(const WCHAR* text, std::uint32_t length) {
    RealLine* r = AllocRealLine();
    if (!r) return nullptr;
    if (!ReserveLineText(r, length + 1)) {
        FreeRealLine(r);
        return nullptr;
    }
    if (length) std::memcpy(r->text, text, static_cast<std::size_t>(length) * sizeof(WCHAR));
    r->text[length] = 0;
    return r;
}

RealLine* NewPackedRealLine(std::uint32_t chars) {
    const std::size_t bytes = static_cast<std::size_t>(chars) * sizeof(WCHAR);
    if (bytes > PackedLimit) {
        RealLine* r = AllocRealLine();
        std::uint32_t capacity;
        if (r) {
            r->text = static_cast<WCHAR*>(ce::LocalAlloc(ce::LMEM_FIXED, bytes));
            capacity = chars;
        }
        if (!r || !r->text) {
            FreeSmall(r, sizeof(RealLine));
            return nullptr;
        }
        heap.largeBytes += bytes;
        ++heap.largeCount;
        r->capacity = capacity;
        return r;
    }
    Slab* s = heap.pack;
    if (s && static_cast<std::size_t>(s->end - s->bump) >= bytes) {
        // Room without a new block: ask the fault point ourselves, as AllocSmall does.
        if (ce::faults::Hit(ce::faults::Point::Alloc)) return nullptr;
    } else {
        s = NewPackBlock();
        if (!s) return nullptr;
        Slab* old = heap.pack;
        heap.pack = s;
        if (old && old->live == 0) ReleaseSlab(old);
    }
    RealLine* r = AllocRealLine();
    if (!r) {
        if (s->live == 0) ReleaseSlab(s); // a new block nothing went into
        return nullptr;
    }
    r->text = reinterpret_cast<WCHAR*>(s->bump);
    r->capacity = chars;
    s->bump += bytes;
    ++s->live;
    return r;
}

void TrimPackedLine(RealLine* r, std::uint32_t chars) {
    Slab* s = heap.pack;
    if (chars >= r->capacity || !s) return;
    char* end = reinterpret_cast<char*>(r->text + r->capacity);
    if (end != s->bump) return; // not the last text packed: keep its room
    s->bump = reinterpret_cast<char*>(r->text + chars);
    r->capacity = chars;
}

LineAllocStats GetLineAllocStats() {
    return {heap.slabBytes, heap.usedBytes, heap.tableCount, heap.largeBytes, heap.largeCount};
}

} // namespace wf
