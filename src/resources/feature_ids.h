// Names and control ids of the go-to-line, About, find and replace dialogs and of the settings
// sheet's pages, shared by their templates and the code that runs them.
#pragma once

namespace wf::res {

inline constexpr char16_t DlgGotoLine[] = u"GotoLine";
inline constexpr char16_t DlgAbout[] = u"AboutBox";
inline constexpr char16_t DlgFind[] = u"FindDlg";
inline constexpr char16_t DlgReplace[] = u"ReplaceDlg";
inline constexpr char16_t DlgCommonPage[] = u"CommonPage";
inline constexpr char16_t DlgFontPage[] = u"FontPage";
inline constexpr char16_t DlgAssociationsPage[] = u"AssociationsDialog";
inline constexpr char16_t DlgOtherPage[] = u"OtherPage";
inline constexpr char16_t DlgViewPage[] = u"ViewPage";
inline constexpr char16_t DlgFilesPage[] = u"FilesPage";

// Shared by several dialogs.
inline constexpr int IdFontList = 121;
inline constexpr int IdEdit1 = 135; // find text, line number, font size, recent count
inline constexpr int IdEdit2 = 136; // replacement, tab size, left indent
inline constexpr int IdGotoPrompt = 181;

// Find and replace.
inline constexpr int IdFindNext = 131;
inline constexpr int IdReplace = 132;
inline constexpr int IdReplaceAll = 133;
inline constexpr int IdFindCancel = 134;
inline constexpr int IdMatchCase = 137;
inline constexpr int IdWholeWord = 138;
inline constexpr int IdUp = 139;
inline constexpr int IdDown = 140;

// The settings sheet.
inline constexpr int IdExtFirst = 159; // 159..168: the ten extensions
inline constexpr int IdStatusBar = 180;
inline constexpr int IdWordWrap = 182;
inline constexpr int IdWrapByChars = 183;
inline constexpr int IdSmartInput = 184;
inline constexpr int IdActiveList = 187;
inline constexpr int IdProgressBar = 188;
inline constexpr int IdClearRecent = 190;
inline constexpr int IdCaretReal = 192;
inline constexpr int IdCaretDisplay = 193;
// The view page: five colours, then the caret width.
inline constexpr int IdColorFirst = 210; // text, background, selection, selected text, caret line
inline constexpr int IdCaretWidth = 215;
// The files page.
inline constexpr int IdOpenCoding = 220;
inline constexpr int IdSaveCoding = 221;
inline constexpr int IdFilters = 222;

} // namespace wf::res
