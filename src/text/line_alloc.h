// Storage of line records and line buffers. Small blocks come from slabs, so that a short line
// costs little more than its fields and characters; every allocation can be made to fail by the
// platform's fault injection, like LocalAlloc.
#pragma once

#include "records/text_model.h"

#include <cstddef>
#include <cstdint>

namespace wf {

// Zero-filled records, or none when memory is short.
RealLine* AllocRealLine();
DisplayLine* AllocDisplayLine();
// Frees the record and its buffer.
void FreeRealLine(RealLine* r);
void FreeDisplayLine(DisplayLine* dl);

// Makes r's buffer hold at least `chars` characters, keeping its contents (a RealLine without a
// buffer gets one, zero-filled). Returns false when memory is short; r is then unchanged.
bool ReserveLineText(RealLine* r, std::uint32_t chars);
// Makes r's buffer hold exactly `chars` characters (at least the text and its 0), keeping its
// contents, when the buffer is a block of its own; a buffer in a slab or among packed text
// stays. False when nothing changed (such a buffer, or memory short for the move to a slab).
bool ShrinkLineText(RealLine* r, std::uint32_t chars);
// A detached RealLine holding a copy of length characters and a 0, `free` 0; none when short.
RealLine* NewRealLineWithText(const WCHAR* text, std::uint32_t length);

// For loading: a detached RealLine with room for `chars` characters (not initialised), packed
// one after another with the text of the other lines loaded, so that a big file costs little
// more than its characters. TrimPackedLine gives back the room the line did not use (only for
// the line packed last). A packed line that needs more room moves to a buffer of its own
// (ReserveLineText). None when memory is short.
RealLine* NewPackedRealLine(std::uint32_t chars);
void TrimPackedLine(RealLine* r, std::uint32_t chars);

// Blocks of memory for anything else that is small and numerous. bytes must match on free.
void* AllocSmall(std::size_t bytes);
void FreeSmall(void* block, std::size_t bytes);

struct LineAllocStats {
    std::size_t slabBytes;     // memory held in slabs, headers and unused room included
    std::size_t slabUsedBytes; // bytes of the blocks handed out from slabs
    std::size_t slabCount;
    std::size_t largeBytes; // line buffers too large for the slabs
    std::size_t largeCount;
};
LineAllocStats GetLineAllocStats();

} // namespace wf
