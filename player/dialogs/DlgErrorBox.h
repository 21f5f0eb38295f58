// The box that explains why a playback graph could not be built: a title
// line with the error code and a cause chosen from the code.
#pragma once

#include <afxwin.h>

class CDlgErrorBox : public CDialog {
 public:
  // What the box is about: live broadcast, an empty file, or any other file.
  enum { kModeBroadcast = 2, kModeEmptyFile = -1 };

  explicit CDlgErrorBox(CWnd* pParent = nullptr);
  ~CDlgErrorBox() override;

  HRESULT m_hrError = S_OK;
  int m_nMode = 0;
  CString m_strSource;  // the file or address that did not play, named under the title line

  // String-table ids of the title line and the cause for a code and mode.
  static UINT TitleStringId(int mode);
  static UINT CauseStringId(HRESULT code, int mode);
  // The whole text the box shows.
  static CString BuildMessage(HRESULT code, int mode, const CString& source = CString());

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  CEdit m_edit;
  // Part of the template, hidden and kept disabled.
  CButton m_unusedButton;
};
