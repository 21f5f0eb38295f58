// The player program: the application object and its start.
#include <afxwin.h>

#include "QuarnApp.h"
#include "user/close_on_signal.h"

namespace {

CQuarnApp theApp;

}  // namespace

int main() {
  PelkoCloseWindowOnTermSignals();
  return AfxWinMain(GetModuleHandleW(nullptr), nullptr, PelkoWinMainCommandLine(), SW_SHOW);
}
