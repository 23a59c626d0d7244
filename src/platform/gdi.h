// GDI: device contexts, pens, brushes, fonts, text output and measuring, simple shapes.
#pragma once

#include "platform/types.h"

namespace ce {

// ---- stock objects ----
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
// An alias of the same index, so both names ask GetStockObject for the same object and a
// comparison of indices cannot tell them apart.
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// ---- pens ----
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // x is the width; y is unused
    COLORREF lopnColor;
};

// ---- brushes ----
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

// ---- current objects ----
inline constexpr UINT OBJ_PEN = 1;
inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_FONT = 6;

// No text or background colour set through SetTextColor or SetBkColor can equal this, since both
// keep only the low 24 bits. That leaves it free to report a dead DC handle from them and from
// their getters.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- background mode ----
inline constexpr int TRANSPARENT = 1;
// Both modes are nonzero, which leaves 0 for SetBkMode to report a dead handle or a mode other
// than these two, and for GetBkMode to report a dead handle.
inline constexpr int OPAQUE = 2;

// ---- ExtTextOut options ----
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// ---- DrawText ----
inline constexpr UINT DT_TOP = 0x0000;
// DT_TOP and DT_LEFT are zero, so neither can be tested with a mask: they hold when the bits for
// the other alignments are absent, and or-ing them in changes nothing.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

// ---- GetDeviceCaps ----
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
// Answered with a constant 24, whatever the DC.
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
// Both axes are answered with one value, the profile's dpi, or 96 when that is not positive. An
// index outside this group gives 0.
inline constexpr int LOGPIXELSY = 90;

// ---- system colours ----
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_STATIC = 25;
inline constexpr int COLOR_STATICTEXT = 26;

// ---- fonts ----
inline constexpr int LF_FACESIZE = 32;
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_HEAVY = 900;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE RUSSIAN_CHARSET = 204;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
// The pitch takes the low bits and the FF_ family the high four, so the two are or-ed into one
// byte: a fixed FF_MODERN face is 0x31, a variable FF_SWISS one 0x22.
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means a *variable* pitch font, as in GDI.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
// These bits share their byte with an FF_ family. EnumFontFamiliesW reports a real serif face of
// variable pitch as 0x10 | 0x01 | 0x02 | 0x04 = 0x17, and a synthetic fixed one as plain 0x30.
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

// Describes a font that is wanted, and in EnumFontFamiliesW a family that was found. Enumeration
// starts from a zeroed one and fills in height, weight, character set, pitch with family, and face
// name, so the callback sees 0 in the rest.
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    // Holds FIXED_PITCH or VARIABLE_PITCH, not the TMPF_ bits of tmPitchAndFamily: bit 0 set means
    // fixed here and variable there, so the two bytes must not be copied into each other.
    BYTE lfPitchAndFamily;
    // FaceNameOf stops at the first null or after all 32 units, so a name that fills the array
    // with no terminator is still read within bounds.
    WCHAR lfFaceName[LF_FACESIZE];
};
using LPLOGFONTW = LOGFONTW*;

// During family enumeration just the height, weight, character set and tmPitchAndFamily are filled
// in. Ascent, descent and the widths are 0 there, so a callback must not lay out text with them.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using LPTEXTMETRICW = TEXTMETRICW*;

// Font family enumeration: the callback gets one LOGFONTW per family; return 0 to stop.
inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
// The callback gets this for a family that is not synthetic; synthetic ones come as
// RASTER_FONTTYPE.
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
using FONTENUMPROCW = int (*)(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD fontType,
                              LPARAM lParam);

// ---- objects ----
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// A DC may still refer to obj, as its current object or in a state kept by SaveDC. AnyDCHolds
// answers that question, and freeing or restoring a DC hands the objects it drops to
// ReleaseIfOrphaned.
BOOL DeleteObject(HGDIOBJ obj);
// Null when the GdiObject fault point is armed for this call, as with CreateSolidBrush and
// CreateFontIndirectW, so callers need a path for failure.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetSysColorBrush(int index);
DWORD GetSysColor(int index);
HFONT CreateFontIndirectW(const LOGFONTW* lf);
// Fonts give a LOGFONTW, pens a LOGPEN, brushes a LOGBRUSH; with out null, the size needed.
int GetObjectW(HGDIOBJ obj, int size, LPVOID out);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

// ---- device contexts ----
HDC CreateCompatibleDC(HDC hdc);
// Saved states go with the DC, so they need not be restored first.
BOOL DeleteDC(HDC hdc);
int GetDeviceCaps(HDC hdc, int index);
// Returns the new depth, 1 for the first save, or 0 for a dead handle. Passing the number to
// RestoreDC returns to exactly this level even when later saves were left open.
int SaveDC(HDC hdc);
// A positive saved is a level from SaveDC, a negative one counts back from the latest. Restoring
// level 1 of 3 discards levels 2 and 3 as well.
BOOL RestoreDC(HDC hdc, int saved);

// ---- attributes ----
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

// ---- drawing ----
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx);
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int w, int h, UINT step, HBRUSH flicker,
                UINT flags);
inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
// Size, step and flicker brush are passed as 0 and null, and DI_NORMAL asks for mask and image
// together.
inline BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
BOOL DestroyIcon(HICON icon);
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// ---- text measuring ----
BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm);
// Cumulative extents of every UTF-16 unit: dx[i] is the width of text[0..i]. No shaping,
// no kerning; a surrogate pair's width sits on its first unit. fit (when asked for with
// a max extent) is the number of units whose cumulative extent does not exceed maxExtent.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx,
                           LPSIZE size);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
int GetTextFaceW(HDC hdc, int count, LPWSTR name);
// Calls proc before returning, once for each matching family. A null or empty family matches all
// of them. The result is that of the last call, 1 when nothing matched, or 0 when proc is null.
int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam);

// ---- arithmetic ----
// (a * b) / c rounded to nearest, -1 when c is 0, as the device computes it.
int MulDiv(int a, int b, int c);

} // namespace ce
