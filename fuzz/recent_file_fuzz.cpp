// recent.rct read at start: arbitrary bytes give a list and documents within their limits (paths
// that a line can hold, flags and encodings in range, a current index that names an entry or
// none), and what was read, written and read again, is the same.
//
// Input: byte 0 sets the list's capacity (1 + byte % 35); the rest is the file.
#include "fuzz_support.h"

#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "shell/recent.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

using namespace wf;
using namespace wf::fuzz;

namespace {

using Entry = std::tuple<std::u16string, int, int, int, int, int, int, int>;

struct Snapshot {
    std::vector<std::u16string> paths;
    std::vector<Entry> entries;
    int current;
    bool operator==(const Snapshot&) const = default;
};

bool Broken(const WCHAR* p) {
    return !p || !p[0] || ce::wcschr(p, u'\n');
}

Snapshot Take(const RecentList& list, const ActiveDocuments& docs) {
    Snapshot s{{}, {}, docs.current};
    for (int k = 0; k < RecentCount(&list); ++k) {
        const WCHAR* p = RecentPathAt(&list, k);
        if (Broken(p)) Fail("a listed path is missing or broken");
        s.paths.emplace_back(p);
    }
    if (docs.count > RecentMaxActiveDocuments) Fail("more entries than the editor holds");
    if (docs.current < -1 || docs.current >= docs.count) Fail("the current index names no entry");
    for (int i = 0; i < docs.count; ++i) {
        const ActiveDocumentEntry& e = docs.entries[i];
        if (Broken(e.path)) Fail("an entry's path is broken");
        if (e.wordWrap > 1 || e.smartInput > 1 || e.encoding > 3)
            Fail("an entry's flag is out of range");
        if (e.hScroll < 0 || e.topLine < 0 || e.realOffset < 0 || e.realLine < 0)
            Fail("an entry's position is negative");
        s.entries.emplace_back(e.path, e.wordWrap, e.smartInput, e.encoding, e.hScroll, e.topLine,
                               e.realOffset, e.realLine);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string file = PrivateDir() + "/recent.rct";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const std::u16string path = PathIn("recent.rct");
    RecentList list;
    InitRecentList(&list, 1 + data[0] % RecentSlotCount);
    ActiveDocuments docs = LoadRecentFile(&list, path.c_str(), true);
    if (RecentCount(&list) > list.capacity) Fail("more paths than the list holds");
    const Snapshot first = Take(list, docs);

    list.changed = true;
    if (SaveRecentFile(&list, path.c_str(), docs, true) != 0) Fail("the list cannot be written");
    FreeActiveDocuments(&docs);
    docs = LoadRecentFile(&list, path.c_str(), true);
    if (list.changed) Fail("the file written reads as damaged");
    const Snapshot second = Take(list, docs);
    if (!(second == first)) Fail("the list written reads back otherwise");
    FreeActiveDocuments(&docs);
    ClearRecent(&list);
    return 0;
}
