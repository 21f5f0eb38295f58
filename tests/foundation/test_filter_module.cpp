// A filter server stand-in whose registration always succeeds.
#include <windows.h>

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() { return S_OK; }
