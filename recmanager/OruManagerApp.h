// COruManagerApp: the record manager's application object. One manager runs
// per user: a second start finds the first one's window and ends.
#pragma once

#include <afxwin.h>

#include <memory>

#include "HideMainFrame.h"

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

  std::unique_ptr<CHideMainFrame> m_frame;
};
