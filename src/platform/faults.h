// Fault injection: makes chosen calls of the platform fail, so that every out-of-memory and
// I/O error path of the program can be reached in a test. Off unless a test arms it.
#pragma once

namespace ce::faults {

enum class Point {
    Alloc,     // LocalAlloc / LocalReAlloc return null
    GdiObject, // CreatePen / CreateSolidBrush / CreateFontIndirectW return null
    FileWrite, // a write to a file stream fails (as on a full disk)
    FileOpen,  // _wfopen returns null
    FileRead,  // a read from a file stream fails (as on a bad sector: ferror set, errno EIO)
    Count
};

// The n-th next call at the point fails (1 = the very next one); 0 disarms the point.
void FailNth(Point p, long n);
// Every call at the point from the n-th next one on fails, until Reset or FailNth(p, 0).
void FailFrom(Point p, long n);
// Disarms every point and zeroes the counters.
void Reset();
// Calls seen at the point since the last Reset.
long Calls(Point p);
// Called by the platform at each point: counts the call and says whether it must fail.
bool Hit(Point p);

// What is alive, for leak checks around a failure: LocalAlloc blocks not yet freed, and GDI
// objects (stock objects included) not yet deleted.
long LiveBlocks();
long LiveGdiObjects();

} // namespace ce::faults
