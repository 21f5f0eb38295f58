// CoInitialize(Ex)/CoUninitialize: a per-thread count with the model of the
// first call. Objects of this layer are free-threaded either way.
#include "com/comapi.h"
#include "com/apartment.h"

namespace {

struct ThreadApartment {
  int count = 0;
  DWORD model = COINIT_MULTITHREADED;
};

thread_local ThreadApartment g_apartment;

}  // namespace

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD flags) {
  DWORD model = flags & COINIT_APARTMENTTHREADED;
  if (g_apartment.count > 0) {
    if (g_apartment.model != model) return RPC_E_CHANGED_MODE;
    ++g_apartment.count;
    return S_FALSE;
  }
  g_apartment.model = model;
  g_apartment.count = 1;
  return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize(void) {
  if (g_apartment.count > 0) --g_apartment.count;
}

bool PelkoComInitializedOnThread() { return g_apartment.count > 0; }
