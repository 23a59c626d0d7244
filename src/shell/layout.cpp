// Screen layout of the main window: work area, full screen, status bar and progress bar.
#include "shell/layout.h"

#include "records/edm.h"
#include "shell/shell.h"

#include "platform/win.h"

namespace wf {

using namespace ce;

namespace {

// Divides the main window between the editor and two optional bars, and keeps the bars' contents
// current. FitToWorkArea sizes the window itself; when it reports no move, its callers run
// RelayoutMainWindow themselves, as no WM_SIZE will do it. RelayoutMainWindow stacks the bars from
// the bottom up and gives the editor the rest. The window handles, label widths and last shown
// numbers live in mainState, where a null handle means that the bar does not exist. The editor
// feeds the bars through UpdateStatusBar and the two progress callbacks.
constexpr WCHAR kLineLabel[] = u"Строка: ";
constexpr WCHAR kIndexLabel[] = u"Индекс: ";

// Made with no size; LayoutStatusBar gives the control its place later.
HWND MakeStatic(HWND parent, DWORD style, const WCHAR* text) {
    return CreateWindowExW(0, u"STATIC", text, style, 0, 0, 0, 0, parent, nullptr,
                           mainState.instance, nullptr);
}

void SetNumber(HWND h, std::uint32_t value) {
    // The largest value, 4294967295, takes ten digits and the final zero, so 16 units are enough.
    WCHAR buf[16];
    swprintf(buf, 16, u"%u", value);
    SetWindowTextW(h, buf);
}

} // namespace

int StatusBarHeight() {
    // The fraction is cut off: a character height of 16 gives 19 here and 8 for the progress bar.
    return static_cast<int>(1.2 * mainState.systemCharHeight);
}

int ProgressBarHeight() {
    return static_cast<int>(0.5 * mainState.systemCharHeight);
}

bool FitToWorkArea(bool fullScreen) {
    RECT window, bar;
    HWND menuBar = SHFindMenuBar(mainState.mainWindow);
    // A missing menu bar also answers false, so the caller still lays out the client area at its
    // present size.
    if (!GetWindowRect(mainState.mainWindow, &window) || !menuBar || !GetWindowRect(menuBar, &bar))
        return false;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The menu bar's height is taken off the bottom: a work area from 26 to 320 with a bar from
    // 294 to 320 gives a window from 26 to 294, or from 0 to 294 in full screen.
    RECT target{work.left, fullScreen ? 0 : work.top, work.right,
                work.bottom - (bar.bottom - bar.top)};
    if (EqualRect(&target, &window)) return false;
    MoveWindow(mainState.mainWindow, target.left, target.top, target.right - target.left,
               target.bottom - target.top, FALSE);
    return true;
}

void RelayoutMainWindow(bool afterInputPanel) {
    RECT client;
    GetClientRect(mainState.mainWindow, &client);
    const int W = client.right;
    POINT origin{0, 0};
    ClientToScreen(mainState.mainWindow, &origin);
    SIPINFO si{};
    si.cbSize = SIPINFO_DEVICE_SIZE;
    int B = client.bottom;
    // The panel's rectangle is in screen coordinates, so the client origin is subtracted: a raised
    // panel with its top at 214 and an origin at 26 leaves 188 units. If the call fails, the whole
    // client height is used.
    if (SHSipInfo(SPI_GETSIPINFO, 0, &si, 0))
        B = ((si.fdwFlags & SIPF_ON) ? si.rcSipRect.top : si.rcSipRect.bottom) - origin.y;
    if (B > client.bottom) B = client.bottom; // never below the client area
    if (B < 0) B = 0;
    // B is the lower edge still free. With B at 268 and a character height of 16, the status bar
    // takes 249 to 268, the progress bar 241 to 249, and the editor the 241 units above.
    if (mainState.statusContainer) {
        const int hs = StatusBarHeight();
        LayoutStatusBar({0, B - hs, W, B});
        B -= hs;
    }
    if (mainState.progressBar) {
        const int hp = ProgressBarHeight();
        LayoutProgressBar({0, B - hp, W, B});
        B -= hp;
    }
    if (B < 0) B = 0;
    HWND editor = mainState.editor;
    if (!editor) return;
    // Read before the editor is moved, so that a caret lost on the way can be shown again at the
    // end.
    const bool caretShown = (SendMessageW(editor, EDM_IS_CARET_SHOWN, 0, 0) & 0xFF) != 0;
    // Paints what is still pending at the old size before the move changes it.
    if (afterInputPanel) UpdateWindow(editor);
    RECT before, after;
    GetClientRect(editor, &before);
    MoveWindow(editor, 0, 0, W, B, FALSE);
    // Moved without repainting, the editor still paints what it grew over: the place of a bar
    // that went away, which nothing else paints.
    GetClientRect(editor, &after);
    if (after.bottom > before.bottom) {
        RECT grown{0, before.bottom, after.right, after.bottom};
        InvalidateRect(editor, &grown, TRUE);
    }
    if (after.right > before.right) {
        RECT grown{before.right, 0, after.right, after.bottom};
        InvalidateRect(editor, &grown, TRUE);
    }
    if (caretShown && SendMessageW(editor, EDM_IS_CARET_SHOWN, 0, 0) == 0)
        SendMessageW(editor, EDM_SHOW_CARET, 0, 0);
}

void ToggleFullScreen() {
    // The flag still holds the old state here, so true means that the taskbar comes back. It is
    // flipped before FitToWorkArea, which needs the new state.
    SHFullScreen(mainState.mainWindow, mainState.FullScreen
                                           ? SHFS_SHOWTASKBAR | SHFS_SHOWSTARTICON
                                           : SHFS_HIDETASKBAR | SHFS_HIDESTARTICON);
    mainState.FullScreen = !mainState.FullScreen;
    if (!FitToWorkArea(mainState.FullScreen)) RelayoutMainWindow(false);
}

bool CreateStatusBar() {
    if (mainState.statusContainer) return false;
    mainState.statusContainer =
        MakeStatic(mainState.mainWindow, WS_CHILD | WS_VISIBLE | WS_BORDER, u"");
    if (!mainState.statusContainer) return false;
    const DWORD style = WS_CHILD | WS_VISIBLE;
    HWND parent = mainState.statusContainer;
    mainState.lineLabel = MakeStatic(parent, style, kLineLabel);
    mainState.lineValue = MakeStatic(parent, style, u"");
    mainState.indexLabel = MakeStatic(parent, style, kIndexLabel);
    mainState.indexValue = MakeStatic(parent, style, u"");
    if (!mainState.lineLabel || !mainState.lineValue || !mainState.indexLabel ||
        !mainState.indexValue) {
        // Destroying the container destroys its child controls too, so a partly built bar leaves
        // nothing behind.
        DestroyStatusBar();
        return false;
    }
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    for (HWND h :
         {mainState.lineLabel, mainState.lineValue, mainState.indexLabel, mainState.indexValue})
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HDC dc = GetDC(mainState.lineLabel);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    // Both labels are 8 characters long with the final space; the count must change with the text.
    // They are measured in the font the controls were just given.
    GetTextExtentExPointW(dc, kLineLabel, 8, -1, nullptr, nullptr, &size);
    mainState.lineLabelWidth = size.cx;
    GetTextExtentExPointW(dc, kIndexLabel, 8, -1, nullptr, nullptr, &size);
    mainState.indexLabelWidth = size.cx;
    SelectObject(dc, old);
    ReleaseDC(mainState.lineLabel, dc);
    return true;
}

bool DestroyStatusBar() {
    if (!mainState.statusContainer) return false;
    DestroyWindow(mainState.statusContainer);
    mainState.statusContainer = nullptr;
    mainState.lineLabel = mainState.lineValue = nullptr;
    mainState.indexLabel = mainState.indexValue = nullptr;
    // With the container already null, this call only resets the last shown numbers to -1, so that
    // a new bar writes both values. It must stay after the handle is cleared.
    UpdateStatusBar(0, 0);
    return true;
}

void RepaintStatusBar() {
    if (!mainState.statusContainer) return;
    InvalidateRect(mainState.statusContainer, nullptr, TRUE);
    UpdateWindow(mainState.statusContainer);
}

void LayoutStatusBar(const RECT& r) {
    const int h = StatusBarHeight(), cw = mainState.systemCharWidth;
    // r.right serves as the width, so the rectangle must start at left 0, as RelayoutMainWindow
    // passes it.
    MoveWindow(mainState.statusContainer, r.left, r.top, r.right, r.bottom - r.top, TRUE);
    const int lw = mainState.lineLabelWidth, iw = mainState.indexLabelWidth;
    MoveWindow(mainState.lineLabel, 0, 0, lw, h, TRUE);
    MoveWindow(mainState.lineValue, lw, 0, 8 * cw, h, TRUE);
    // Each number gets room for 8 average characters, with 6 units between the pairs: a label of
    // 50 and a character width of 7 put the second label at 112.
    const int x2 = lw + 8 * cw + 6;
    MoveWindow(mainState.indexLabel, x2, 0, iw, h, TRUE);
    MoveWindow(mainState.indexValue, x2 + iw, 0, 8 * cw, h, TRUE);
}

void UpdateStatusBar(std::int32_t index, std::int32_t line) {
    if (!mainState.statusContainer) {
        mainState.shownLine = mainState.shownIndex = -1;
        return;
    }
    // The editor reports unsigned values; they are shown as it reports them.
    const auto l = static_cast<std::uint32_t>(line), i = static_cast<std::uint32_t>(index);
    // Only a number that changed is written, so moving along one line leaves the line control
    // untouched.
    if (mainState.shownLine != l) {
        SetNumber(mainState.lineValue, l);
        mainState.shownLine = l;
    }
    if (mainState.shownIndex != i) {
        SetNumber(mainState.indexValue, i);
        mainState.shownIndex = i;
    }
}

void ShowCaretPositionInStatusBar(int caretPos) {
    HWND editor = mainState.editor;
    if (!editor) return;
    const LRESULT current = SendMessageW(editor, EDM_GET_CURRENT_DOCUMENT, 0, 0);
    DocumentPosition p{};
    if (SendMessageW(editor, EDM_GET_POSITION, reinterpret_cast<WPARAM>(&p),
                     static_cast<LPARAM>(current)) != 0)
        return;
    // Mode 1 shows the real offset and line, the other modes the displayed ones. If the editor
    // cannot give a position, the bar keeps its old numbers.
    if (caretPos == 1)
        UpdateStatusBar(p.realOffset, p.realLine);
    else
        UpdateStatusBar(p.displayOffset, p.displayLine);
}

bool CreateProgressBar() {
    if (mainState.progressBar) return false;
    mainState.progressBar =
        CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                        mainState.mainWindow, nullptr, mainState.instance, nullptr);
    return true;
}

