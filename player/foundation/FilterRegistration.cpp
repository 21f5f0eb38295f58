#include "FilterRegistration.h"

#include <afx.h>

#include "DebugTrace.h"
#include "PathParts.h"
#include "kernel/modules.h"

BOOL RunRegsvr32Silent(const WCHAR* path) {
  // The path travels quoted in one parameter text: a quote inside it would split it.
  if (path == nullptr || path[0] == 0 || wcschr(path, u'"') != nullptr) return FALSE;
  CString parameters;
  parameters.Format(u"/s \"%s\"", path);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = u"open";
  info.lpFile = u"regsvr32.exe";  // ours, from the program folder
  info.lpParameters = parameters;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info) || info.hProcess == nullptr) return FALSE;
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD exitCode = 1;
  const BOOL gotCode = GetExitCodeProcess(info.hProcess, &exitCode);
  CloseHandle(info.hProcess);
  // Success is what regsvr32 says by its exit code, not the thread's last error.
  if (gotCode && exitCode == 0) return TRUE;
  DebugTrace(u"Failed to regist filter(%s) : error(%d)", path, (int)exitCode);
  return FALSE;
}

BOOL RegisterFilterFile(const WCHAR* fileName) {
  // Only a bare module name inside the installation folder is registered.
  if (fileName == nullptr || fileName[0] == 0 || wcschr(fileName, u'\\') != nullptr ||
      wcschr(fileName, u'/') != nullptr || wcschr(fileName, u':') != nullptr || wcscmp(fileName, u"..") == 0) {
    return FALSE;
  }
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return FALSE;
  CString folder = app->GetProfileString(u"", u"Install_Dir", u"");
  folder.TrimRight(u'\\');
  // The installation folder must be an absolute path; a relative one would
  // name a module wherever the player happens to run.
  if (folder.IsEmpty() || IsUrlOrAbsolutePath(folder) != 2) return FALSE;
  CString path;
  path.Format(u"%s\\%s", (LPCWSTR)folder, fileName);
  // Looked for as regsvr32 loads it: the Windows module name stands for the built module.
  if (PelkoFindModuleFile(path).empty()) return FALSE;
  return RunRegsvr32Silent(path);
}
