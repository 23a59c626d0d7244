// GetOpenFileNameW and GetSaveFileNameW: a full-screen file browser in the handheld style.
// Folders first, then the files matching the chosen filter; a tap opens a folder or picks a
// file, the name can be typed, and the chosen path is written back with its filter index.
#include "platform/internal/device_state.h"
#include "platform/internal/system.h"
#include "platform/internal/ui.h"
#include "platform/internal/wm.h"
#include "platform/internal/wm_state.h"
#include "platform/kernel.h"
#include "platform/shell/shell_internal.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ce {
namespace detail {
namespace {

namespace fs = std::filesystem;

// The ids start at 100 to stay clear of IDOK and IDCANCEL, which the two bottom buttons use.
enum : int { kPath = 100, kUp, kList, kNameLabel, kName, kTypeLabel, kType };
// Posted by ListSubclass to open the selected folder once the tap has been fully handled.
constexpr UINT kEnterFolder = WM_APP + 1;

// One row of the type box. ParseFilters leaves at least one pattern in each.
struct Filter {
    std::u16string name;
    std::vector<std::u16string> patterns;
};

struct Entry {
    std::u16string name;
    bool folder;
};

// State of one open dialog. It lives on the stack of Run, and BrowserProc and ListSubclass reach
// it through DWL_USER. Changing the folder, the filter or a typed wildcard leads to Fill, which
// rebuilds entries and the list together; Finish writes the result into ofn and sets accepted,
// which Run returns.
struct Browser {
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    std::vector<Filter> filters;
    int filter = 0;        // index into filters
    std::u16string folder; // absolute, '/'-separated, no trailing '/' except for the root
    // In the same order as the rows of the list box, so a row number is also an index here.
    std::vector<Entry> entries;
    std::u16string typedPattern; // a wildcard the user typed as the name
    // Copied to FD().lastError when the dialog closes. It stays 0 when the user cancels.
    DWORD error = 0;
    BOOL accepted = FALSE;
    // Tick count when the current folder was opened; a double tap too soon after that does not
    // pick a file.
    std::uint64_t enteredAt = 0;
    // The list box's own procedure, to which ListSubclass passes messages on.
    WNDPROC listProc = nullptr;
    // Row selected when the stylus went down, or -1 when no press is pending.
    int pressedItem = -1;
};

struct FileDialogState {
    std::u16string lastFolder; // the folder of the last accepted file
    DWORD lastError = 0;
};

// State that outlives a single dialog, created at first use.
FileDialogState& FD() {
    static FileDialogState s;
    return s;
}

// Forgets the last folder and the last error. Run hands it to OnDeviceStop.
void ResetFileDialogs() {
    FD() = FileDialogState{};
}

// False means that the path has no valid UTF-8 form; IsDir and Exists then answer false.
bool ToHost(const std::u16string& p, std::string* out) {
    return Utf16ToUtf8Strict(p, *out);
}

bool IsDir(const std::u16string& p) {
    std::string host;
    std::error_code ec;
    // The overload with an error code does not throw for file system errors, so an unreadable path
    // simply counts as no folder.
    return ToHost(p, &host) && fs::is_directory(host, ec);
}

bool Exists(const std::u16string& p) {
    std::string host;
    std::error_code ec;
    return ToHost(p, &host) && fs::exists(host, ec);
}

std::u16string Parent(const std::u16string& p) {
    // "/a/b" gives "/a", while "/a", "/" and a name without a slash give "/".
    const std::size_t slash = p.find_last_of(u'/');
    if (slash == std::u16string::npos || slash == 0) return u"/";
    return p.substr(0, slash);
}

std::u16string Join(const std::u16string& dir, const std::u16string& name) {
    // The root already ends in a slash, so it gets special treatment to avoid "//name".
    return dir == u"/" ? u"/" + name : dir + u"/" + name;
}

// Resolves "." and ".." and doubled separators without touching the disk.
std::u16string Normalize(const std::u16string& path) {
    // Rebuilds the path from its parts: "/a/./b//../c" becomes "/a/c". A ".." at the root is
    // ignored, and the result starts with '/' even for a relative input. Symbolic links are not
    // followed, so ".." just removes the part before it.
    std::vector<std::u16string> parts;
    std::size_t i = 0;
    // The bound includes path.size(), where substr gives an empty part that is skipped; it is the
    // step past it that ends the loop.
    while (i <= path.size()) {
        const std::size_t j = std::min(path.find(u'/', i), path.size());
        const std::u16string part = path.substr(i, j - i);
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::u16string out;
    for (const auto& p : parts)
        out += u"/" + p;
    return out.empty() ? u"/" : out;
}

std::u16string Home() {
    // A HOME that is unset, relative or not an existing folder gives the root, so the result can
    // serve as a starting folder.
    const char* home = std::getenv("HOME");
    std::u16string h = home && home[0] == '/' ? Utf8ToUtf16(home) : u"/";
    return IsDir(h) ? Normalize(h) : u"/";
}

bool GlobMatch(const std::u16string& pat, std::size_t pi, const std::u16string& s, std::size_t si) {
    // Compares without regard to case; '?' takes one unit and '*' any number, including none. For
    // "*.tx?" and "a.TXT" the star tries k = 0 and fails on 'a', then k = 1, where ".tx?" matches
    // ".TXT".
    while (pi < pat.size()) {
        if (pat[pi] == u'*') {
            while (pi < pat.size() && pat[pi] == u'*')
                ++pi;
            if (pi == pat.size()) return true;
            // k may reach s.size(), so that the star can swallow the rest of the name. The
            // recursion tries the remaining pattern at each possible end of the star.
            for (std::size_t k = si; k <= s.size(); ++k)
                if (GlobMatch(pat, pi, s, k)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        if (pat[pi] != u'?' && FoldCase(pat[pi]) != FoldCase(s[si])) return false;
        ++pi;
        ++si;
    }
    // The pattern is used up, so it is a match only if the name is used up too.
    return si == s.size();
}

bool Matches(const std::vector<std::u16string>& patterns, const std::u16string& name) {
    for (const auto& p : patterns) {
        // "*.*" names every file, also those without a dot.
        if (p == u"*.*" || p == u"*" || GlobMatch(p, 0, name, 0)) return true;
    }
    return false;
}

std::vector<Filter> ParseFilters(LPCWSTR f) {
    std::vector<Filter> out;
    // The list is made of pairs of zero-terminated strings, a label and its patterns, and an empty
    // label ends it. "Text\0*.txt; *.log\0\0" gives one filter named "Text" with the patterns
    // "*.txt" and "*.log".
    while (f && *f) {
        Filter flt;
        flt.name = f;
        f += flt.name.size() + 1;
        const std::u16string pats = f;
        f += pats.size();
        // With an empty pattern string f may already be on the list's final zero, so it is not
        // moved further and the loop ends below.
        if (!pats.empty()) ++f;
        std::size_t i = 0;
        while (i <= pats.size()) {
            const std::size_t j = std::min(pats.find(u';', i), pats.size());
            std::u16string p = pats.substr(i, j - i);
            // Spaces around a pattern would otherwise have to match spaces in the file name.
            while (!p.empty() && p.front() == u' ')
                p.erase(p.begin());
            while (!p.empty() && p.back() == u' ')
                p.pop_back();
            if (!p.empty()) flt.patterns.push_back(p);
            i = j + 1;
        }
        // A label without usable patterns shows every file.
        if (flt.patterns.empty()) flt.patterns.push_back(u"*");
        out.push_back(std::move(flt));
        if (pats.empty()) break;
    }
    // The result is never empty, so ReadFolder can index it without a check.
    if (out.empty()) out.push_back({u"*", {u"*"}});
    return out;
}

void ReadFolder(Browser* b) {
    // The old entries go first, so a folder that cannot be read shows an empty list and not the
    // previous contents.
    b->entries.clear();
    std::string host;
    if (!ToHost(b->folder, &host)) return;
    std::error_code ec;
    fs::directory_iterator it(host, fs::directory_options::skip_permission_denied, ec);
    // A wildcard typed by the user outranks the chosen filter. Mixing a stored vector with a
    // temporary makes the expression yield a copy, and the reference keeps that copy alive until
    // the function ends.
    const std::vector<std::u16string>& pats =
        b->typedPattern.empty() ? b->filters[static_cast<std::size_t>(b->filter)].patterns
                                : std::vector<std::u16string>{b->typedPattern};
    // increment(ec) reports an error instead of throwing; the loop then stops and keeps the
    // entries read so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string raw = it->path().filename().string();
        if (raw.empty() || raw[0] == '.') continue; // hidden
        const std::u16string name = Utf8ToUtf16(raw);
        std::string back;
        // A name that is not valid UTF-8 cannot be handed to the program and back.
        if (!ToHost(name, &back) || back != raw) continue;
        // A separate error code, so that one entry whose kind cannot be read counts as a file and
        // does not end the loop.
        std::error_code e2;
        const bool folder = it->is_directory(e2);
        // Folders ignore the patterns, otherwise a filter such as "*.txt" would leave no way into
        // them.
        if (folder || Matches(pats, name)) b->entries.push_back({name, folder});
    }
    // Folders come first, then names by folded units, and a name that is the beginning of another
    // comes before it: "ab" before "abc". Names that differ only in case compare as equal.
    std::sort(b->entries.begin(), b->entries.end(), [](const Entry& x, const Entry& y) {
        if (x.folder != y.folder) return x.folder;
        const std::size_t n = std::min(x.name.size(), y.name.size());
        for (std::size_t k = 0; k < n; ++k) {
            const WCHAR a = FoldCase(x.name[k]), c = FoldCase(y.name[k]);
            if (a != c) return a < c;
        }
        return x.name.size() < y.name.size();
    });
}

// The folder path for the label: its end is what matters, so a long one loses its start.
void ShowFolder(HWND h, Browser* b) {
    HWND label = GetDlgItem(h, kPath);
    RECT r;
    GetClientRect(label, &r);
    HDC dc = CreateCompatibleDC(nullptr);
    // Measures with the dialog's font, since a new memory DC starts with the system default.
    HGDIOBJ old = SelectObject(dc, DialogFont(h));
    std::u16string text = b->folder;
    for (;;) {
        SIZE sz{0, 0};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        if (sz.cx <= r.right || text.size() <= 2) break;
        // Each pass takes three units off the front and puts an ellipsis there, and the next pass
        // removes that ellipsis with two more units: "/home/user" becomes "…me/user" and then
        // "…/user". The text shrinks by two each time, so the loop ends.
        text = u"\u2026" + text.substr(std::min<std::size_t>(text.size(), 3));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    SetWindowTextW(label, text.c_str());
    // The root has no parent, so the Up button is disabled there.
    EnableWindow(GetDlgItem(h, kUp), b->folder != u"/");
}

void Fill(HWND h, Browser* b, const std::u16string& select = u"") {
    // entries and the list box are rebuilt together, because Selected and DrawEntry use row
    // numbers as indices into entries. Pointers obtained from Selected are invalid after this.
    ReadFolder(b);
    HWND list = GetDlgItem(h, kList);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    int sel = -1;
    for (std::size_t i = 0; i < b->entries.size(); ++i) {
        const Entry& e = b->entries[i];
        const int at = static_cast<int>(
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str())));
        // The item's data is replaced by the folder flag. Drawing takes the name from entries, so
        // nothing depends on the string pointer passed above.
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), e.folder ? 1 : 0);
        if (!select.empty() && e.name == select) sel = at;
    }
    // Selecting by message sends no LBN_SELCHANGE, so the name field is left alone.
    if (sel >= 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    ShowFolder(h, b);
}

void EnterFolder(HWND h, Browser* b, const std::u16string& folder,
                 const std::u16string& select = u"") {
    // Checked before anything changes, so after the message the browser still shows the old
    // folder.
    if (!IsDir(folder)) {
        MessageBoxW(h, u"Папка недоступна.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    b->folder = Normalize(folder);
    // A typed wildcard belongs to the folder where it was typed; the new one starts with the
    // chosen filter.
    b->typedPattern.clear();
    b->enteredAt = GetTickCount();
    Fill(h, b, select);
}

void GoUp(HWND h, Browser* b) {
    if (b->folder == u"/") return;
    // The folder just left is selected in its parent's list: going up from "/a/b" shows "/a" with
    // "b" marked.
    const std::u16string from = b->folder.substr(b->folder.find_last_of(u'/') + 1);
    EnterFolder(h, b, Parent(b->folder), from);
}

const Entry* Selected(HWND h, Browser* b) {
    // Without a selection the index is negative and the result is null. The pointer refers into
    // entries, so it is good until the next Fill.
    const int i = static_cast<int>(SendDlgItemMessageW(h, kList, LB_GETCURSEL, 0, 0));
    return i >= 0 && i < static_cast<int>(b->entries.size())
               ? &b->entries[static_cast<std::size_t>(i)]
               : nullptr;
}

// Writes the chosen path back as the device does; false ends the dialog with a failure.
void Finish(HWND h, Browser* b, const std::u16string& path) {
    OPENFILENAMEW* o = b->ofn;
    // Counts the terminating zero, as nMaxFile does.
    const std::size_t need = path.size() + 1;
    if (!o->lpstrFile || need > o->nMaxFile) {
        b->error = FNERR_BUFFERTOOSMALL;
        // When the buffer is too small, its first two units receive the needed size, low half
        // first: 70000 is stored as 4464 and 1. accepted stays FALSE, so the caller sees a failure
        // with FNERR_BUFFERTOOSMALL.
        if (o->lpstrFile && o->nMaxFile >= 1) o->lpstrFile[0] = static_cast<WCHAR>(need & 0xFFFF);
        if (o->lpstrFile && o->nMaxFile >= 2)
            o->lpstrFile[1] = static_cast<WCHAR>((need >> 16) & 0xFFFF);
        EndDialog(h, 0);
        return;
    }
    std::copy(path.begin(), path.end(), o->lpstrFile);
    o->lpstrFile[path.size()] = 0;
    const std::size_t slash = path.find_last_of(u'/');
    const std::size_t nameAt = slash == std::u16string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of(u'.');
    o->nFileOffset = static_cast<WORD>(std::min<std::size_t>(nameAt, 0xFFFF));
    // For "/docs/a.txt" the name starts at 6 and the extension at 8. A dot in a folder name or at
    // the start of the file name does not count, and without an extension the value is the
    // position of the terminating zero.
    o->nFileExtension = static_cast<WORD>(std::min<std::size_t>(
        dot != std::u16string::npos && dot > nameAt ? dot + 1 : path.size(), 0xFFFF));
    if (o->lpstrFileTitle && o->nMaxFileTitle > 0) {
        const std::u16string title = path.substr(nameAt);
        // Unlike the path, a title that is too long is simply cut to fit its buffer.
        const std::size_t n = std::min<std::size_t>(title.size(), o->nMaxFileTitle - 1);
        std::copy_n(title.begin(), n, o->lpstrFileTitle);
        o->lpstrFileTitle[n] = 0;
    }
    // Callers count filters from 1, b->filter counts from 0.
    o->nFilterIndex = static_cast<DWORD>(b->filter + 1);
    FD().lastFolder = Parent(path);
    b->accepted = TRUE;
    EndDialog(h, 1);
}

void Accept(HWND h, Browser* b) {
    HWND list = GetDlgItem(h, kList);
    // Runs for the OK command. Spaces around the typed name are dropped before it is looked at.
    std::u16string name = WindowText(GetDlgItem(h, kName));
    while (!name.empty() && name.back() == u' ')
        name.pop_back();
    while (!name.empty() && name.front() == u' ')
        name.erase(name.begin());
    const Entry* sel = Selected(h, b);
    // With the focus on a folder in the list, OK opens that folder even if the name field still
    // holds text. With an empty name, a selected file is taken only while the list has the focus;
    // otherwise there is just a beep.
    if (name.empty() || (GetFocus() == list && sel && sel->folder)) {
        if (sel && sel->folder)
            EnterFolder(h, b, Join(b->folder, sel->name));
        else if (sel && GetFocus() == list)
            Finish(h, b, Join(b->folder, sel->name));
        else
            MessageBeep(0);
        return;
    }
    if (name.find_first_of(u"*?") != std::u16string::npos) { // a wildcard filters the list
        b->typedPattern = name;
        Fill(h, b);
        return;
    }
    std::u16string path;
    if (name[0] == u'/')
        path = name;
    else if (name == u"~" || name.rfind(u"~/", 0) == 0)
        path = Home() + name.substr(1);
    else
        path = Join(b->folder, name);
    // Cleans up what joining may leave, such as the double slash when the home folder is the root.
    path = Normalize(path);
    if (IsDir(path)) {
        // A typed folder is opened, not returned. The field is cleared so that the next OK does
        // not act on the same name again.
        SetDlgItemTextW(h, kName, u"");
        EnterFolder(h, b, path);
        return;
    }
    const std::u16string dir = Parent(path);
    const DWORD flags = b->ofn->Flags;
    // The containing folder has to exist for opening and for saving alike; no folders are created
    // here.
    if (!IsDir(dir)) {
        MessageBoxW(h, (u"Папка не найдена:\n" + dir).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const bool exists = Exists(path);
    // Without OFN_FILEMUSTEXIST the path of a missing file is returned as typed.
    if (!b->save && (flags & OFN_FILEMUSTEXIST) && !exists) {
        MessageBoxW(h, (u"Файл не найден:\n" + path).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (b->save && exists && (flags & OFN_OVERWRITEPROMPT) &&
        MessageBoxW(h, (path + u"\nуже существует. Заменить?").c_str(), u"Сохранить как",
                    MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    if (b->save && b->ofn->lpstrDefExt && b->ofn->lpstrDefExt[0] &&
        path.find(u'.', path.find_last_of(u'/')) == std::u16string::npos)
        path += u"." + std::u16string(b->ofn->lpstrDefExt);
    Finish(h, b, path);
}

void LayoutBrowser(HWND h) {
    RECT c;
    GetClientRect(h, &c);
    const int m = Scaled(4), fh = FontHeight(DialogFont(h));
    // A row grows with the font but keeps a minimum height that a stylus can hit.
    const int rowH = std::max(fh + Scaled(10), Scaled(26));
    const int labelW = Scaled(44);
    const int bw = std::max(Scaled(72), fh * 5);
    auto place = [&](int id, int l, int t, int r, int b) {
        MoveWindow(GetDlgItem(h, id), l, t, r - l, b - t, TRUE);
    };
    int y = m;
    place(kUp, c.right - m - bw, y, c.right - m, y + rowH);
    place(kPath, m, y, c.right - 2 * m - bw, y + rowH);
    // Space for the name, type and button rows with gaps around them: with m = 4 and rowH = 26 it
    // is 94, so the rows start 90 above the bottom and the last one ends 4 above it.
    const int bottomRows = 3 * rowH + 4 * m;
    // The list takes the height that is left, but at least one row, even if it then overlaps the
    // rows below in a very low window.
    place(kList, m, y + rowH + m, c.right - m,
          std::max<int>(y + rowH + m + rowH, c.bottom - bottomRows));
    y = c.bottom - bottomRows + m;
    place(kNameLabel, m, y, m + labelW, y + rowH);
    place(kName, m + labelW, y, c.right - m, y + rowH);
    y += rowH + m;
    place(kTypeLabel, m, y, m + labelW, y + rowH);
    // A combo box's height includes its drop-down list, so five more rows are reserved for that.
    place(kType, m + labelW, y, c.right - m, y + rowH * 6);
    y += rowH + m;
    place(IDCANCEL, c.right - m - bw, y, c.right - m, y + rowH);
    place(IDOK, c.right - 2 * (m + bw), y, c.right - 2 * m - bw, y + rowH);
}

void DrawEntry(const DRAWITEMSTRUCT* d, Browser* b) {
    HDC dc = d->hDC;
    const RECT r = d->rcItem;
    const bool sel = (d->itemState & ODS_SELECTED) != 0;
    FillSolid(dc, r, GetSysColor(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // Drawing can be requested for a row that entries does not have, for instance when the list is
    // empty; then the background is enough.
    if (d->itemID >= b->entries.size()) return;
    const Entry& e = b->entries[d->itemID];
    // The icon is a square a little lower than the row and centred in it: a row of 26 with a
    // Scaled(8) of 8 gives 18, with 4 above and below.
    const int ih = r.bottom - r.top, s = std::max(8, ih - Scaled(8));
    RECT icon{r.left + Scaled(4), r.top + (ih - s) / 2, r.left + Scaled(4) + s,
              r.top + (ih - s) / 2 + s};
    if (e.folder) {
        // A folder: a tab on a wider body.
        FillSolid(dc, {icon.left, icon.top + s / 8, icon.left + s / 2, icon.top + s / 4 + 1},
                  RGB(0xC8, 0x96, 0x20));
        FillSolid(dc, {icon.left, icon.top + s / 4, icon.right, icon.bottom - s / 8},
                  RGB(0xF0, 0xC0, 0x40));
        FrameSolid(dc, {icon.left, icon.top + s / 4, icon.right, icon.bottom - s / 8},
                   RGB(0xA0, 0x78, 0x10));
    } else {
        // A page with a few lines of text.
        RECT page{icon.left + s / 6, icon.top, icon.right - s / 6, icon.bottom};
        FillSolid(dc, page, RGB(0xFF, 0xFF, 0xFF));
        FrameSolid(dc, page, RGB(0x70, 0x70, 0x70));
        for (int k = 1; k <= 3; ++k) {
            const int y = page.top + k * s / 5;
            FillSolid(dc, {page.left + 2, y, page.right - 2, y + 1}, RGB(0x90, 0x90, 0x90));
        }
    }
    RECT tr{icon.right + Scaled(6), r.top, r.right - Scaled(2), r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // DT_NOPREFIX shows an '&' in a file name as it is instead of underlining the next letter.
    DrawTextW(dc, e.name.c_str(), static_cast<int>(e.name.size()), &tr,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // Drawn last so that the icon and the text do not cover it.
    if (d->itemState & ODS_FOCUS) DrawFocus(dc, r);
}

// A tap on a folder opens it (once the stylus is up); Backspace goes up a folder.
LRESULT ListSubclass(HWND h, UINT msg, WPARAM w, LPARAM l) {
    HWND dlg = GetParent(h);
    auto* b = reinterpret_cast<Browser*>(GetWindowLongPtrW(dlg, DWL_USER));
    if (!b) return 0;
    // Backspace is not passed on, so the list box does not treat it as a character as well.
    if (msg == WM_CHAR && w == 0x08) {
        GoUp(dlg, b);
        return 0;
    }
    // The list box handles the message first, so the selection read below already reflects this
    // tap.
    const LRESULT r = CallWindowProcW(b->listProc, h, msg, w, l);
    if (msg == WM_LBUTTONDOWN)
        b->pressedItem = static_cast<int>(SendMessageW(h, LB_GETCURSEL, 0, 0));
    if (msg == WM_LBUTTONUP && b->pressedItem >= 0) {
        const LRESULT hit = SendMessageW(h, LB_ITEMFROMPOINT, 0, l);
        const Entry* e = Selected(dlg, b);
        // The folder opens only if the stylus comes up on the row where it went down; a nonzero
        // high word means that the point is outside the list. Sliding to another row therefore
        // cancels the tap.
        if (!HIWORD(hit) && static_cast<int>(LOWORD(hit)) == b->pressedItem && e && e->folder)
            PostMessageW(dlg, kEnterFolder, 0, 0);
        b->pressedItem = -1;
    }
    return r;
}

// The work area above the soft keys: the bar of the window below stays on screen while the
// browser is open, and the browser's own buttons at its bottom must not lie under it.
RECT BrowserArea() {
    RECT r = WorkArea();
    for (HWND w : WM().topLevels)
        if ((Wnd(w)->style & WS_VISIBLE) && shell::IsClass(w, shell::kMenuBarClass))
            r.bottom = std::max(r.top, std::min(r.bottom, Wnd(w)->rect.top));
    return r;
}

INT_PTR BrowserProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Null until WM_INITDIALOG has stored the pointer, which is why the other cases test b first.
    auto* b = reinterpret_cast<Browser*>(GetWindowLongPtrW(h, DWL_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        b = reinterpret_cast<Browser*>(l);
        // Stored before the window is moved and children are created, since both can send messages
        // back to this procedure.
        SetWindowLongPtrW(h, DWL_USER, l);
        const RECT wa = BrowserArea();
        MoveWindow(h, wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top, FALSE);
        // The children start with no size; LayoutBrowser places them further down. Their order of
        // creation is also the Tab order.
        const RECT z{0, 0, 0, 0};
        CreateChild(h, WC_STATIC, u"", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE, z, kPath);
        CreateChild(h, WC_BUTTON, u"Вверх", BS_PUSHBUTTON | WS_TABSTOP, z, kUp);
        HWND list = CreateChild(h, WC_LISTBOX, nullptr,
                                LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT |
                                    WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP,
                                z, kList);
        CreateChild(h, WC_STATIC, u"Имя:", SS_LEFT | SS_CENTERIMAGE, z, kNameLabel);
        CreateChild(h, WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, z,
                    kName);
        CreateChild(h, WC_STATIC, u"Тип:", SS_LEFT | SS_CENTERIMAGE, z, kTypeLabel);
        HWND type = CreateChild(h, WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP,
                                z, kType);
        CreateChild(h, WC_BUTTON, u"ОК", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, z, IDOK);
        CreateChild(h, WC_BUTTON, u"Отмена", BS_PUSHBUTTON | WS_TABSTOP, z, IDCANCEL);
        if (!list || !type || !GetDlgItem(h, IDCANCEL)) {
            b->error = CDERR_INITIALIZATION;
            EndDialog(h, 0);
            return FALSE;
        }
        // From here on the list's messages go through ListSubclass, which needs both DWL_USER and
        // listProc.
        b->listProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ListSubclass)));
        // Added in the order of b->filters to a box without sorting, so the row chosen there is
        // the index of the filter.
        for (const Filter& f : b->filters)
            SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
        SendMessageW(type, CB_SETCURSEL, static_cast<WPARAM>(b->filter), 0);
        LayoutBrowser(h);
        // The initial name: what the caller put into the buffer, without its folder.
        const OPENFILENAMEW* o = b->ofn;
        std::u16string initial;
        if (o->lpstrFile)
            for (DWORD i = 0; i < o->nMaxFile && o->lpstrFile[i]; ++i)
                initial += o->lpstrFile[i];
        const std::size_t slash = initial.find_last_of(u'/');
        const std::u16string initialName =
            slash == std::u16string::npos ? initial : initial.substr(slash + 1);
        // If the file is in the starting folder and passes the filter, its row is selected as
        // well.
        Fill(h, b, initialName);
        SetDlgItemTextW(h, kName, initialName.c_str());
        // Saving, or opening with a suggested name, starts in the name field with its text
        // selected, so typing replaces it. Otherwise the list gets the focus, with its first row
        // selected for the keys.
        HWND first = b->save || !initialName.empty() ? GetDlgItem(h, kName) : list;
        if (first == list && SendMessageW(list, LB_GETCURSEL, 0, 0) < 0 && !b->entries.empty())
            SendMessageW(list, LB_SETCURSEL, 0, 0);
        if (first != list) SendMessageW(first, EM_SETSEL, 0, -1);
        SetFocus(first);
        // FALSE tells the dialog manager that the focus has been set here and must not be moved.
        return FALSE;
    }
    case WM_SIZE:
        if (b) LayoutBrowser(h), ShowFolder(h, b);
        return TRUE;
    case WM_DRAWITEM:
        if (b && w == kList) DrawEntry(reinterpret_cast<const DRAWITEMSTRUCT*>(l), b);
        return TRUE;
    case kEnterFolder:
        if (b) {
            const Entry* e = Selected(h, b);
            // The selection is read again because it may have changed since the message was
            // posted.
            if (e && e->folder) EnterFolder(h, b, Join(b->folder, e->name));
        }
        return TRUE;
    case WM_COMMAND: {
        if (!b) return FALSE;
        const int id = LOWORD(w), code = HIWORD(w);
        if (id == IDOK)
            Accept(h, b);
        else if (id == IDCANCEL)
            EndDialog(h, 0);
        else if (id == kUp && code == BN_CLICKED)
            GoUp(h, b);
        else if (id == kType && code == CBN_SELCHANGE) {
            const int f = static_cast<int>(SendDlgItemMessageW(h, kType, CB_GETCURSEL, 0, 0));
            if (f >= 0 && f < static_cast<int>(b->filters.size())) {
                b->filter = f;
                // ReadFolder prefers a typed wildcard, so it has to go or the new filter would
                // have no effect.
                b->typedPattern.clear();
                Fill(h, b);
            }
        } else if (id == kList && code == LBN_SELCHANGE) {
            const Entry* e = Selected(h, b);
            // Selecting a folder leaves the name alone, so a name typed for saving survives moving
            // through folders.
            if (e && !e->folder) SetDlgItemTextW(h, kName, e->name.c_str());
        } else if (id == kList && code == LBN_DBLCLK) {
            const Entry* e = Selected(h, b);
            // The first tap of a double tap may open a folder, and the second then lands on a file
            // of the new list. With a double-click time of 500, a double tap 300 after the folder
            // was opened is ignored.
            if (e && !e->folder && GetTickCount() - b->enteredAt > GetDoubleClickTime())
                Finish(h, b, Join(b->folder, e->name));
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL Run(LPOPENFILENAMEW ofn, bool save) {
    // Reset before the checks, so CommDlgExtendedError reports on the latest call and not on an
    // earlier one.
    FD().lastError = 0;
    OnDeviceStop(ResetFileDialogs);
    if (!ofn) {
        FD().lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->lStructSize < 76) {
        FD().lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // A null owner is allowed; a handle that is no longer a window is refused.
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner)) {
        FD().lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    Browser b;
    b.ofn = ofn;
    b.save = save;
    b.filters = ParseFilters(ofn->lpstrFilter);
    // Filters are numbered from 1, so 2 selects index 1; 0 or a number beyond the list selects the
    // first.
    b.filter = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= b.filters.size()
                   ? static_cast<int>(ofn->nFilterIndex) - 1
                   : 0;
    // Where to start: the folder asked for, the folder of the given name, the folder of the
    // last accepted file, the home folder.
    std::u16string initial;
    if (ofn->lpstrFile)
        for (DWORD i = 0; i < ofn->nMaxFile && ofn->lpstrFile[i]; ++i)
            initial += ofn->lpstrFile[i];
    std::vector<std::u16string> candidates;
    // A relative folder is passed over, because Normalize would turn it into one below the root.
    if (ofn->lpstrInitialDir && ofn->lpstrInitialDir[0] == u'/')
        candidates.push_back(ofn->lpstrInitialDir);
    if (initial.find(u'/') != std::u16string::npos && initial[0] == u'/')
        candidates.push_back(Parent(initial));
    if (!FD().lastFolder.empty()) candidates.push_back(FD().lastFolder);
    b.folder = Home();
    // The first candidate that exists wins, so a missing folder falls through to the next one and
    // in the end to the home folder.
    for (const auto& c : candidates)
        if (IsDir(c)) {
            b.folder = Normalize(c);
            break;
        }
    LPCWSTR title = ofn->lpstrTitle ? ofn->lpstrTitle : save ? u"Сохранить как" : u"Открыть";
    // b is handed over by address. It has to outlive the window, which holds because
    // RunModalDialog below returns before b goes out of scope.
    HWND dlg = CreatePlainDialog(ofn->hwndOwner, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, title,
                                 BrowserProc, reinterpret_cast<LPARAM>(&b));
    if (!dlg) {
        FD().lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    RunModalDialog(dlg, ofn->hwndOwner);
    FD().lastError = b.error;
    return b.accepted;
}

} // namespace
} // namespace detail

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) {
    return detail::Run(ofn, false);
}
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) {
    return detail::Run(ofn, true);
}
// After a call returned FALSE, 0 means that the user cancelled; another value says why the dialog
// failed.
DWORD CommDlgExtendedError() {
    return detail::FD().lastError;
}

} // namespace ce
