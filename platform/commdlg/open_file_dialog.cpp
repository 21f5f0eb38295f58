#include "commdlg/open_file_dialog.h"

#include <string>
#include <vector>

#include "commctrl/common_controls.h"
#include "commctrl/listview.h"
#include "commdlg/folder_listing.h"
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

namespace {

constexpr char16_t kDefaultTitle[] = u"ファイルを開く";
constexpr char16_t kIndent[] = u"    ";

struct Browser {
  const PelkoOpenFileRecord* record = nullptr;
  std::u16string folder;
  DWORD filterIndex = 1;
  std::vector<std::u16string> folderRows;  // full paths, row by row
  std::vector<std::u16string> fileRows;    // names
  PelkoOpenFileAnswer answer;
};

Browser& Of(HWND dialog) { return *reinterpret_cast<Browser*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::u16string Title(const PelkoOpenFileRecord& record) { return record.title.empty() ? kDefaultTitle : record.title; }

std::u16string Patterns(const Browser& b) {
  const auto& filters = b.record->filters;
  if (filters.empty()) return u"*";
  return filters[std::min<size_t>(b.filterIndex ? b.filterIndex - 1 : 0, filters.size() - 1)].second;
}

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string StartFolder(const PelkoOpenFileRecord& record) {
  if (!record.initialFolder.empty() && IsFolder(record.initialFolder)) return record.initialFolder;
  const size_t slash = record.initialFile.find_last_of(u'\\');
  if (slash != std::u16string::npos && IsFolder(record.initialFile.substr(0, slash)))
    return record.initialFile.substr(0, slash == 2 ? 3 : slash);
  WCHAR current[MAX_PATH]{};
  GetCurrentDirectoryW(MAX_PATH, current);
  return current;
}

void AddRow(HWND list, int row, const std::u16string& text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void SelectRow(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

std::vector<int> SelectedRows(HWND list) {
  std::vector<int> rows;
  for (int row = -1; (row = (int)SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED)) >= 0;) rows.push_back(row);
  return rows;
}

// Shows a folder: its chain from the drive down, its subfolders one level
// further in, and its files under the filter. The folder is a copy: it is
// often one of the rows this replaces.
void ShowFolder(HWND dialog, std::u16string folder) {
  Browser& b = Of(dialog);
  b.folder = folder;
  SetDlgItemTextW(dialog, PELKO_OFD_PLACE, folder.c_str());
  const pelko::commdlg::FolderContents contents = pelko::commdlg::ListFolder(folder, Patterns(b));

  HWND folders = GetDlgItem(dialog, PELKO_OFD_FOLDERS);
  SendMessageW(folders, LVM_DELETEALLITEMS, 0, 0);
  b.folderRows.clear();
  std::u16string indent;
  for (const std::u16string& step : pelko::commdlg::FolderChain(folder)) {
    const size_t slash = step.find_last_of(u'\\');
    const std::u16string name = slash + 1 == step.size() ? step : step.substr(slash + 1);
    AddRow(folders, (int)b.folderRows.size(), indent + name);
    b.folderRows.push_back(step);
    indent += kIndent;
  }
  const int current = (int)b.folderRows.size() - 1;
  for (const std::u16string& name : contents.folders) {
    AddRow(folders, (int)b.folderRows.size(), indent + name);
    b.folderRows.push_back(pelko::commdlg::JoinPath(folder, name));
  }
  if (current >= 0) SelectRow(folders, current);

  HWND files = GetDlgItem(dialog, PELKO_OFD_FILES);
  SendMessageW(files, LVM_DELETEALLITEMS, 0, 0);
  b.fileRows = contents.files;
  for (size_t i = 0; i < b.fileRows.size(); ++i) AddRow(files, (int)i, b.fileRows[i]);
}

void AddColumn(HWND list) {
  RECT client{};
  GetClientRect(list, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

void InitDialog(HWND dialog, Browser& b) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&b));
  AddColumn(GetDlgItem(dialog, PELKO_OFD_FOLDERS));
  AddColumn(GetDlgItem(dialog, PELKO_OFD_FILES));
  HWND type = GetDlgItem(dialog, PELKO_OFD_TYPE);
  for (const auto& filter : b.record->filters)
    SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.first.c_str()));
  if (!b.record->filters.empty()) {
    b.filterIndex = std::min<DWORD>(std::max<DWORD>(b.record->filterIndex, 1), (DWORD)b.record->filters.size());
    SendMessageW(type, CB_SETCURSEL, b.filterIndex - 1, 0);
  }
  const size_t slash = b.record->initialFile.find_last_of(u'\\');
  const std::u16string name = slash == std::u16string::npos ? b.record->initialFile : b.record->initialFile.substr(slash + 1);
  SetDlgItemTextW(dialog, PELKO_OFD_NAME, name.c_str());
  ShowFolder(dialog, StartFolder(*b.record));
}

