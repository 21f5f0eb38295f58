#include "shell/browsefolder.h"

#include <mutex>

#include "base/errors.h"
#include "display/display_backend.h"
#include "shell/browse_folder_dialog.h"
#include "shell/folder_selection.h"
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

LRESULT CALLBACK BrowserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BFFM_SETSELECTIONW) {
    auto* browser = reinterpret_cast<Browser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // A path that names no folder leaves the selection where it was.
    return browser != nullptr && pelko::shell::SelectionFolder(wParam, lParam, browser->selection);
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

// The hidden stand-in: the callback initialises it, then the policy answers
// for the user (nobody, who cancels, without one).
bool BrowseByPolicy(const BROWSEINFOW& info, const PelkoBrowseFolderPolicy& policy, std::u16string& chosen) {
  const WCHAR* windowClass = BrowserClass();
  HWND dialog = windowClass ? CreateWindowExW(0, windowClass, u"", WS_POPUP, 0, 0, 0, 0, info.hwndOwner, nullptr,
                                              nullptr, nullptr)
                            : nullptr;
  if (dialog == nullptr) return false;
  Browser browser;
  SetWindowLongPtrW(dialog, GWLP_USERDATA, (LONG_PTR)&browser);
  // The browser is modal: its owner takes no input meanwhile.
  const bool ownerWasEnabled = info.hwndOwner != nullptr && IsWindowEnabled(info.hwndOwner);
  if (ownerWasEnabled) EnableWindow(info.hwndOwner, FALSE);

  if (info.lpfn != nullptr) info.lpfn(dialog, BFFM_INITIALIZED, 0, info.lParam);
  PelkoBrowseFolderAnswer answer;
  if (policy) {
    answer = policy(PelkoBrowseFolderRecord{info.hwndOwner, dialog, info.lpszTitle ? info.lpszTitle : u"",
                                            info.ulFlags, browser.selection});
  }

  if (ownerWasEnabled) EnableWindow(info.hwndOwner, TRUE);
  DestroyWindow(dialog);
  if (!answer.ok) return false;
  chosen = answer.folder.empty() ? browser.selection : answer.folder;
  return true;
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
  PelkoBrowseFolderPolicy policy;
  {
    std::lock_guard<std::mutex> g(Policy().lock);
    policy = Policy().policy;
  }
  // A policy plays the user where one is set; otherwise a person answers on a
  // display they see, and nobody (Cancel) without one.
  std::u16string answered, chosen;
  const bool ok = policy || !PelkoDisplayIsInteractive() ? BrowseByPolicy(*info, policy, answered)
                                                         : PelkoRunBrowseFolderDialog(*info, answered);
  if (!ok || !pelko::shell::AsFolder(answered, chosen)) return nullptr;
  PIDLIST_ABSOLUTE list = PelkoFolderIDList(chosen);
  if (list != nullptr && info->pszDisplayName != nullptr) {
    const std::u16string name = DisplayName(chosen).substr(0, MAX_PATH - 1);
    std::copy(name.begin(), name.end(), info->pszDisplayName);
    info->pszDisplayName[name.size()] = 0;
  }
  return list;
}
