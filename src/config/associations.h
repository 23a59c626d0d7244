// File associations: the ten extensions the settings sheet offers, their registry entries (the
// extension's key pointing at the ProgID WrenfoldFile, the previous handler kept in Backup), and
// the same choice on the Linux desktop, where Wrenfold becomes the default application of the
// extension's MIME type in $XDG_CONFIG_HOME/mimeapps.list.
#pragma once

#include "platform/types.h"
#include "records/edm.h"

#include <string>
#include <vector>

namespace wf {

inline constexpr int AssociationCount = 10;
struct AssociationExtension {
    const ce::WCHAR* extension;
    int checkBox; // its control on the association page
};
inline constexpr AssociationExtension AssociationExtensions[AssociationCount] = {
    {u".txt", 159}, {u".ini", 160},  {u".c", 161},   {u".cpp", 162}, {u".h", 163},
    {u".htm", 164}, {u".html", 165}, {u".php", 166}, {u".asm", 167}, {u".pas", 168},
};

inline constexpr ce::WCHAR ProgId[] = u"WrenfoldFile";
// The desktop entry that the packaging installs.
inline constexpr char DesktopEntryName[] = "wrenfold.desktop";

// ---- the registry ----
// How the extension's key stands when the association page opens.
struct AssociationState {
    bool keyExisted;
    bool associated; // the key's default value begins with "WrenfoldFile"
};
// 0, or ErrAssociate when the key exists but its default value cannot be read (a key
// without a default value is not associated, and not an error).
int ReadAssociation(const ce::WCHAR* extension, AssociationState* state);
// Points the extension at the ProgID (the previous default kept in Backup) and creates the
// ProgID's open commands and icon for modulePath when they do not exist. 0 or
// ErrAssociate.
int Associate(const ce::WCHAR* extension, bool keyExisted, const ce::WCHAR* modulePath);
// Gives the extension its previous handler back, or removes what Associate added. 0 or
// ErrDeassociate.
int Deassociate(const ce::WCHAR* extension, bool keyExisted);

// ---- the desktop ----
// The MIME type the desktop gives files with this extension: the highest-weighted "*.ext" glob
// of the shared MIME database in the XDG data folders, else text/plain.
std::string MimeTypeOf(const ce::WCHAR* extension);
// $XDG_CONFIG_HOME/mimeapps.list ($HOME/.config when unset), as a host path; empty when neither
// variable is set.
std::string DesktopDefaultsPath();
// Makes wrenfold.desktop the first default application of each type in `ours` (whatever was
// default before stays behind it, so the desktop falls back to it) and takes it out of the
// defaults of each type in `notOurs`; every other line of the file stays as it was. The file is
// replaced atomically and only when it changes. False when it could not be read or written.
bool SetDesktopDefaults(const std::string& path, const std::vector<std::string>& ours,
                        const std::vector<std::string>& notOurs);
// Whether wrenfold.desktop is the first default of the type in the file at path.
bool IsDesktopDefault(const std::string& path, const std::string& mimeType);

} // namespace wf
