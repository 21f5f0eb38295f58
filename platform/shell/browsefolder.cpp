#include "shell/browsefolder.h"

#include <mutex>

#include "base/errors.h"
#include "paths/shellpath.h"
#include "user/window.h"

namespace {

struct BrowserPolicy {
  std::mutex lock;
  PelkoBrowseFolderPolicy policy;
};

BrowserPolicy& Policy() {
  static BrowserPolicy* state = new BrowserPolicy;
  return *state;
}

// The stand-in dialog's state, behind GWLP_USERDATA.
struct Browser {
  std::u16string selection;
};

// The form a folder is selected in: an existing folder's path without a
// trailing backslash, except for a root ("C:\").
bool AsFolder(const std::u16string& path, std::u16string& folder) {
  if (path.empty() || path.size() >= MAX_PATH || !PathIsDirectoryW(path.c_str())) return false;
  WCHAR buffer[MAX_PATH];
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  PathRemoveBackslashW(buffer);
  folder = buffer;
  return true;
}

LRESULT CALLBACK BrowserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BFFM_SETSELECTIONW) {
    auto* browser = reinterpret_cast<Browser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    std::u16string path;
    if (wParam) {
      if (lParam != 0) path = reinterpret_cast<LPCWSTR>(lParam);
    } else if (!PelkoPathOfIDList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path)) {
      return FALSE;
    }
    // A path that names no folder leaves the selection where it was.
    return browser != nullptr && AsFolder(path, browser->selection);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

const WCHAR* BrowserClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BrowserProc;
    wc.lpszClassName = u"PelkoFolderBrowser";
    return RegisterClassExW(&wc) != 0;
  }();
  return registered ? u"PelkoFolderBrowser" : nullptr;
}

// The name the browser shows for a folder: its last part, or the root itself.
std::u16string DisplayName(const std::u16string& folder) {
  const size_t slash = folder.find_last_of(u'\\');
  if (slash == std::u16string::npos || slash + 1 == folder.size()) return folder;
  return folder.substr(slash + 1);
}

}  // namespace

void PelkoSetBrowseFolderPolicy(PelkoBrowseFolderPolicy policy) {
  std::lock_guard<std::mutex> g(Policy().lock);
  Policy().policy = std::move(policy);
}

extern "C" PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (info->pidlRoot != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const WCHAR* windowClass = BrowserClass();
  HWND dialog = windowClass ? CreateWindowExW(0, windowClass, u"", WS_POPUP, 0, 0, 0, 0, info->hwndOwner, nullptr,
                                              nullptr, nullptr)
                            : nullptr;
  if (dialog == nullptr) return nullptr;
  Browser browser;
  SetWindowLongPtrW(dialog, GWLP_USERDATA, (LONG_PTR)&browser);
  // The browser is modal: its owner takes no input meanwhile.
  const bool ownerWasEnabled = info->hwndOwner != nullptr && IsWindowEnabled(info->hwndOwner);
  if (ownerWasEnabled) EnableWindow(info->hwndOwner, FALSE);

  if (info->lpfn != nullptr) info->lpfn(dialog, BFFM_INITIALIZED, 0, info->lParam);
  PelkoBrowseFolderPolicy policy;
  {
    std::lock_guard<std::mutex> g(Policy().lock);
    policy = Policy().policy;
  }
  PelkoBrowseFolderAnswer answer;
  if (policy) {
    answer = policy(PelkoBrowseFolderRecord{info->hwndOwner, dialog, info->lpszTitle ? info->lpszTitle : u"",
                                            info->ulFlags, browser.selection});
  }

  if (ownerWasEnabled) EnableWindow(info->hwndOwner, TRUE);
  DestroyWindow(dialog);

  std::u16string chosen;
  if (!answer.ok || !AsFolder(answer.folder.empty() ? browser.selection : answer.folder, chosen)) return nullptr;
  PIDLIST_ABSOLUTE list = PelkoFolderIDList(chosen);
  if (list != nullptr && info->pszDisplayName != nullptr) {
    const std::u16string name = DisplayName(chosen).substr(0, MAX_PATH - 1);
    std::copy(name.begin(), name.end(), info->pszDisplayName);
    info->pszDisplayName[name.size()] = 0;
  }
  return list;
}
