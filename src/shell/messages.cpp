// Error texts and the shell's two message boxes. The boxes read their text and caption from
// two slots that ShowMessage fills just before it opens them (only one box is open at a time).
#include "shell/messages.h"

#include "resources/ids.h"
#include "shell/shell.h"

#include "platform/win.h"

namespace wf {

using namespace ce;

namespace {

const WCHAR* g_messageText = nullptr;
const WCHAR* g_messageCaption = nullptr;

HFONT SystemFont() {
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void SetTextAndCaption(HWND dlg) {
    HWND text = GetDlgItem(dlg, res::IdMessageText);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(SystemFont()), 0);
    if (g_messageText) SetWindowTextW(text, g_messageText);
    if (g_messageCaption) SetWindowTextW(dlg, g_messageCaption);
}

int Width(const RECT& r) {
    return r.right - r.left;
}

// A box wider than its owner (a small screen) is narrowed to the owner's width, so that it is
// never cut at both sides.
int FitWidth(int box, int owner) {
    return owner > 0 && box > owner ? owner : box;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

constexpr int kTextMargin = 4;

// The height the message's text takes when it is wrapped as its control shows it.
int WrappedTextHeight(HWND text, int width) {
    if (!g_messageText || !g_messageText[0] || width <= 0) return 0;
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, SystemFont());
    RECT r{0, 0, width, 0};
    DrawTextW(dc, g_messageText, -1, &r, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    return Height(r);
}

// Places the controls of the Yes/No/Cancel box in its client area: the three buttons in three
// equal columns near the bottom, the text above them.
void LayOutYesNoCancel(HWND dlg, HWND text, int) {
    RECT client;
    GetClientRect(dlg, &client);
    const int W = Width(client), H = Height(client);
    int cancelTop = H;
    const int ids[3] = {IDYES, IDNO, IDCANCEL};
    for (int i = 0; i < 3; ++i) {
        HWND b = GetDlgItem(dlg, ids[i]);
        RECT br;
        GetClientRect(b, &br);
        const int w = Width(br), bh = Height(br);
        const int top = H - static_cast<int>(1.4 * bh);
        const int x = (i * W) / 3 + (W / 3 - w) / 2;
        MoveWindow(b, x, top, w, bh, TRUE);
        if (ids[i] == IDCANCEL) cancelTop = top;
    }
    const int top = H / 5 < 24 ? H / 5 : 24;
    RECT tr;
    GetClientRect(text, &tr);
    MoveWindow(text, 0, top, Width(tr) < W ? Width(tr) : W, cancelTop - top, TRUE);
}

// Places the controls of the OK box after its height changed by grown pixels: the text takes
// the new room, the button moves down with the bottom edge.
void LayOutOk(HWND dlg, HWND text, int grown) {
    for (HWND c : {text, GetDlgItem(dlg, IDOK)}) {
        RECT r;
        GetWindowRect(c, &r);
        POINT at{r.left, r.top};
        ScreenToClient(dlg, &at);
        if (c == text)
            MoveWindow(c, at.x, at.y, Width(r), Height(r) + grown, TRUE);
        else
            MoveWindow(c, at.x, at.y + grown, Width(r), Height(r), TRUE);
    }
}

// A box whose text needs more lines than its text control shows grows by what is missing (up
// to its owner's height, or the screen's) and stays centred on the owner's size: a long message
// or a narrow screen would otherwise cut the text's last lines. margin: pixels kept free below
// the text in its control (the Yes/No/Cancel text reaches down to the buttons).
template <typename LayOut>
void GrowForText(HWND dlg, HWND text, HWND owner, int margin, LayOut layOut) {
    for (int pass = 0; pass < 3; ++pass) {
        RECT tr, d;
        GetClientRect(text, &tr);
        const int missing = WrappedTextHeight(text, Width(tr)) + margin - Height(tr);
        if (missing <= 0) return;
        GetWindowRect(dlg, &d);
        RECT o{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner) GetWindowRect(owner, &o);
        const int h = Height(d) + missing < Height(o) ? Height(d) + missing : Height(o);
        if (h <= Height(d)) return;
        const int y = owner ? (Height(o) - h) / 2 : d.top;
        // The controls keep their places in the client area while the box moves.
        MoveWindow(dlg, d.left, y, Width(d), h, FALSE);
        layOut(dlg, text, h - Height(d));
    }
}

INT_PTR OkBoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        HWND owner = GetParent(dlg);
        SetTextAndCaption(dlg);
        if (owner) {
            // Centred on the owner's size; the owner's own position is not added.
            RECT o, d;
            GetWindowRect(owner, &o);
            GetWindowRect(dlg, &d);
            const int w = FitWidth(Width(d), Width(o));
            MoveWindow(dlg, (Width(o) - w) / 2, (Height(o) - Height(d)) / 2, w, Height(d), FALSE);
            if (w < Width(d)) {
                // Narrowed to a small screen: the text and the button stay inside.
                RECT client, button;
                GetClientRect(dlg, &client);
                HWND ok = GetDlgItem(dlg, IDOK), text = GetDlgItem(dlg, res::IdMessageText);
                GetWindowRect(ok, &button);
                POINT at{button.left, button.top};
                ScreenToClient(dlg, &at);
                MoveWindow(ok, (client.right - Width(button)) / 2, at.y, Width(button),
                           Height(button), TRUE);
                GetWindowRect(text, &button);
                at = {button.left, button.top};
                ScreenToClient(dlg, &at);
                MoveWindow(text, 0, at.y, client.right, Height(button), TRUE);
            }
        }
        GrowForText(dlg, GetDlgItem(dlg, res::IdMessageText), owner, 0, LayOutOk);
        return TRUE;
    }
    // Escape and the close box dismiss the box too, with the same answer as its one button.
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    return FALSE;
}

INT_PTR YesNoCancelProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        HWND owner = GetParent(dlg);
        HWND text = GetDlgItem(dlg, res::IdMessageText);
        SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(SystemFont()), 0);
        int tw = 0, th = 0;
        if (g_messageText) {
            HDC dc = GetDC(text);
            HGDIOBJ old = SelectObject(dc, SystemFont());
            SIZE size{};
            GetTextExtentExPointW(dc, g_messageText, static_cast<int>(wcslen(g_messageText)), -1,
                                  nullptr, nullptr, &size);
            SelectObject(dc, old);
            ReleaseDC(text, dc);
            tw = size.cx;
            th = size.cy;
            SetWindowTextW(text, g_messageText);
        }
        if (g_messageCaption) SetWindowTextW(dlg, g_messageCaption);
        if (owner) {
            RECT o, d;
            GetWindowRect(owner, &o);
            GetWindowRect(dlg, &d);
            const int dw = FitWidth(Width(d), Width(o)), dh = Height(d);
            // One more text line for each full dialog width the text covers.
            int h = (dw > 0 ? tw / dw : 0) * th + dh;
            if (h > Height(o)) h = Height(o);
            MoveWindow(dlg, (Width(o) - dw) / 2, (Height(o) - h) / 2, dw, h, FALSE);
        }
        LayOutYesNoCancel(dlg, text, 0);
        GrowForText(dlg, text, owner, kTextMargin, LayOutYesNoCancel);
        return TRUE;
    }
    if (msg == WM_COMMAND) {
        const int id = LOWORD(wParam);
        if (id == IDYES || id == IDNO || id == IDCANCEL) {
            EndDialog(dlg, id);
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace

const WCHAR* ErrorCodeText(int code) {
    switch (code) {
    case ErrNoMemory:
        return u"Ошибка выделения памяти!";
    case ErrSeek:
        return u"Ошибка перемещения в файле!";
    case ErrSaveFile:
        return u"Невозможно сохранить файл!";
    case ErrInit:
        return u"Ошибка инициализации";
    case ErrCopy:
        return u"Ошибка копирования";
    case ErrSearch:
        return u"Ошибка поиска!";
    case ErrTooManyDocuments:
        return u"Слишком много открытых документов!";
    case ErrOpenFile:
        return u"Невозможно открыть файл!";
    case ErrCreateBrush:
        return u"Невозможно создать кисть!";
    case ErrRegisterClass:
        return u"Невозможно зарегистрировать класс окна!";
    case ErrAssociate:
        return u"Невозможно ассоциировать расширение!";
    case ErrDeassociate:
        return u"Невозможно деассоциировать расширение!";
    case ErrExtendMenu:
        return u"Невозможно дополнить меню!";
    case ErrSaveSettings:
        return u"Невозможно сохранить настройки!";
    case ErrSaveRecent:
        return u"Невозможно сохранить недавние";
    case ErrApplyFont:
        return u"Невозможно применить шрифт!";
    case ErrQuickInsertMenu:
        return u"Были ошибки во время сохдания меню вставки";
    default:
        return nullptr;
    }
}

INT_PTR ShowErrorCode(HWND owner, int code) {
    const WCHAR* text = ErrorCodeText(code);
    if (!text) return 0;
    return ShowMessage(owner, text, code == ErrSaveSettings ? u"Предупреждение" : u"Ошибка",
                       MessageKindOk);
}

DWORD ShowSystemError(DWORD error) {
    if (error == 0) return 0;
    WCHAR* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0,
                   reinterpret_cast<LPWSTR>(&text), 32, nullptr);
    MessageBoxW(mainState.mainWindow, text ? text : u"", u"Error", MB_OK);
    if (text) LocalFree(text);
    return error;
}

INT_PTR ShowMessage(HWND owner, const WCHAR* text, const WCHAR* caption, int kind) {
    const WCHAR* name = nullptr;
    DLGPROC proc = nullptr;
    if (kind == MessageKindOk) {
        name = res::DlgMessageOk;
        proc = OkBoxProc;
    } else if (kind == MessageKindYesNoCancel) {
        name = res::DlgMessageYesNoCancel;
        proc = YesNoCancelProc;
    } else {
        return 0;
    }
    HRSRC found = FindResourceW(mainState.instance, name, RT_DIALOG);
    const auto* tmpl =
        found
            ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(mainState.instance, found)))
            : nullptr;
    if (!tmpl) return -1;
    const WCHAR* savedText = g_messageText;
    const WCHAR* savedCaption = g_messageCaption;
    g_messageText = text;
    g_messageCaption = caption;
    const INT_PTR result = DialogBoxIndirectParamW(mainState.instance, tmpl, owner, proc, 0);
    g_messageText = savedText;
    g_messageCaption = savedCaption;
    return result;
}

} // namespace wf
