/*
 * Runs the open-file window: it builds a dialog template, shows a folder tree beside a file list,
 * and returns the files accepted. A Browser on the stack of PelkoRunOpenFileDialog holds the
 * state, and the handlers reach it through DWLP_USER. ShowFolder is the one place that changes the
 * folder on view, whether the request comes from the tree, the name field or the file type box.
 * Selecting files only writes their names into the name field. Accept reads that field, so typed
 * and clicked names take the same path.
 */
#include "commdlg/open_file_dialog.h"

#include <string>
#include <vector>

#include "commctrl/common_controls.h"
#include "commctrl/listview.h"
#include "commdlg/folder_listing.h"
#include "commdlg/folder_tree.h"
#include "kernel/files.h"
#include "user/buttons.h"
#include "user/comboboxes.h"
#include "user/dialog_template_writer.h"
#include "user/dialogs.h"
#include "user/edits.h"
#include "user/messagebox.h"
#include "user/statics.h"
#include "user/user.h"

using pelko::commdlg::ChooseFromField;
using pelko::commdlg::FieldChoice;
using pelko::commdlg::IsFolder;

namespace {

constexpr char16_t kDefaultTitle[] = u"ファイルを開く";

// State of one open dialog. Row i of the file list shows fileRows[i], so list and vector have to
// change together. filterIndex counts from 1, unlike the selection of the combo box.
struct Browser {
  const PelkoOpenFileRecord* record = nullptr;
  pelko::commdlg::FolderTree folders;
  DWORD filterIndex = 1;
  std::vector<std::u16string> fileRows;  // names
  PelkoOpenFileAnswer answer;
};

Browser& Of(HWND dialog) { return *reinterpret_cast<Browser*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::u16string Title(const PelkoOpenFileRecord& record) { return record.title.empty() ? kDefaultTitle : record.title; }

// Without filters each file is shown. Otherwise the index is brought into range: 0 takes the first
// filter, and 5 with two filters takes the second.
std::u16string Patterns(const Browser& b) {
  const auto& filters = b.record->filters;
  if (filters.empty()) return u"*";
  return filters[std::min<size_t>(b.filterIndex ? b.filterIndex - 1 : 0, filters.size() - 1)].second;
}

// Prefers the initial folder, then the folder in the initial file's path, then the current
// directory. The first two count only if they exist as folders. For a file directly under a drive
// the cut is made after the backslash, giving "C:\" rather than "C:".
std::u16string StartFolder(const PelkoOpenFileRecord& record) {
  if (!record.initialFolder.empty() && IsFolder(record.initialFolder)) return record.initialFolder;
  const size_t slash = record.initialFile.find_last_of(u'\\');
  if (slash != std::u16string::npos && IsFolder(record.initialFile.substr(0, slash)))
    return record.initialFile.substr(0, slash == 2 ? 3 : slash);
  WCHAR current[MAX_PATH]{};
  GetCurrentDirectoryW(MAX_PATH, current);
  return current;
}

std::vector<int> SelectedRows(HWND list) {
  std::vector<int> rows;
  // LVM_GETNEXTITEM searches after the given row, so -1 starts at the top and each hit is the next
  // starting point. The rows come out in ascending order, and -1 ends the loop.
  for (int row = -1; (row = (int)SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED)) >= 0;) rows.push_back(row);
  return rows;
}

// Shows a folder: its place in the folder tree and its files under the
// filter. The folder is a copy: it is often one of the tree's rows.
void ShowFolder(HWND dialog, std::u16string folder) {
  Browser& b = Of(dialog);
  pelko::commdlg::ShowPlace(GetDlgItem(dialog, PELKO_OFD_PLACE), folder);
  const pelko::commdlg::FolderContents contents = pelko::commdlg::ListFolder(folder, Patterns(b));
  b.folders.Show(folder, contents.folders);

  HWND files = GetDlgItem(dialog, PELKO_OFD_FILES);
  // The old rows are removed before fileRows is replaced, and the new names are in place before
  // rows are added. A row selected in the list therefore has its name at the same index.
  SendMessageW(files, LVM_DELETEALLITEMS, 0, 0);
  b.fileRows = contents.files;
  for (size_t i = 0; i < b.fileRows.size(); ++i) pelko::commdlg::AddTextRow(files, (int)i, b.fileRows[i]);
}

void InitDialog(HWND dialog, Browser& b) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&b));
  // Both lists get their column before ShowFolder adds rows, since a report view shows its items
  // in columns.
  b.folders.Attach(GetDlgItem(dialog, PELKO_OFD_FOLDERS));
  pelko::commdlg::AddWholeWidthColumn(GetDlgItem(dialog, PELKO_OFD_FILES));
  HWND type = GetDlgItem(dialog, PELKO_OFD_TYPE);
  for (const auto& filter : b.record->filters)
    SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.first.c_str()));
  if (!b.record->filters.empty()) {
    // Forces the caller's index into the range of the filters: with three filters, 0 becomes 1 and
    // 7 becomes 3. The combo box takes it less one.
    b.filterIndex = std::min<DWORD>(std::max<DWORD>(b.record->filterIndex, 1), (DWORD)b.record->filters.size());
    SendMessageW(type, CB_SETCURSEL, b.filterIndex - 1, 0);
  }
  // Only the name goes into the field. The folder part of the initial file matters just to
  // StartFolder, so the name may end up shown beside a different initial folder.
  const size_t slash = b.record->initialFile.find_last_of(u'\\');
  const std::u16string name = slash == std::u16string::npos ? b.record->initialFile : b.record->initialFile.substr(slash + 1);
  SetDlgItemTextW(dialog, PELKO_OFD_NAME, name.c_str());
  ShowFolder(dialog, StartFolder(*b.record));
}

