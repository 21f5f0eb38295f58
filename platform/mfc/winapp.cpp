/*
 * Runs a program's application object: it registers itself on construction, works out its names
 * from the module path, stores settings and carries the program from start to exit code.
 * AfxWinMain fills in the thread and command-line members, then calls InitInstance and, on
 * success, Run. The profile functions share one switch, m_pszRegistryKey: while it is null they
 * use the INI file, whose path SetCurrentHandles supplies; once SetRegistryKey has set it they
 * work in the registry through GetSectionKey. SetRegistryKey therefore belongs before the first
 * profile call, or settings end up in two places.
 */
#include "mfc/winapp.h"

#include <link.h>

#include <cstdlib>
#include <vector>

#include "crt/privateprofile.h"
#include "kernel/commandline.h"
#include "kernel/kernel.h"
#include "mfc/commandlineinfo.h"
#include "mfc/wnd.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

void CWinApp::OnAppExit() {
  // Sent rather than posted, so WM_CLOSE has been handled when this returns, and the window's own
  // close handler can still refuse.
  if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
}

namespace {

// Set by the constructor and cleared by the destructor of the same object; the last one
// constructed outside a shared library wins.
CWinApp* g_pApp = nullptr;

// True when the address lies in the image of a shared library, not in the
// program's own image (the first object the dynamic linker lists), its stack or its heap.
bool InLoadedModule(const void* address) {
  struct Search {
    uintptr_t address;
    int index = 0;
    int found = -1;
  } search{reinterpret_cast<uintptr_t>(address)};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          // Segment addresses are relative to where the object was loaded, so the load base is
          // added before comparing.
          uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (segment.p_type == PT_LOAD && s->address >= start && s->address < start + segment.p_memsz) {
            s->found = s->index;
            // A nonzero return ends the iteration and keeps the index of the matching object.
            return 1;
          }
        }
        ++s->index;
        return 0;
      },
      &search);
  // A hit in the program gives 0, a hit in the next listed object 1, and an address in no image,
  // such as the heap, stays at -1.
  return search.found > 0;
}

// Frees the old copy before duplicating the new text, so text must not point into the member's own
// buffer. Null leaves the member null, which the class reads as not set yet.
void Replace(LPCTSTR& member, const WCHAR* text) {
  std::free(const_cast<WCHAR*>(member));
  member = text != nullptr ? _wcsdup(text) : nullptr;
}

// MFC's form of binary values in an INI file: two letters per byte.
CString BytesToText(const BYTE* data, UINT size) {
  CString text;
  for (UINT i = 0; i < size; ++i) {
    // Low four bits first: 0x3A gives 10 and 3, hence "KD". GetProfileBinary reverses this order,
    // so the two must change together.
    text += (WCHAR)(u'A' + (data[i] & 0x0F));
    text += (WCHAR)(u'A' + (data[i] >> 4));
  }
  return text;
}