bool DestroyProgressBar() {
    // False tells the caller that nothing changed, so a repeated request to remove the bar causes
    // no new layout.
    if (!mainState.progressBar) return false;
    DestroyWindow(mainState.progressBar);
    mainState.progressBar = nullptr;
    return true;
}

void LayoutProgressBar(const RECT& r) {
    if (!mainState.progressBar) return;
    MoveWindow(mainState.progressBar, r.left, r.top, r.right, r.bottom - r.top, TRUE);
}

void ProgressBeginCallback(std::uint32_t total) {
    if (!mainState.progressBar) return;
    mainState.progressAccumulator = 0;
    mainState.progressPosition = 0;
    // The bar has at most 200 positions: a total of 1000 gives steps of 5 and a range of 200, a
    // total of 150 steps of 1 and a range of 150. The step is at least 1, because
    // ProgressStepCallback divides by it.
    mainState.progressStep = total > 200 ? total / 200 : 1;
    mainState.progressRange = total < 200 ? total : 200;
    SendMessageW(mainState.progressBar, PBM_SETRANGE, 0, MAKELPARAM(0, mainState.progressRange));
    SendMessageW(mainState.progressBar, PBM_SETSTEP, 1, 0);
    SendMessageW(mainState.progressBar, PBM_SETPOS, 0, 0);
}

void ProgressStepCallback(std::uint32_t units, std::int32_t finish) {
    if (!mainState.progressBar) return;
    // The finishing call fills the bar whatever was counted so far.
    if (finish) {
        SendMessageW(mainState.progressBar, PBM_SETPOS, mainState.progressRange, 0);
        return;
    }
    mainState.progressAccumulator += units;
    // Units are gathered until they make at least one position, which spares the bar a message for
    // each small report. With a step of 5, reports of 3 and 7 units send nothing first and then
    // move it by 2.
    if (mainState.progressAccumulator < mainState.progressStep) return;
    std::uint32_t pos =
        mainState.progressPosition + mainState.progressAccumulator / mainState.progressStep;
    // The division in ProgressBeginCallback rounds down, so the count can pass the range: a total
    // of 300 has a step of 1 but only 200 positions.
    if (pos > mainState.progressRange) pos = mainState.progressRange;
    mainState.progressPosition = pos;
    SendMessageW(mainState.progressBar, PBM_SETPOS, pos, 0);
    mainState.progressAccumulator = 0;
}

} // namespace wf
