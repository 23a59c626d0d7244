// The document commands of "Файл" and "Документы": new, open, reopen, save, save as, close,
// close all, save all, the save prompt, the file dialogs and the document list.
#pragma once

#include "platform/types.h"

namespace wf {

// Answers of the save prompt.
inline constexpr int PromptSaved = 6;    // saved (or nothing had to be asked and "Да")
inline constexpr int PromptNotSaved = 7; // not modified, or "Нет"
inline constexpr int PromptCancel = 2;   // "Отмена", or "Да" and the save did not happen

// Asks whether to save a modified document and saves it on "Да". A save that fails (its error
// shown) or a cancelled file dialog answers PromptCancel, so that nothing is closed.
int PromptSaveChanges(int index, bool fullScreen);
// Asks for a file name and saves the document there. 0 when saved, 1 when the dialog was
// cancelled, else the ErrorCode (already shown). The title follows only a successful save.
int SaveDocumentAs(int index, bool fullScreen);
void OpenDocumentDialog(bool fullScreen);
// Fills a "Документы" menu: its first three items stay, the documents follow.
void FillDocumentMenu(ce::HMENU menu);

void NewDocument();
void ReopenDocument();
void SaveDocument();
void CloseDocument();
void CloseAllDocuments();
void SaveAllDocuments();

} // namespace wf
