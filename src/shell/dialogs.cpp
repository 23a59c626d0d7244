// The modeless find and replace dialogs with the FindRequest they fill, the go-to-line dialog and
// the full-screen About box.
#include "shell/dialogs.h"

#include "platform/aygshell.h"
#include "platform/controls.h"
#include "platform/kernel.h"
#include "platform/wcrt.h"
#include "platform/win.h"
#include "records/edm.h"
#include "resources/feature_ids.h"
#include "resources/ids.h"
#include "shell/shell.h"

namespace wf {
namespace {

using namespace ce;

// Runs the find, replace, go-to-line and About dialogs. OpenFindDialog prepares the one shared
// FindRequest and creates a modeless dialog; its procedure copies the controls into the request
// and sends it to the owner, which does the work. The go-to-line dialog speaks to the editor
// directly and is modal, as is the About box. The shared request allows one find or replace dialog
// at a time.
constexpr std::uint32_t FindTextUnits = 128;

// One request and three text buffers for the whole run: each dialog finds its last text again.
FindRequest findRequest;
// The find dialog and the replace dialog remember their search texts separately. Each buffer holds
// 127 characters and a terminator.
WCHAR findText[FindTextUnits];
WCHAR replaceFindText[FindTextUnits];
WCHAR replaceText[FindTextUnits];
// The screen top of the open find dialog where it was created.
int findDialogHome = 0;

// Null when the resource is missing, which the callers take as a reason to open nothing. The
// template belongs to the module and is not freed.
const DLGTEMPLATE* Template(const WCHAR* name) {
    HRSRC r = FindResourceW(mainState.instance, name, RT_DIALOG);
    if (!r) return nullptr;
    return static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(mainState.instance, r)));
}

LRESULT Editor(UINT msg, WPARAM w = 0, LPARAM l = 0) {
    return SendMessageW(mainState.editor, msg, w, l);
}

// Centres a dialog on the owner's size without resizing it.
void CentreOnOwner(HWND dialog) {
    HWND owner = GetParent(dialog);
    if (!owner) return;
    RECT o, d;
    GetWindowRect(owner, &o);
    GetWindowRect(dialog, &d);
    const int w = d.right - d.left, h = d.bottom - d.top;
    MoveWindow(dialog, ((o.right - o.left) - w) / 2, ((o.bottom - o.top) - h) / 2, w, h, TRUE);
}

// Gives the options alone; the caller adds the action bit. The flags are rebuilt for each request,
// so no earlier action stays set. Searching up is the absence of FIND_DOWN.
std::uint32_t FindOptions(HWND dialog) {
    std::uint32_t flags = 0;
    if (IsDlgButtonChecked(dialog, res::IdMatchCase)) flags |= FIND_MATCH_CASE;
    if (IsDlgButtonChecked(dialog, res::IdWholeWord)) flags |= FIND_WHOLE_WORD;
    if (IsDlgButtonChecked(dialog, res::IdDown)) flags |= FIND_DOWN;
    return flags;
}

// The find dialog stays above the text; where it covers the caret's row (the match just found,
// or the selection it opened with) it moves out of the way: back to where it opened, else to the
// bottom of the editor, else to its top. The editor's rows are as high as its font.
void KeepCaretInSight(HWND dialog) {
    HWND editor = mainState.editor;
    if (!dialog || !IsWindow(dialog) || !editor) return;
    DocumentPosition pos{};
    if (Editor(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&pos),
               Editor(EDM_GET_CURRENT_DOCUMENT)) != 0)
        return;
    ViewSettings view{};
    Editor(EDM_GET_VIEW_SETTINGS, reinterpret_cast<WPARAM>(&view));
    TEXTMETRICW tm{};
    HDC dc = GetDC(editor);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, view.font);
    GetTextMetricsW(dc, &tm);
    // The view's font must be out of the device context before the context is released.
    SelectObject(dc, old);
    ReleaseDC(editor, dc);
    RECT e;
    GetWindowRect(editor, &e);
    // A height of at least 1 keeps the row from being empty in the overlap test.
    const int rowHeight = tm.tmHeight > 0 ? tm.tmHeight : 1;
    const int rowTop = e.top + (pos.displayLine - pos.topLine) * rowHeight;
    const int rowBottom = rowTop + rowHeight;
    if (rowBottom <= e.top || rowTop >= e.bottom) return; // not on the screen
    RECT d;
    GetWindowRect(dialog, &d);
    const int height = d.bottom - d.top;
    // Edges that merely touch do not count as covering: a dialog whose top is at 98 leaves a row
    // ending at 98 visible.
    auto covers = [&](int top) { return top < rowBottom && top + height > rowTop; };
    if (!covers(d.top)) return;
    // The first place that clears the row wins. For a row from 82 to 98 and a dialog 60 high, a
    // home of 60 still covers it, so an editor bottom of 300 puts the dialog at 240. A negative
    // top is skipped, as the title would leave the screen. If no place fits, the dialog stays.
    for (const int top :
         {findDialogHome, static_cast<int>(e.bottom) - height, static_cast<int>(e.top)}) {
        if (covers(top) || top < 0) continue;
        MoveWindow(dialog, d.left, top, d.right - d.left, height, TRUE);
        return;
    }
}