// "/" also begins every absolute path here. A switch is its sign and one word
// of letters and digits, as every switch of MFC and of its programs is; any
// other parameter, or one that names a file or folder, is a path whether or
// not it exists.
bool IsSwitch(const std::u16string& param) {
  if (param.size() < 2 || (param[0] != u'/' && param[0] != u'-')) return false;
  // /p passes this test, while /home/u/a.ksv fails at its second slash and is a path.
  for (size_t i = 1; i < param.size(); ++i) {
    const char16_t c = param[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
  }
  // /tmp has the form of a switch but is a path when a folder of that name exists, so the file
  // system decides last.
  return GetFileAttributesW(param.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CWinApp* AfxGetApp() { return g_pApp; }

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(nullptr),
      m_pszExeName(nullptr),
      m_pszProfileName(nullptr),
      m_pszRegistryKey(nullptr),
      m_hInstance(nullptr),
      m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWNORMAL) {
  m_bAutoDelete = FALSE;  // the program owns its application object
  // The initialisers must have nulled the member by now, since Replace frees what it holds.
  Replace(m_pszAppName, lpszAppName);
  if (!InLoadedModule(this)) g_pApp = this;
}

CWinApp::~CWinApp() {
  // Another object may have registered since, and its registration must stay.
  if (g_pApp == this) g_pApp = nullptr;
  Replace(m_pszAppName, nullptr);
  Replace(m_pszExeName, nullptr);
  Replace(m_pszProfileName, nullptr);
  Replace(m_pszRegistryKey, nullptr);
}

// Fills in what is still null and leaves names set by the program alone, so it can be called
// repeatedly. The order matters: the module handle decides whose path is read, and the application
// name is copied from the exe name.
void CWinApp::SetCurrentHandles() {
  if (m_hInstance == nullptr) {
    m_hInstance = InLoadedModule(this) ? PelkoModuleFromAddress(this) : GetModuleHandleW(nullptr);
  }
  if (m_pszExeName != nullptr && m_pszAppName != nullptr && m_pszProfileName != nullptr) return;
  std::vector<WCHAR> path(MAX_PATH);
  DWORD length = 0;
  for (;;) {
    length = GetModuleFileNameW(m_hInstance, path.data(), (DWORD)path.size());
    // A full buffer means the path was cut, so the buffer doubles (260, 520, 1040) until the
    // length is below its size. A failed call returns 0 and leaves the loop too.
    if (length < path.size()) break;
    path.resize(path.size() * 2);
  }
  CString modulePath(path.data(), (int)length);
  int slash = modulePath.ReverseFind(u'\\');
  CString folder = modulePath.Left(slash + 1);
  CString title = modulePath.Mid(slash + 1);
  int dot = title.ReverseFind(u'.');
  if (dot >= 0) title = title.Left(dot);
  if (m_pszExeName == nullptr) Replace(m_pszExeName, title);
  if (m_pszAppName == nullptr) Replace(m_pszAppName, m_pszExeName);
  if (m_pszProfileName == nullptr) Replace(m_pszProfileName, folder + title + u".INI");
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  // The application name must exist before it is copied to the profile name below.
  if (m_pszAppName == nullptr) SetCurrentHandles();
  // Null is stored as an empty string, because a non-null key is what moves the profile functions
  // to the registry.
  Replace(m_pszRegistryKey, lpszRegistryKey != nullptr ? lpszRegistryKey : u"");
  Replace(m_pszProfileName, m_pszAppName);
}

// Key "Maker" with profile name "Editor" opens Software\Maker\Editor; an empty key gives
// Software\Editor. A missing key is created, so merely asking for it can change the registry.
HKEY CWinApp::GetAppRegistryKey() {
  if (m_pszRegistryKey == nullptr || m_pszProfileName == nullptr) return nullptr;
  CString path(u"Software\\");
  if (m_pszRegistryKey[0] != 0) {
    path += m_pszRegistryKey;
    path += u"\\";
  }
  path += m_pszProfileName;
  HKEY app = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                      &app, &disposition) != ERROR_SUCCESS) {
    return nullptr;
  }
  return app;
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) {
  if (lpszSection == nullptr) return nullptr;
  HKEY app = GetAppRegistryKey();
  if (app == nullptr) return nullptr;
  HKEY section = nullptr;
  DWORD disposition = 0;
  LSTATUS status = RegCreateKeyExW(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                   nullptr, &section, &disposition);
  // An open section key does not depend on its parent's handle, so the parent is closed on success
  // and failure alike.
  RegCloseKey(app);
  return status == ERROR_SUCCESS ? section : nullptr;
}

