/*
 * Fills the list views of the file dialogs and keeps a folder path for each row of the folder
 * tree. The list holds only indented text, so FolderTree answers questions about a row from
 * m_rows, which must stay in step with the list. Attach has to come first, as it sets the list
 * window and adds its column. Show then rebuilds list and paths together.
 */
#include "commdlg/folder_tree.h"

#include "commdlg/folder_listing.h"
#include "user/edits.h"
#include "user/statics.h"
#include "user/user.h"

namespace pelko::commdlg {
namespace {

constexpr char16_t kIndent[] = u"    ";

void SelectRow(HWND list, int row) {
  LVITEMW item{};
  // The mask limits the change to these two bits and leaves the row's other state alone.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

}  // namespace

void WritePlaceRow(user::DialogTemplateWriter& t, short y, short width, DWORD id) {
  t.Item(SS_LEFT, 7, y + 2, 30, 8, 0xFFFF, 0x82, u"場所:");
  t.Item(ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 40, y, width - 47, 12, id, 0x81, u"");
}

void ShowPlace(HWND field, const std::u16string& folder) {
  SetWindowTextW(field, folder.c_str());
  // The empty selection at the end puts the caret there, which is what EM_SCROLLCARET then brings
  // into view.
  SendMessageW(field, EM_SETSEL, folder.size(), folder.size());
  SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

void AddTextRow(HWND list, int row, const std::u16string& text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  // LVITEMW has one non-const text pointer for reading and writing. Inserting a row only reads it.
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void AddWholeWidthColumn(HWND list) {
  RECT client{};
  GetClientRect(list, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // Leaves room for the vertical scroll bar, so that its appearance does not make the column too
  // wide for the list.
  column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

void FolderTree::Attach(HWND list) {
  m_list = list;
  AddWholeWidthColumn(list);
}

// The folder is a copy: it is often one of the rows this replaces.
void FolderTree::Show(const std::u16string& folder, const std::vector<std::u16string>& subfolders) {
  m_folder = folder;
  SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
  // folder is read again below, so it must not refer to an element of m_rows.
  m_rows.clear();
  std::u16string indent;
  for (const std::u16string& step : FolderChain(folder)) {
    const size_t slash = step.find_last_of(u'\\');
    // A drive root ends in a backslash and is shown whole as "C:\". For "C:\a" only "a" is shown.
    AddTextRow(m_list, (int)m_rows.size(), indent + (slash + 1 == step.size() ? step : step.substr(slash + 1)));
    m_rows.push_back(step);
    indent += kIndent;
  }
  m_chain = m_rows.size();
  // The last row of the chain is the folder itself. This is -1 when the chain is empty, and then
  // no row is selected.
  const int current = (int)m_chain - 1;
  for (const std::u16string& name : subfolders) {
    AddTextRow(m_list, (int)m_rows.size(), indent + name);
    m_rows.push_back(JoinPath(folder, name));
  }
  if (current >= 0) SelectRow(m_list, current);
}

std::u16string FolderTree::RowFolder(int row) const {
  return row >= 0 && row < (int)m_rows.size() ? m_rows[row] : std::u16string();
}

std::u16string FolderTree::ChosenFolder() const {
  return RowFolder((int)SendMessageW(m_list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED));
}

int FolderTree::Choose(const std::u16string& folder) {
  for (size_t row = 0; row < m_rows.size(); ++row)
    if (m_rows[row] == folder) {
      SelectRow(m_list, (int)row);
      return (int)row;
    }
  return -1;
}

void FolderTree::Renamed(int row, const std::u16string& folder) {
  // Only subfolder rows can change. A chain row is part of the paths of the rows below it, which
  // would still hold the old name.
  if (row < (int)m_chain || row >= (int)m_rows.size()) return;
  m_rows[row] = folder;
  std::u16string text;
  // Rebuilds the indent that Show gave the subfolders: for "C:\a\b" the chain has 3 rows, so 12
  // spaces. The row keeps its place even if the new name would sort elsewhere.
  for (size_t step = 0; step < m_chain; ++step) text += kIndent;
  text += folder.substr(folder.find_last_of(u'\\') + 1);
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = text.data();
  SendMessageW(m_list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace pelko::commdlg
