// Files for tests: a fresh folder with host paths and the program's UTF-16 paths, bytes written
// and read back, the names a folder holds, and text as UTF-16LE or UTF-8 bytes.
//
//   struct MyTest : ::testing::Test, TestFolder {};
//   WriteBytes("a.txt", Utf16le(u"\uFEFFhi"));   // dir + "/a.txt"
//   Open(Path("a.txt"));                         // the program's path of it
//   EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt"}));
#pragma once

#include "support/device_fixture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wf::test {

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new empty temporary folder (TempDir) and the files in it, by name.
struct TestFolder {
    std::string dir = TempDir();

    std::string Host(const std::string& name) const { return dir + "/" + name; }
    std::u16string Path(const std::string& name) const {
        return std::filesystem::path(Host(name)).u16string();
    }
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        WriteFile(Host(name), bytes);
    }
    std::string ReadBytes(const std::string& name) const { return ReadFile(Host(name)); }
    // The names in the folder, sorted (a temporary file left behind shows here).
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

inline std::string Utf16le(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

inline std::u16string FromUtf16le(const std::string& bytes) {
    std::u16string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    return out;
}

// The same text as UTF-8 bytes (valid UTF-16 only).
inline std::string Utf8(const std::u16string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::u16string Widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

inline std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace wf::test