std::u16string FieldText(HWND dialog) {
  HWND field = GetDlgItem(dialog, PELKO_OFD_NAME);
  std::u16string text((size_t)GetWindowTextLengthW(field) + 1, u'\0');
  text.resize((size_t)GetWindowTextW(field, text.data(), (int)text.size()));
  return text;
}

// The files chosen in the list go into the name field: one name, or several in quotes.
void FileSelectionChanged(HWND dialog) {
  Browser& b = Of(dialog);
  const std::vector<int> rows = SelectedRows(GetDlgItem(dialog, PELKO_OFD_FILES));
  if (rows.empty()) return;
  std::u16string text;
  if (rows.size() == 1) {
    text = b.fileRows[rows[0]];
  } else {
    for (int row : rows) text += (text.empty() ? u"\"" : u" \"") + b.fileRows[row] + u"\"";
  }
  SetDlgItemTextW(dialog, PELKO_OFD_NAME, text.c_str());
}

void Complain(HWND dialog, const std::u16string& text) {
  MessageBoxW(dialog, text.c_str(), Title(*Of(dialog).record).c_str(), MB_OK | MB_ICONWARNING);
}

void Accept(HWND dialog) {
  Browser& b = Of(dialog);
  HWND folders = GetDlgItem(dialog, PELKO_OFD_FOLDERS);
  if (GetFocus() == folders) {  // Enter in the folder tree opens the folder chosen there
    const std::vector<int> rows = SelectedRows(folders);
    if (!rows.empty() && b.folderRows[rows[0]] != b.folder) {
      ShowFolder(dialog, b.folderRows[rows[0]]);
      return;
    }
  }
  const FieldChoice choice = ChooseFromField(b.folder, FieldText(dialog), b.record->flags);
  switch (choice.kind) {
    case FieldChoice::kNothing:
      return;
    case FieldChoice::kOpenFolder:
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
            Of(dialog).filterIndex = (DWORD)SendMessageW((HWND)lParam, CB_GETCURSEL, 0, 0) + 1;
            ShowFolder(dialog, Of(dialog).folder);
          }
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == PELKO_OFD_FOLDERS && header->code == NM_DBLCLK) {
        const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        Browser& b = Of(dialog);
        if (activate->iItem >= 0 && activate->iItem < (int)b.folderRows.size())
          ShowFolder(dialog, b.folderRows[activate->iItem]);
      } else if (header->idFrom == PELKO_OFD_FILES && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) FileSelectionChanged(dialog);
      } else if (header->idFrom == PELKO_OFD_FILES && header->code == NM_DBLCLK) {
        if (reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0) Accept(dialog);
      }
      return TRUE;
    }
  }
  return FALSE;
}

std::vector<uint8_t> Template(const PelkoOpenFileRecord& record) {
  const bool multiple = (record.flags & OFN_ALLOWMULTISELECT) != 0;
  const DWORD list = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
  pelko::user::DialogTemplateWriter t;
  t.Header(0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 12, 300, 190,
           Title(record), 9, u"MS PGothic");
  t.Item(SS_LEFT, 7, 8, 30, 8, 0xFFFF, 0x82, u"場所:");
  t.Item(ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 40, 6, 253, 12, PELKO_OFD_PLACE, 0x81, u"");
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
  InitCommonControls();
  Browser browser;
  browser.record = &record;
  std::vector<uint8_t> bytes = Template(record);
  HWND dialog = PelkoCreateDialogFromTemplate(nullptr, bytes.data(), bytes.size(), record.owner, DialogProc,
                                              reinterpret_cast<LPARAM>(&browser));
  if (dialog == nullptr) return {};
  HWND root = record.owner ? GetAncestor(record.owner, GA_ROOT) : nullptr;
  PelkoRunModalDialog(dialog, root, nullptr, nullptr);
  return browser.answer;
}
