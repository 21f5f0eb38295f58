// The application object of a loaded module, and a way to find it.
#include "mfc/winapp.h"

namespace {
CWinApp g_moduleApp(u"ModuleApp");
}

extern "C" __attribute__((visibility("default"))) CWinApp* ModuleApp() { return &g_moduleApp; }