// With the registry, the default also answers for a value of another type or size, so a string
// under the same name is not read as a number. A negative default comes back in unsigned form, -1
// as 4294967295.
UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (m_pszRegistryKey == nullptr) {
    SetCurrentHandles();
    return GetPrivateProfileIntW(lpszSection, lpszEntry, nDefault, m_pszProfileName);
  }
  HKEY section = GetSectionKey(lpszSection);
  if (section == nullptr) return (UINT)nDefault;
  DWORD value = 0, type = 0, size = sizeof(value);
  LSTATUS status = RegQueryValueExW(section, lpszEntry, nullptr, &type, (LPBYTE)&value, &size);
  RegCloseKey(section);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return (UINT)nDefault;
  return value;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  if (m_pszRegistryKey == nullptr) {
    // The INI file holds text, so the number goes through WriteProfileString as signed decimal.
    CString text;
    text.Format(u"%d", nValue);
    return WriteProfileString(lpszSection, lpszEntry, text);
  }
  HKEY section = GetSectionKey(lpszSection);
  if (section == nullptr) return FALSE;
  DWORD value = (DWORD)nValue;
  LSTATUS status = RegSetValueExW(section, lpszEntry, 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
  RegCloseKey(section);
  return status == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  CString fallback(lpszDefault != nullptr ? lpszDefault : u"");
  if (m_pszRegistryKey == nullptr) {
    SetCurrentHandles();
    std::vector<WCHAR> buffer(256);
    for (;;) {
      DWORD n = GetPrivateProfileStringW(lpszSection, lpszEntry, fallback, buffer.data(), (DWORD)buffer.size(),
                                         m_pszProfileName);
      // For a named entry, a cut value returns the buffer size less one. 255 of 256 may therefore
      // be cut, and the entry is read again with 512; 254 is known to be whole.
      if (n < buffer.size() - 1) return CString(buffer.data(), (int)n);
      buffer.resize(buffer.size() * 2);
    }
  }
  HKEY section = GetSectionKey(lpszSection);
  if (section == nullptr) return fallback;
  DWORD type = 0, size = 0;
  LSTATUS status = RegQueryValueExW(section, lpszEntry, nullptr, &type, nullptr, &size);
  CString result = fallback;
  if (status == ERROR_SUCCESS && type == REG_SZ) {
    // The size is in bytes, and registry text may lack its terminator. "abc" stored with one takes
    // 8 bytes, so 4 + 1 zeroed characters leave a zero at the end either way.
    std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
    // A value that grew since its size was asked for fails here, and the fallback stands.
    if (RegQueryValueExW(section, lpszEntry, nullptr, &type, (LPBYTE)text.data(), &size) == ERROR_SUCCESS) {
      result = CString(text.data());
    }
  }
  RegCloseKey(section);
  return result;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (m_pszRegistryKey == nullptr) {
    SetCurrentHandles();
    return WritePrivateProfileStringW(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
  }
  if (lpszEntry == nullptr) {
    // The section is deleted through its parent key; GetSectionKey would create it first.
    HKEY app = GetAppRegistryKey();
    if (app == nullptr) return FALSE;
    LSTATUS status = RegDeleteKeyW(app, lpszSection);
    RegCloseKey(app);
    return status == ERROR_SUCCESS;
  }
  HKEY section = GetSectionKey(lpszSection);
  if (section == nullptr) return FALSE;
  LSTATUS status;
  if (lpszValue == nullptr) {
    status = RegDeleteValueW(section, lpszEntry);
  } else {
    // The size counts bytes and includes the terminator: "abc" is (3 + 1) * 2 = 8.
    DWORD bytes = (DWORD)((CString(lpszValue).GetLength() + 1) * sizeof(WCHAR));
    status = RegSetValueExW(section, lpszEntry, 0, REG_SZ, (const BYTE*)lpszValue, bytes);
  }
  RegCloseKey(section);
  return status == ERROR_SUCCESS;
}

// Both outputs are cleared before the lookup, so a caller may pass *ppData to delete[] after FALSE
// as well.
BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  if (ppData == nullptr || pBytes == nullptr) return FALSE;
  *ppData = nullptr;
  *pBytes = 0;
  if (m_pszRegistryKey == nullptr) {
    CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
    // BytesToText writes two letters per byte, so text of odd length cannot be its work. Empty
    // text counts as absent here, while an empty registry value succeeds with size 0.
    if (text.IsEmpty() || text.GetLength() % 2 != 0) return FALSE;
    UINT size = (UINT)text.GetLength() / 2;
    BYTE* data = new BYTE[size];
    for (UINT i = 0; i < size; ++i) {
      // "KD" gives 10 for K and 3 for D, so 10 | (3 << 4) = 0x3A.
      data[i] = (BYTE)(((text[2 * i] - u'A') & 0x0F) | (((text[2 * i + 1] - u'A') & 0x0F) << 4));
    }
    *ppData = data;
    *pBytes = size;
    return TRUE;
  }
  HKEY section = GetSectionKey(lpszSection);
  if (section == nullptr) return FALSE;
  DWORD type = 0, size = 0;
  BOOL ok = FALSE;
  if (RegQueryValueExW(section, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
    BYTE* data = new BYTE[size > 0 ? size : 1];
    if (RegQueryValueExW(section, lpszEntry, nullptr, &type, data, &size) == ERROR_SUCCESS) {
      *ppData = data;
      *pBytes = size;
      ok = TRUE;
    } else {
      delete[] data;
    }
  }
  RegCloseKey(section);
  return ok;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  if (m_pszRegistryKey == nullptr) return WriteProfileString(lpszSection, lpszEntry, BytesToText(pData, nBytes));
  HKEY section = GetSectionKey(lpszSection);
  if (section == nullptr) return FALSE;
  LSTATUS status = RegSetValueExW(section, lpszEntry, 0, REG_BINARY, pData, nBytes);
  RegCloseKey(section);
  return status == ERROR_SUCCESS;
}

// The default lets AfxWinMain go on to Run, unlike CWinThread's, which returns FALSE.
BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() { return CWinThread::Run(); }

int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
  if (m_pszAppName == nullptr) SetCurrentHandles();
  // The box belongs to the window the person works in: the main window's
  // front dialog while one is open over it, whose loop the box then holds off.
  HWND main = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
  // GetAncestor climbs to the top-level window first, in case the main window is itself a child. A
  // null owner gives an unowned box.
  HWND owner = main != nullptr ? ::GetLastActivePopup(::GetAncestor(main, GA_ROOT)) : nullptr;
  return ::MessageBoxW(owner, lpszPrompt, m_pszAppName, nType);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) return app->DoMessageBox(lpszText, nType, nIDHelp);
  // Without an application object there is no name to show; a null caption gives the system's
  // default title.
  return ::MessageBoxW(nullptr, lpszText, nullptr, nType);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  const std::vector<std::u16string> params = PelkoSplitCommandLine(m_lpCmdLine != nullptr ? m_lpCmdLine : u"");
  for (size_t i = 0; i < params.size(); ++i) {
    const std::u16string& param = params[i];
    const bool flag = IsSwitch(param);
    // For "/p report.txt" ParseParam gets "p" as a switch, then "report.txt" as a path marked
    // last. The pointer leads into params, which ends with this method, so ParseParam must copy
    // what it keeps.
    rCmdInfo.ParseParam(param.c_str() + (flag ? 1 : 0), flag, i + 1 == params.size());
  }
}

