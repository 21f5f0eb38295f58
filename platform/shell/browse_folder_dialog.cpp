/*
 * Runs a modal window in which a person walks through folders, may make or rename some, and picks
 * one. PelkoRunBrowseFolderDialog builds the dialog template in memory, creates the window and
 * runs the modal loop. The state is one Browser on that function's stack, which the handlers reach
 * through DWLP_USER, so InitDialog has to store the pointer before anything calls Of. Moves to
 * another folder go through ShowFolder, which keeps the place row and the tree on the same folder.
 * Accept leaves the answer in the Browser before it closes the window, and the caller reads it
 * after the loop.
 */
#include "shell/browse_folder_dialog.h"

#include <vector>

#include "base/unicode.h"
#include "commctrl/common_controls.h"
#include "commdlg/folder_listing.h"
#include "commdlg/folder_tree.h"
#include "kernel/files.h"
#include "paths/pathmap.h"
#include "paths/xdg.h"
#include "shell/folder_selection.h"
#include "user/buttons.h"
#include "user/dialog_template_writer.h"
#include "user/dialogs.h"
#include "user/messagebox.h"
#include "user/statics.h"
#include "user/user.h"

using pelko::commdlg::FolderTree;
using pelko::commdlg::JoinPath;

namespace {

constexpr char16_t kCaption[] = u"フォルダーの参照";
constexpr char16_t kNewFolder[] = u"新しいフォルダー";
constexpr char16_t kForbidden[] = u"\\/:*?\"<>|";

// Only Accept sets ok and chosen, so closing the window in another way leaves ok false. info is
// borrowed from the caller and has to stay valid until the modal loop ends.
struct Browser {
  const BROWSEINFOW* info = nullptr;
  FolderTree folders;
  bool ok = false;
  std::u16string chosen;
};

Browser& Of(HWND dialog) { return *reinterpret_cast<Browser*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The folder is a copy: it is often one of the tree's rows.
void ShowFolder(HWND dialog, std::u16string folder) {
  pelko::commdlg::ShowPlace(GetDlgItem(dialog, PELKO_BFF_PLACE), folder);
  Of(dialog).folders.Show(folder, pelko::commdlg::ListFolder(folder, u"").folders);
}

std::u16string HomeFolder() { return PelkoFromNativePath(PelkoHomeFolder()); }

void Complain(HWND dialog, const std::u16string& text) {
  MessageBoxW(dialog, text.c_str(), kCaption, MB_OK | MB_ICONWARNING);
}

// A folder named "新しいフォルダー" (numbered when taken) in the folder shown,
// its name open for typing as on the platform.
void MakeNewFolder(HWND dialog) {
  Browser& b = Of(dialog);
  const std::u16string parent = b.folders.Folder();
  std::u16string made;
  // Tries the bare name, then " (2)" up to " (99)". Only ERROR_ALREADY_EXISTS moves on to the next
  // number; another failure, such as a parent that can't be written, would meet the later names
  // too, so it ends the search.
  for (int n = 1; n < 100 && made.empty(); ++n) {
    std::u16string name = kNewFolder;
    if (n > 1) name += u" (" + PelkoUtf8ToUtf16(std::to_string(n)) + u")";
    const std::u16string path = JoinPath(parent, name);
    // Creating the folder is itself the test whether the name is free, so no other program can
    // take the name between a check and the creation.
    if (CreateDirectoryW(path.c_str(), nullptr))
      made = path;
    else if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (made.empty()) {
    Complain(dialog, parent + u"\nここに新しいフォルダーを作成できません。");
    return;
  }
  // Lists the parent again, so that the new folder has a row for Choose to find.
  ShowFolder(dialog, parent);
  const int row = b.folders.Choose(made);
  // A list view edits a label only while it has the focus, so this comes before LVM_EDITLABELW.
  SetFocus(b.folders.List());
  if (row >= 0) SendMessageW(b.folders.List(), LVM_EDITLABELW, row, 0);
}

// The name typed over a subfolder's row renames that folder.
void Rename(HWND dialog, const NMLVDISPINFOW& edit) {
  // The list view passes a null text when the person cancels the edit.
  if (edit.item.pszText == nullptr) return;
  Browser& b = Of(dialog);
  std::u16string name = edit.item.pszText;
  // Trims spaces at both ends: "  a b " becomes "a b". A name of spaces only is emptied here; the
  // next line then finds npos, and npos + 1 wraps to 0, which is still a valid position to erase
  // from.
  name.erase(0, name.find_first_not_of(u' '));
  name.erase(name.find_last_not_of(u' ') + 1);
  const std::u16string from = b.folders.RowFolder(edit.item.iItem);
  const std::u16string to = JoinPath(b.folders.Folder(), name);
  // An empty or unchanged name ends the edit quietly, without a message or a move.
  if (name.empty() || from.empty() || to == from) return;
  if (name.find_first_of(kForbidden) != std::u16string::npos || name == u"." || name == u"..") {
    Complain(dialog, std::u16string(u"フォルダー名には次の文字は使えません:\n") + kForbidden);
  } else if (!MoveFileW(from.c_str(), to.c_str())) {
    Complain(dialog, to + u"\nフォルダー名を変更できません。");
  } else {
    b.folders.Renamed(edit.item.iItem, to);
  }
}

// OK, and Enter: Enter in the tree on another folder's row goes into it;
// otherwise the folder chosen in the tree is the answer.
void Accept(HWND dialog) {
  Browser& b = Of(dialog);
  const std::u16string chosen = b.folders.ChosenFolder();
  // The focus tells Enter in the tree from a press of the OK button, which takes the focus when
  // clicked. With C:\a shown and C:\a\b chosen, Enter in the tree goes into C:\a\b, while a click
  // on OK answers C:\a\b.
  if (GetFocus() == b.folders.List() && !chosen.empty() && chosen != b.folders.Folder()) {
    ShowFolder(dialog, chosen);
    return;
  }
  const std::u16string answer = chosen.empty() ? b.folders.Folder() : chosen;
  // On the platform OK answers any folder, and the caller's SHGetPathFromIDList
  // then fails on one whose path is past MAX_PATH: the caller can only drop
  // the choice. Here the browser refuses it, says why, and stays open.
  if (const std::u16string why = pelko::shell::WhyNoAnswer(answer); !why.empty()) {
    Complain(dialog, answer + u"\n" + why);
    return;
  }
  b.chosen = answer;
  b.ok = true;
  EndDialog(dialog, IDOK);
}

void InitDialog(HWND dialog, Browser& b) {
  // Has to come first: ShowFolder below, and messages the callback sends, reach the Browser
  // through this pointer.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&b));
  SetDlgItemTextW(dialog, PELKO_BFF_TEXT, b.info->lpszTitle ? b.info->lpszTitle : u"");
  b.folders.Attach(GetDlgItem(dialog, PELKO_BFF_FOLDERS));
  ShowFolder(dialog, HomeFolder());  // unless the caller selects another
  // The callback runs last, when the tree is attached and filled, so a BFFM_SETSELECTIONW sent
  // from inside it works and its folder replaces home.
  if (b.info->lpfn != nullptr) b.info->lpfn(dialog, BFFM_INITIALIZED, 0, b.info->lParam);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog, *reinterpret_cast<Browser*>(lParam));
      SetFocus(GetDlgItem(dialog, PELKO_BFF_FOLDERS));
      // FALSE keeps the dialog manager from moving the focus that was just set.
      return FALSE;
    case BFFM_SETSELECTIONW: {
      std::u16string folder;
      const bool shown = pelko::shell::SelectionFolder(wParam, lParam, folder);
      if (shown) ShowFolder(dialog, folder);
      // A dialog procedure's return value only says that the message was handled; the sender of
      // BFFM_SETSELECTIONW gets its result through DWLP_MSGRESULT. A refused folder leaves the
      // shown one in place.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, shown);
      return TRUE;
    }
    case WM_COMMAND: {
      const std::u16string shown = Of(dialog).folders.Folder();
      switch (LOWORD(wParam)) {
        case IDOK: Accept(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case PELKO_BFF_UP: ShowFolder(dialog, pelko::commdlg::ParentFolder(shown)); return TRUE;
        case PELKO_BFF_ROOT: {
          const std::vector<std::u16string> chain = pelko::commdlg::FolderChain(shown);
          if (!chain.empty()) ShowFolder(dialog, chain.front());
          return TRUE;
        }
        case PELKO_BFF_HOME: ShowFolder(dialog, HomeFolder()); return TRUE;
        case PELKO_BFF_NEW_FOLDER: MakeNewFolder(dialog); return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom != PELKO_BFF_FOLDERS) return FALSE;
      Browser& b = Of(dialog);
      if (header->code == NM_DBLCLK) {
        const std::u16string row = b.folders.RowFolder(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
        // A double-click beside the rows carries item -1, which names no folder to go into.
        if (!row.empty()) ShowFolder(dialog, row);
      } else if (header->code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_BACK) {
        ShowFolder(dialog, pelko::commdlg::ParentFolder(b.folders.Folder()));
      } else if (header->code == LVN_ENDLABELEDITW) {
        Rename(dialog, *reinterpret_cast<const NMLVDISPINFOW*>(lParam));
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, FALSE);  // the tree writes the row itself
      }
      return TRUE;
    }
  }
  return FALSE;
}

std::vector<uint8_t> Template(const BROWSEINFOW& info) {
  // BIF_NEWDIALOGSTYLE brings the button, and BIF_NONEWFOLDERBUTTON takes it away again.
  const bool newFolder = (info.ulFlags & BIF_NEWDIALOGSTYLE) && !(info.ulFlags & BIF_NONEWFOLDERBUTTON);
  constexpr short kWidth = 240;
  pelko::user::DialogTemplateWriter t;
  // The item count has to match the items written below: seven written directly, two left for
  // WritePlaceRow, and one more with the new-folder button. Change it whenever a control is added
  // or removed.
  t.Header(0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, newFolder ? 10 : 9, kWidth,
           214, kCaption, 9, u"MS PGothic");
  // SS_NOPREFIX shows an & in the caller's title as it is, instead of underlining the next letter.
  t.Item(SS_LEFT | SS_NOPREFIX, 7, 7, 226, 18, PELKO_BFF_TEXT, 0x82, u"");
  pelko::commdlg::WritePlaceRow(t, 28, kWidth, PELKO_BFF_PLACE);
  // WS_GROUP here and on the list bounds the three buttons, so the arrow keys move among them
  // only.
  t.Item(BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 7, 46, 54, 14, PELKO_BFF_UP, 0x80, u"上へ(&U)");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 65, 46, 54, 14, PELKO_BFF_ROOT, 0x80, u"ルート(&R)");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 123, 46, 54, 14, PELKO_BFF_HOME, 0x80, u"ホーム(&H)");
  t.Item(pelko::commdlg::kFolderListStyle | LVS_SINGLESEL | WS_GROUP, 7, 64, 226, 120, PELKO_BFF_FOLDERS,
         u"SysListView32", u"");
  if (newFolder)
    t.Item(BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 7, 192, 100, 14, PELKO_BFF_NEW_FOLDER, 0x80,
           u"新しいフォルダーの作成(&M)");
  // The default button makes Enter arrive as IDOK, which Accept relies on to open the tree's row.
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 127, 192, 50, 14, IDOK, 0x80, u"OK");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 183, 192, 50, 14, IDCANCEL, 0x80, u"キャンセル");
  return t.bytes();
}

}  // namespace

bool PelkoRunBrowseFolderDialog(const BROWSEINFOW& info, std::u16string& chosen) {
  InitCommonControls();
  Browser browser;
  browser.info = &info;
  const std::vector<uint8_t> bytes = Template(info);
  const HWND owner = PelkoModalOwner(info.hwndOwner);
  HWND dialog = PelkoCreateDialogFromTemplate(nullptr, bytes.data(), bytes.size(), owner, DialogProc,
                                              reinterpret_cast<LPARAM>(&browser));
  // A window that can't be created gives false, as Cancel does, but leaves chosen untouched; after
  // Cancel chosen is emptied.
  if (dialog == nullptr) return false;
  PelkoRunModalDialog(dialog, owner, nullptr, nullptr);
  chosen = browser.chosen;
  return browser.ok;
}
