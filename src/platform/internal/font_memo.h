// Font matches remembered across starts: fontconfig's answer to each font request, kept in a
// small file beside everything the answer depended on, so that a start whose configuration,
// font folders and environment are unchanged opens its faces without loading fontconfig.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ce::detail {

// fontconfig's answer to a font request.
struct FontMatch {
    std::string file;
    int index = 0;
    std::string family;
    bool fixedPitch = false;
};

class FontMatchMemo {
public:
    // Reads the memo kept at path (empty = keep none). A memo that is missing, damaged, too
    // large, not a regular file, or stale (any file or folder it depended on changed, appeared
    // or vanished, or the environment that steers matching differs) starts empty.
    void Open(const std::string& path);
    const std::string& Path() const { return path_; }

    // The remembered match for a request key.
    bool Find(const std::string& key, FontMatch* out) const;

    // Adds a fresh match and writes the file (a temporary file renamed over it). dependencies
    // are the paths the matching read (configuration files and folders, font folders), asked
    // for only when the memo was empty, as they are the same for every match of a process.
    // Nothing is kept when the memo has no path or a path cannot be written down in it.
    template <class DependenciesFn>
    void Remember(const std::string& key, const FontMatch& m, DependenciesFn dependencies) {
        if (path_.empty()) return;
        if (stamps_.empty()) Depend(dependencies());
        Add(key, m);
    }

    // The environment variables that change what fontconfig answers.
    static const std::vector<const char*>& SteeringVariables();

private:
    void Depend(const std::vector<std::string>& paths);
    void Add(const std::string& key, const FontMatch& m);
    bool Write() const;

    std::string path_;
    std::map<std::string, std::string> stamps_; // path -> its stamp ("-" = does not exist)
    std::map<std::string, FontMatch> matches_;
};

} // namespace ce::detail