// Returns a pointer into GetCommandLineW's string, not a copy. For "C:\My Tools\e.exe" /p x the
// result is /p x; if the closing quote is missing, the scan stops at the terminator and the result
// is empty.
LPTSTR PelkoWinMainCommandLine() {
  LPWSTR line = GetCommandLineW();
  if (*line == u'"') {
    ++line;
    while (*line != 0 && *line != u'"') ++line;
    if (*line == u'"') ++line;
  }
  while (*line == u' ' || *line == u'\t') ++line;
  return line;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  app->m_nThreadID = GetCurrentThreadId();
  // This is a pseudo-handle that needs no closing, and ~CWinThread leaves it alone for that
  // reason.
  app->m_hThread = GetCurrentThread();
  // A null handle is left for SetCurrentHandles to look up.
  if (hInstance != nullptr) app->m_hInstance = hInstance;
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  AfxSetThread(app);
  int exitCode;
  // A FALSE InitInstance skips the pump, so the main window is destroyed here and ExitInstance
  // called directly. On the other path Run calls ExitInstance itself; a second call would repeat
  // the program's cleanup.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd != nullptr) app->m_pMainWnd->DestroyWindow();
    exitCode = app->ExitInstance();
  } else {
    exitCode = app->Run();
  }
  AfxDeleteTempWindows();
  AfxSetThread(nullptr);
  return exitCode;
}