std::u16string FieldText(HWND dialog) {
  HWND field = GetDlgItem(dialog, PELKO_OFD_NAME);
  // The extra character is room for the terminating null that GetWindowTextW writes. The resize
  // then cuts the string to the characters really copied.
  std::u16string text((size_t)GetWindowTextLengthW(field) + 1, u'\0');
  text.resize((size_t)GetWindowTextW(field, text.data(), (int)text.size()));
  return text;
}

// The files chosen in the list go into the name field: one name, or several in quotes.
void FileSelectionChanged(HWND dialog) {
  Browser& b = Of(dialog);
  const std::vector<int> rows = SelectedRows(GetDlgItem(dialog, PELKO_OFD_FILES));
  // With nothing selected the field is left alone, so a typed name survives when the list is
  // cleared for another folder.
  if (rows.empty()) return;
  std::u16string text;
  if (rows.size() == 1) {
    text = b.fileRows[rows[0]];
  } else {
    // Builds the quoted form that NamesInField takes apart again: rows a.ts and b.ts become "a.ts"
    // "b.ts". A single name stays unquoted.
    for (int row : rows) text += (text.empty() ? u"\"" : u" \"") + b.fileRows[row] + u"\"";
  }
  SetDlgItemTextW(dialog, PELKO_OFD_NAME, text.c_str());
}

void Complain(HWND dialog, const std::u16string& text) {
  MessageBoxW(dialog, text.c_str(), Title(*Of(dialog).record).c_str(), MB_OK | MB_ICONWARNING);
}

// Runs for the Open button, for Enter and for a double click on a file. The dialog closes only
// when the field gives acceptable files. After a complaint it stays open with the text unchanged,
// so the user can correct it.
void Accept(HWND dialog) {
  Browser& b = Of(dialog);
  if (GetFocus() == b.folders.List()) {  // Enter in the folder tree opens the folder chosen there
    const std::u16string chosen = b.folders.ChosenFolder();
    // When the chosen row is the folder already shown, there is nothing to open and the name field
    // decides instead.
    if (!chosen.empty() && chosen != b.folders.Folder()) {
      ShowFolder(dialog, chosen);
      return;
    }
  }
  const FieldChoice choice = ChooseFromField(b.folders.Folder(), FieldText(dialog), b.record->flags);
  switch (choice.kind) {
    case FieldChoice::kNothing:
      return;
    case FieldChoice::kOpenFolder:
      // The field held the name of the folder being opened. Left there, it would be read as a name
      // inside that folder at the next OK.
      SetDlgItemTextW(dialog, PELKO_OFD_NAME, u"");
      ShowFolder(dialog, choice.folder);
      return;
    case FieldChoice::kMissing:
      Complain(dialog, choice.files[0] + u"\nファイルが見つかりません。\nファイル名を確認してください。");
      return;
    case FieldChoice::kNotOneFolder:
      Complain(dialog, u"ファイルは 1 つのフォルダーから選んでください。");
      return;
    case FieldChoice::kChoose:
      b.answer.ok = true;
      b.answer.files = choice.files;
      // 0 tells the caller that there were no filters to choose from. Otherwise the value counts
      // from 1.
      b.answer.filterIndex = b.record->filters.empty() ? 0 : b.filterIndex;
      EndDialog(dialog, IDOK);
      return;
  }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog, *reinterpret_cast<Browser*>(lParam));
      SetFocus(GetDlgItem(dialog, PELKO_OFD_NAME));  // typing a name is the quickest way
      // FALSE keeps the focus set above. With TRUE the dialog manager would move it to the first
      // control that takes it.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Accept(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case PELKO_OFD_TYPE:
          if (HIWORD(wParam) == CBN_SELCHANGE) {
            // CB_GETCURSEL counts from 0 and filterIndex from 1. The current folder is then listed
            // again under the new patterns.
            Of(dialog).filterIndex = (DWORD)SendMessageW((HWND)lParam, CB_GETCURSEL, 0, 0) + 1;
            ShowFolder(dialog, Of(dialog).folders.Folder());
          }
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == PELKO_OFD_FOLDERS && header->code == NM_DBLCLK) {
        // A double click below the last row has no item, so iItem is -1 and RowFolder returns an
        // empty string.
        const std::u16string row = Of(dialog).folders.RowFolder(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        if (!row.empty()) ShowFolder(dialog, row);
      } else if (header->idFrom == PELKO_OFD_FILES && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The XOR leaves the bits that changed. A notification about the focus alone has the same
        // selected bit on both sides and does not rewrite the name field.
        if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) FileSelectionChanged(dialog);
      } else if (header->idFrom == PELKO_OFD_FILES && header->code == NM_DBLCLK) {
        if (reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0) Accept(dialog);
      }
      return TRUE;
    }
  }
  return FALSE;
}

