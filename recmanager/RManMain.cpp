// Entry of the record manager: its application object and the framework's start.
#include "OruManagerApp.h"

COruManagerApp theApp;

int main() { return AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL); }
