// The registry file read at the first registry call: arbitrary bytes give either ERROR_BADDB,
// with the file set aside unchanged as registry.dat.bad and an empty registry, or a registry
// that, written back and read again, is the same tree.
//
// Input: the bytes of registry.dat.
#include "fuzz_support.h"

#include "platform/internal/system.h"
#include "platform/kernel.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace wf::fuzz;

namespace {

// Plants the input as the registry's stored file, triggers a load with one harmless open, and then
// follows one of two paths. A rejected file must have been moved aside byte for byte and leave
// nothing behind; an accepted one is dumped, forced back to disk by a small change, loaded again
// and dumped again. Trees are compared as plain text, which DumpAll builds by walking the three
// roots through the recursive Dump. ResetRegistryState has to come before each load, because the
// file is read at the first registry call after it.
const ce::HKEY kRoots[] = {ce::HKEY_CLASSES_ROOT, ce::HKEY_CURRENT_USER, ce::HKEY_LOCAL_MACHINE};

std::string File(const char* name) {
    return PrivateDir() + "/" + name;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every key and value under k, in enumeration order, as text.
void Dump(ce::HKEY k, const std::u16string& path, std::u16string& out, int depth) {
    if (depth > 512) Fail("the registry is deeper than any file can make it");
    // One pair of buffers for every level: each level is done with them before it goes down.
    static std::vector<char16_t> name(32768);
    static std::vector<ce::BYTE> data(1 << 20);
    for (ce::DWORD i = 0;; ++i) {
        // Both sizes go in as capacity and come out as the length used, so they are set to the
        // full buffer again for each value.
        ce::DWORD nameSize = static_cast<ce::DWORD>(name.size());
        ce::DWORD dataSize = static_cast<ce::DWORD>(data.size());
        ce::DWORD type = 0;
        const ce::LONG e =
            ce::RegEnumValueW(k, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (e == static_cast<ce::LONG>(ce::ERROR_NO_MORE_ITEMS)) break;
        if (e != 0) Fail("RegEnumValueW failed", std::to_string(e));
        out += path + u" value " + std::u16string(name.data(), nameSize) + u" type " +
               std::u16string(1, static_cast<char16_t>(u'0' + type % 10)) + u" ";
        // Each byte becomes one character of its own, so data of any type or odd length is
        // compared in full: bytes 41 00 give two characters.
        for (ce::DWORD b = 0; b < dataSize; ++b)
            out += static_cast<char16_t>(data[b]);
        out += u"\n";
    }
    for (ce::DWORD i = 0;; ++i) {
        ce::DWORD nameSize = static_cast<ce::DWORD>(name.size());
        const ce::LONG e =
            ce::RegEnumKeyExW(k, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (e == static_cast<ce::LONG>(ce::ERROR_NO_MORE_ITEMS)) break;
        if (e != 0) Fail("RegEnumKeyExW failed", std::to_string(e));
        // The name is copied out of the shared buffer before the recursion below overwrites it.
        const std::u16string sub(name.data(), nameSize);
        ce::HKEY child = nullptr;
        if (ce::RegOpenKeyExW(k, sub.c_str(), 0, ce::KEY_READ, &child) != 0)
            Fail("an enumerated key cannot be opened", Show(sub));
        // Written before going down, so that a key without values or subkeys still shows in the
        // dump.
        out += path + u"\\" + sub + u"\n";
        Dump(child, path + u"\\" + sub, out, depth + 1);
        ce::RegCloseKey(child);
    }
}

std::u16string DumpAll() {
    std::u16string out;
    // The root's index leads its lines, so the same key under two roots reads differently. A root
    // with no content adds nothing, which is why an empty registry dumps as an empty string.
    for (int i = 0; i < 3; ++i)
        Dump(kRoots[i], std::u16string(1, static_cast<char16_t>(u'0' + i)), out, 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    // A copy set aside for an earlier input must not be there to pass for this one's.
    std::filesystem::remove(File("registry.dat.bad"));
    {
        // The inner block closes the stream, so the bytes are in the file before the registry
        // opens it.
        std::ofstream out(File("registry.dat"), std::ios::binary | std::ios::trunc);
        out << content;
    }
    ce::detail::ResetRegistryState();
    ce::HKEY probe = nullptr;
    const ce::LONG first = ce::RegOpenKeyExW(ce::HKEY_CURRENT_USER, u"", 0, ce::KEY_READ, &probe);
    if (first == static_cast<ce::LONG>(ce::ERROR_BADDB)) {
        if (std::filesystem::exists(File("registry.dat"))) Fail("a damaged file stays in place");
        if (Read(File("registry.dat.bad")) != content)
            Fail("the damaged file was not set aside as it was");
        if (!DumpAll().empty()) Fail("a damaged file leaves something in the registry");
        return 0;
    }
    if (first != 0) Fail("the first registry call failed otherwise", std::to_string(first));
    ce::RegCloseKey(probe);
    const std::u16string before = DumpAll();

    // Any change writes the whole registry; undoing it leaves the same tree.
    ce::HKEY k = nullptr;
    ce::DWORD disposition = 0;
    if (ce::RegCreateKeyExW(ce::HKEY_CURRENT_USER, u"WF fuzz probe", 0, nullptr, 0,
                            ce::KEY_ALL_ACCESS, nullptr, &k, &disposition) != 0)
        Fail("a key cannot be created");
    ce::RegCloseKey(k);
    // The key is deleted only when this call created it; one that came from the file may hold
    // values or subkeys of its own.
    if (disposition == ce::REG_CREATED_NEW_KEY &&
        ce::RegDeleteKeyW(ce::HKEY_CURRENT_USER, u"WF fuzz probe") != 0)
        Fail("a new key cannot be deleted");
    if (disposition != ce::REG_CREATED_NEW_KEY) return 0; // the file had the probe key
    // Compared in memory before the reload, so that a difference found later comes from writing or
    // reading the file.
    if (DumpAll() != before) Fail("creating and deleting a key changed the registry");

    // Forgets the tree in memory; without this the next open would not read the file just written.
    ce::detail::ResetRegistryState();
    if (ce::RegOpenKeyExW(ce::HKEY_CURRENT_USER, u"", 0, ce::KEY_READ, &probe) != 0)
        Fail("the registry written back cannot be read",
             Read(File("registry.dat")).substr(0, 2000));
    ce::RegCloseKey(probe);
    const std::u16string after = DumpAll();
    if (after != before)
        Fail("the registry written back reads otherwise",
             Show(before, 2000) + "\n---- read back:\n" + Show(after, 2000));
    return 0;
}
