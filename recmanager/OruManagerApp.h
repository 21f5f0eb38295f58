// COruManagerApp: the record manager's application object. One manager runs
// per user: a second start finds the first one's name or window and ends.
#pragma once

#include <afxwin.h>

#include <memory>

#include "HideMainFrame.h"
#include "kernel/unique_handle.h"

class COruManagerApp : public CWinApp {
 public:
  COruManagerApp();
  ~COruManagerApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  BOOL RegisterManagerClass();
  // Hides the main window and what it owns, at the bottom of the z-order.
  void HideApplication();

  UniqueHandle m_instance;  // the single-instance name
  std::unique_ptr<CHideMainFrame> m_frame;
};