// Lays out the window in dialog units. The file list is limited to one selected row unless the
// record has OFN_ALLOWMULTISELECT, and the folder list always takes one. ChooseFromField tests the
// same flag again, because several quoted names can also be typed. The height of 80 for the file
// type box includes its dropped-down list.
std::vector<uint8_t> Template(const PelkoOpenFileRecord& record) {
  const bool multiple = (record.flags & OFN_ALLOWMULTISELECT) != 0;
  const DWORD list = pelko::commdlg::kFolderListStyle;
  pelko::user::DialogTemplateWriter t;
  t.Header(0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 12, 300, 190,
           Title(record), 9, u"MS PGothic");
  pelko::commdlg::WritePlaceRow(t, 6, 300, PELKO_OFD_PLACE);
  t.Item(SS_LEFT, 7, 23, 110, 8, 0xFFFF, 0x82, u"フォルダー(&D):");
  t.Item(list | LVS_SINGLESEL | WS_GROUP, 7, 33, 110, 106, PELKO_OFD_FOLDERS, u"SysListView32", u"");
  t.Item(SS_LEFT, 123, 23, 170, 8, 0xFFFF, 0x82, u"ファイル(&F):");
  t.Item(list | (multiple ? 0 : LVS_SINGLESEL) | WS_GROUP, 123, 33, 170, 106, PELKO_OFD_FILES, u"SysListView32", u"");
  t.Item(SS_LEFT, 7, 148, 60, 8, 0xFFFF, 0x82, u"ファイル名(&N):");
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 70, 146, 165, 12, PELKO_OFD_NAME, 0x81, u"");
  t.Item(SS_LEFT, 7, 167, 60, 8, 0xFFFF, 0x82, u"ファイルの種類(&T):");
  t.Item(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 70, 165, 165, 80, PELKO_OFD_TYPE, 0x85, u"");
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 243, 146, 50, 14, IDOK, 0x80, u"開く(&O)");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 243, 165, 50, 14, IDCANCEL, 0x80, u"キャンセル");
  return t.bytes();
}

}  // namespace

PelkoOpenFileAnswer PelkoRunOpenFileDialog(const PelkoOpenFileRecord& record) {
  // Registers the list view class, which has to exist before the template's SysListView32 controls
  // are created.
  InitCommonControls();
  Browser browser;
  // Kept by pointer, so the record must stay valid until the modal run ends.
  browser.record = &record;
  std::vector<uint8_t> bytes = Template(record);
  const HWND owner = PelkoModalOwner(record.owner);
  HWND dialog = PelkoCreateDialogFromTemplate(nullptr, bytes.data(), bytes.size(), owner, DialogProc,
                                              reinterpret_cast<LPARAM>(&browser));
  if (dialog == nullptr) return {};
  PelkoRunModalDialog(dialog, owner, nullptr, nullptr);
  // Accept fills the answer only for a real choice. After Cancel it is returned as it was
  // constructed, like the empty answer for a window that couldn't be created.
  return browser.answer;
}