// Sent, not posted: the owner has handled the request on return, so KeepCaretInSight, called next,
// sees the caret where the search left it.
void Notify(FindRequest* q) {
    SendMessageW(q->owner, MWM_FIND_NOTIFY, 0, reinterpret_cast<LPARAM>(q));
}

// Serves both dialogs and tells them apart by the replacement buffer, which OpenFindDialog must
// therefore set before creating the window.
INT_PTR FindDialogProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    FindRequest* q = &findRequest;
    const bool replacing = q->replaceText != nullptr;
    // The edit takes exactly as many characters as the buffer passes on to the search.
    const int findUnits = static_cast<int>(q->findTextBytes / 2);
    switch (msg) {
    case WM_INITDIALOG: {
        CheckRadioButton(h, res::IdUp, res::IdDown,
                         (q->flags & FIND_DOWN) ? res::IdDown : res::IdUp);
        CheckDlgButton(h, res::IdMatchCase, (q->flags & FIND_MATCH_CASE) ? BST_CHECKED : 0);
        CheckDlgButton(h, res::IdWholeWord, (q->flags & FIND_WHOLE_WORD) ? BST_CHECKED : 0);
        SendDlgItemMessageW(h, res::IdEdit1, EM_LIMITTEXT, findUnits - 1, 0);
        if (replacing)
            SendDlgItemMessageW(h, res::IdEdit2, EM_LIMITTEXT, q->replaceTextBytes / 2 - 1, 0);
        // A selection takes precedence over the remembered text. It is used if it lies within one
        // line and fits the buffer: 127 units pass, 128 do not.
        if (Editor(EDM_HAS_SELECTION, Editor(EDM_GET_CURRENT_DOCUMENT)) > 0) {
            WCHAR* selected = nullptr;
            Editor(EDM_GET_SELECTED_TEXT, reinterpret_cast<WPARAM>(&selected));
            if (selected && !wcspbrk(selected, u"\r\n") &&
                wcslen(selected) < static_cast<std::size_t>(findUnits))
                SetDlgItemTextW(h, res::IdEdit1, selected);
            free(selected); // the selected-text copy is the runtime heap's
        } else {
            SetDlgItemTextW(h, res::IdEdit1, q->findText);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(w)) {
        case IDOK: // Enter: the default button
        case res::IdFindNext:
            q->flags = FIND_NEXT | FindOptions(h);
            // An empty search text sends no request.
            if (GetDlgItemTextW(h, res::IdEdit1, q->findText, findUnits) > 0) {
                Notify(q);
                KeepCaretInSight(h);
            }
            return TRUE;
        case res::IdReplace:
        case res::IdReplaceAll:
            if (!replacing) return TRUE;
            q->flags =
                (LOWORD(w) == res::IdReplace ? FIND_REPLACE : FIND_REPLACE_ALL) | FindOptions(h);
            if (GetDlgItemTextW(h, res::IdEdit1, q->findText, findUnits) == 0) return TRUE;
            // The length is not tested here, unlike that of the search text: an empty replacement
            // is a valid request.
            GetDlgItemTextW(h, res::IdEdit2, q->replaceText,
                            static_cast<int>(q->replaceTextBytes / 2));
            Notify(q);
            KeepCaretInSight(h);
            return TRUE;
        case IDCANCEL: // Escape closes the dialog, as its cancel button does
        case res::IdFindCancel:
            SendMessageW(h, WM_CLOSE, 0, 0);
            return TRUE;
        case res::IdMatchCase:
        case res::IdWholeWord:
            // The check is flipped by hand, so these boxes must not be automatic ones in the
            // template, or each click would flip them twice.
            CheckDlgButton(h, LOWORD(w), IsDlgButtonChecked(h, LOWORD(w)) ? 0 : BST_CHECKED);
            return TRUE;
        case res::IdUp:
        case res::IdDown:
            CheckRadioButton(h, res::IdUp, res::IdDown, LOWORD(w));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(h);
        // Replaces all flags, so the owner sees the closing notice without a leftover search
        // action. The request is static and stays valid after the window is destroyed.
        q->flags = FIND_CLOSING;
        Notify(q);
        return TRUE;
    }
    return FALSE;
}

// Works in real or display lines as CaretPos chooses, both when filling the controls and when
// reading them back. The numbers shown and typed count from 0, as the editor's do.
INT_PTR GotoLineProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        const bool real = settings.CaretPos == 1;
        const LRESULT doc = Editor(EDM_GET_CURRENT_DOCUMENT);
        DocumentInfo info{};
        info.mask = real ? InfoRealLineCount : InfoDisplayLineCount;
        Editor(EDM_GET_DOCUMENT_INFO, reinterpret_cast<WPARAM>(&info), doc);
        DocumentPosition pos{};
        Editor(EDM_GET_POSITION, reinterpret_cast<WPARAM>(&pos), Editor(EDM_GET_CURRENT_DOCUMENT));
        const std::uint32_t lines = real ? info.realLineCount : info.displayLineCount;
        WCHAR prompt[64];
        // A document of 120 lines shows "0 - 119"; a count of 0 shows 0 as the upper end instead
        // of wrapping.
        swprintf(prompt, 64, u"%s%u):", u"Введите номер строки(0 - ", lines ? lines - 1 : 0);
        SetDlgItemTextW(h, res::IdGotoPrompt, prompt);
        SetDlgItemInt(h, res::IdEdit1, static_cast<UINT>(real ? pos.realLine : pos.displayLine),
                      FALSE);
        CentreOnOwner(h);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(w) == IDOK) {
            // Without a success flag, empty or unreadable input comes back as 0 and leads to the
            // first line.
            const UINT line = GetDlgItemInt(h, res::IdEdit1, nullptr, FALSE);
            DocumentPosition pos{};
            UINT mode;
            if (settings.CaretPos == 1) {
                pos.realLine = static_cast<std::int32_t>(line);
                mode = PositionByRealLine;
            } else {
                pos.displayLine = static_cast<std::int32_t>(line);
                mode = PositionByDisplayLine;
            }
            Editor(EDM_SET_POSITION, reinterpret_cast<WPARAM>(&pos), mode);
            Editor(EDM_SHOW_CARET);
            EndDialog(h, 0);
            return TRUE;
        }
        if (LOWORD(w) == IDCANCEL) {
            EndDialog(h, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

INT_PTR AboutProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        SHINITDLGINFO info{};
        info.dwMask = SHIDIM_FLAGS;
        info.hDlg = h;
        info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_EMPTYMENU;
        SHInitDialog(&info);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
            EndDialog(h, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

// Starts each time with the direction down and both boxes clear; just the texts survive from the
// last use. Returns null when the template is missing or the window cannot be created.
HWND OpenFindDialog(bool replace) {
    findRequest = {};
    findRequest.size = 28;
    findRequest.owner = mainState.mainWindow;
    findRequest.findText = replace ? replaceFindText : findText;
    findRequest.findTextBytes = FindTextUnits * 2;
    if (replace) {
        findRequest.replaceText = replaceText;
        findRequest.replaceTextBytes = FindTextUnits * 2;
    }
    // Set before the window is created, because WM_INITDIALOG arrives during creation and reads
    // the request.
    findRequest.flags = FIND_DOWN;
    const DLGTEMPLATE* t = Template(replace ? res::DlgReplace : res::DlgFind);
    if (!t) return nullptr;
    HWND dialog =
        CreateDialogIndirectParamW(mainState.instance, t, findRequest.owner, FindDialogProc, 0);
    if (dialog) {
        RECT r;
        GetWindowRect(dialog, &r);
        // Recorded before KeepCaretInSight may move the dialog, so that later searches can bring
        // it back here.
        findDialogHome = r.top;
        KeepCaretInSight(dialog);
    }
    return dialog;
}

void ShowGoToLineDialog() {
    if (const DLGTEMPLATE* t = Template(res::DlgGotoLine))
        DialogBoxIndirectParamW(mainState.instance, t, mainState.mainWindow, GotoLineProc, 0);
}

void ShowAboutDialog() {
    // Remembered up front because the command toggles the state. The dialog is modal, so the
    // second toggle, back to full screen, comes after it has closed.
    const bool fullScreen = mainState.FullScreen != 0;
    if (fullScreen) SendMessageW(mainState.mainWindow, WM_COMMAND, res::CmdFullScreen, 0);
    if (const DLGTEMPLATE* t = Template(res::DlgAbout))
        DialogBoxIndirectParamW(mainState.instance, t, mainState.mainWindow, AboutProc, 0);
    if (fullScreen) SendMessageW(mainState.mainWindow, WM_COMMAND, res::CmdFullScreen, 0);
}

} // namespace wf
