// The folder tree the layer's file and folder dialogs share (layer-internal):
// a one-column list of the chain from the drive down to the folder shown,
// each step one further in, then that folder's subfolders; and the place row
// that names the folder above it.
#pragma once

#include <string>
#include <vector>

#include "commctrl/listview.h"
#include "user/dialog_template_writer.h"

namespace pelko::commdlg {

constexpr DWORD kFolderListStyle = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

// "場所:" and the read-only field with the folder, across a dialog `width` wide, at `y`.
void WritePlaceRow(user::DialogTemplateWriter& t, short y, short width, DWORD id);

// Names the folder in the place row's field, scrolled to its end: a long
// path shows the folder's own name.
void ShowPlace(HWND field, const std::u16string& folder);
// A row of text in a one-column list.
void AddTextRow(HWND list, int row, const std::u16string& text);
// One column as wide as a list without a header.
void AddWholeWidthColumn(HWND list);

class FolderTree {
 public:
  // The dialog's list; it gets its one column.
  void Attach(HWND list);
  // The folder's chain and its subfolders (names), the folder's own row selected.
  void Show(const std::u16string& folder, const std::vector<std::u16string>& subfolders);
  const std::u16string& Folder() const { return m_folder; }
  // The folder of a row, empty for none.
  std::u16string RowFolder(int row) const;
  // The folder of the row chosen in the list, empty when none is.
  std::u16string ChosenFolder() const;
  // Chooses the row of a folder shown; its row, or -1 when none shows it.
  int Choose(const std::u16string& folder);
  // A subfolder's row follows its folder to a new name.
  void Renamed(int row, const std::u16string& folder);
  HWND List() const { return m_list; }

 private:
  HWND m_list = nullptr;
  std::u16string m_folder;
  std::vector<std::u16string> m_rows;  // full paths, row by row
  size_t m_chain = 0;                  // rows above the subfolders
};

}  // namespace pelko::commdlg
