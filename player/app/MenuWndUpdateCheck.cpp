// The update check: an outside updater leaves "Pelko.ini" in the program
// folder and sends WM_CHECK_UPDATE. The player itself never goes on line.
#include "DlgUpdate.h"
#include "MenuWndSettings.h"
#include "UpdateInfo.h"
#include "kernel/program_names.h"

namespace {

constexpr UINT kIdsUpdateOffered = 61327;
constexpr UINT kIdsUpdaterMissing = 61328;
constexpr DWORD kIniValueChars = 260;

CString IniValue(const CString& file, const WCHAR* section, const WCHAR* key, const WCHAR* fallback) {
  WCHAR value[kIniValueChars] = {};
  GetPrivateProfileStringW(section, key, fallback, value, kIniValueChars, file);
  return CString(value);
}

CString LoadText(UINT id) {
  WCHAR text[512] = {};
  LoadStringW(nullptr, id, text, (int)std::size(text));
  return CString(text);
}

}  // namespace

LRESULT CMenuWndSettings::OnCheckUpdate(WPARAM ready, LPARAM) {
  if (ready == 0) return 0;
  CString file;
  file.Format(u"%sPelko.ini", m_strProgramFolder.GetString());
  // No address until an updater writes one.
  const CString url = IniValue(file, u"server", u"url", u"");
  CString ownText;
  VersionNumbers own;
  GetVersionNumbers(ownText, &own.part[0], &own.part[1], &own.part[2], &own.part[3]);

  if (m_bUpdateProg) {
    const CString offeredText = IniValue(file, u"Pelko", u"version", u"0.0=9.0.0");
    const CString path = IniValue(file, u"Pelko", u"path", u"");
    bool postponed = false;
    if (AfxGetApp()->GetProfileInt(u"Settings\\update", u"b_update_term", 0) != 0) {
      SYSTEMTIME now{};
      GetLocalTime(&now);
      CString today;
      today.Format(u"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
      postponed = IsUpdatePostponed(AfxGetApp()->GetProfileString(u"Settings\\update", u"update_date", today), now);
    }
    if (IsNewerVersion(ParseOfferedVersion(offeredText), own) && !postponed) {
      CString message = LoadText(kIdsUpdateOffered);
      message.Replace(u"%1", offeredText);
      // The prompt stores its "not for a week" box, which the next check reads above.
      CDlgUpdate prompt;
      prompt.m_strMessage = message;
      if (prompt.DoModal() == IDOK) {
        const CString updater = m_strProgramFolder + u"Vintrels.exe";
        // The updater gets the path as one argument; a path that cannot be one starts nothing.
        const CString argument = AsOneArgument(path);
        bool started = false;
        // Looked for where the start looks: the program's Windows name stands for the built one.
        if (PelkoProgramExists(updater) && (path.IsEmpty() || !argument.IsEmpty())) {
          const WCHAR* parameters = path.IsEmpty() ? nullptr : argument.GetString();
          started = (INT_PTR)ShellExecuteW(nullptr, u"open", updater, parameters, nullptr, SW_SHOWNORMAL) > 32;
        }
        if (!started && IsWebAddress(url) && AfxMessageBox(LoadText(kIdsUpdaterMissing), MB_YESNO) == IDYES) {
          ShellExecuteW(nullptr, u"open", url, nullptr, nullptr, SW_SHOWNORMAL);
        }
      }
    }
  }
  DeleteFileW(file);
  return 1;
}
