// The entry points every filter server exports, served from its class table
// g_Templates/g_cTemplates. Linked statically into each server module, as
// these must answer for that module's own classes.
#include <new>

#include "dshow/dllsetup.h"
#include "kernel/modules.h"

extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
  for (int i = 0; i < g_cTemplates; ++i) {
    if (g_Templates[i].IsClassID(clsid)) {
      auto* factory = new (std::nothrow) CClassFactory(&g_Templates[i]);
      if (factory == nullptr) return E_OUTOFMEMORY;
      factory->AddRef();
      *ppv = static_cast<IClassFactory*>(factory);
      return S_OK;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
  return (CClassFactory::IsLocked() || CBaseObject::ObjectsActive() > 0) ? S_FALSE : S_OK;
}

STDAPI AMovieDllRegisterServer2(BOOL registerIt) {
  WCHAR path[MAX_PATH * 4];
  HMODULE self = PelkoModuleFromAddress(reinterpret_cast<const void*>(&g_Templates));
  if (self == nullptr || GetModuleFileNameW(self, path, MAX_PATH * 4) == 0) return E_FAIL;
  return PelkoRegisterTemplates(g_Templates, g_cTemplates, path, registerIt);
}

STDAPI AMovieDllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }
STDAPI AMovieDllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }

// Initialisation routines of the class table run when the module loads and unloads.
__attribute__((constructor)) static void InitialiseTemplates() {
  for (int i = 0; i < g_cTemplates; ++i) {
    if (g_Templates[i].m_lpfnInit != nullptr) g_Templates[i].m_lpfnInit(TRUE, g_Templates[i].m_ClsID);
  }
}

__attribute__((destructor)) static void FinaliseTemplates() {
  for (int i = 0; i < g_cTemplates; ++i) {
    if (g_Templates[i].m_lpfnInit != nullptr) g_Templates[i].m_lpfnInit(FALSE, g_Templates[i].m_ClsID);
  }
}
