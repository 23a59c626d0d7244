// Recent files: the RecentList ring, the documents remembered at exit (ActiveDocumentEntry),
// the file recent.rct that keeps both between runs, and the "Недавние" submenu.
#pragma once

#include "platform/types.h"
#include "records/edm.h"

#include <cstdint>

namespace wf {

inline constexpr int RecentSlotCount = 35; // the largest RecentNumber
inline constexpr int RecentFileMagic = 104;
inline constexpr ce::UINT RecentFirstCommand = 350;
// The editor holds at most ten documents, so no more entries are ever restored.
inline constexpr int RecentMaxActiveDocuments = 10;

struct RecentSlot {
    WCHAR* path;            // LocalAlloc block, or none
    std::uint32_t capacity; // characters the block holds without the terminator
};

// A ring of paths; the newest is at (head - 1) modulo capacity.
struct RecentList {
    RecentSlot slots[RecentSlotCount];
    int capacity; // RecentNumber: 1 to 35
    int head;     // the slot the next new path goes to
    bool changed; // recent.rct must be written at exit
};

// One document that was open at exit.
struct ActiveDocumentEntry {
    WCHAR* path; // LocalAlloc block
    std::uint8_t wordWrap;
    std::uint8_t smartInput;
    std::uint8_t encoding;
    std::int32_t hScroll;
    std::int32_t topLine;
    std::int32_t realOffset;
    std::int32_t realLine;
};

// The documents to reopen: `current` is the index among these entries of the document that was
// current at exit, or -1 when that document is not among them.
struct ActiveDocuments {
    ActiveDocumentEntry* entries; // LocalAlloc block, or none
    int count;
    int current;
};

// The program's one list (the shell's start-up gives it its capacity).
RecentList& ProgramRecentList();

// An empty list of the given capacity (clamped to 1..35).
void InitRecentList(RecentList* list, int capacity);
// Entries in the list: the capacity once the ring has been filled, else the head.
int RecentCount(const RecentList* list);
// The k-th newest path (0 = the newest), or none.
const WCHAR* RecentPathAt(const RecentList* list, int k);
// Enters path as the newest entry; a path already listed moves up only with updatePositions.
// 0, ErrNoArgument or ErrNoMemory.
int AddRecent(RecentList* list, const WCHAR* path, bool updatePositions);
// Forgets every path (and marks the list changed).
void ClearRecent(RecentList* list);
// Values below 2 become 1, above 35 become 35. A new capacity empties the list: 1, else 0.
int SetRecentCapacity(RecentList* list, int n);

// Reads recent.rct into the list (emptied first) and, with activeList, the documents to reopen.
// A damaged file never fails the start: what can be read is used, the rest is dropped, and the
// list is marked changed so that the file is written again at exit. The caller frees the entries.
ActiveDocuments LoadRecentFile(RecentList* list, const WCHAR* path, bool activeList);
// Writes recent.rct atomically when the list changed or activeList is set. 0 or
// ErrSaveRecent; a failure leaves the old file as it was.
int SaveRecentFile(RecentList* list, const WCHAR* path, const ActiveDocuments& documents,
                   bool activeList);
// The editor's open documents that have a path (none without activeList), and which of them is
// current. The caller frees the entries.
ActiveDocuments CollectActiveDocuments(ce::HWND editor, bool activeList);
void FreeActiveDocuments(ActiveDocuments* documents);

struct RestoredDocuments {
    int opened;    // documents that opened
    bool wordWrap; // of the document current afterwards
    bool smartInput;
};
// Reopens each entry with its encoding, word wrap, smart input, caret and view, skipping those
// that no longer open, and makes the remembered current one current again.
RestoredDocuments RestoreActiveDocuments(ce::HWND editor, const ActiveDocuments& documents);

// Rebuilds the recent submenu: file names newest first with commands firstCommand + k, or the
// single item "<Пусто>". 0, or ErrExtendMenu when an item could not be appended.
int FillRecentMenu(ce::HMENU menu, const RecentList* list, ce::UINT firstCommand);

} // namespace wf
