// CoCreateInstance and CoGetClassObject: classes of the layer first, then
// in-process servers registered under HKCR\CLSID\{clsid}\InprocServer32,
// loaded once by their registered path and kept in the class cache.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "com/apartment.h"
#include "com/builtin.h"
#include "com/singleinterface.h"
#include "com/comapi.h"
#include "kernel/kernel.h"
#include "registry/registry.h"

namespace {

// Orders GUIDs by their raw bytes. The map needs only a consistent order; it is not the order of
// the printed text.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// The lock guards both maps. It is not recursive, so code that holds it must not call a function
// here that takes it again.
struct ClassCache {
  std::mutex lock;
  std::map<GUID, LPFNNewCOMObject, GuidLess> builtins;
  std::map<std::u16string, HMODULE> modules;  // by registered path
};

// Built on first use, because static initialisers register classes and may run before those of
// this file.
ClassCache& Cache() {
  static ClassCache* cache = new ClassCache;  // lives as long as the process: modules stay loaded
  return *cache;
}

// The layer's own class object for a built-in class.
class BuiltinFactory final : public PelkoSingleInterfaceObject<IClassFactory, IID_IClassFactory> {
 public:
  explicit BuiltinFactory(LPFNNewCOMObject create) : create_(create) {}
  STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // An aggregated object may give its outer object only the inner unknown; any other interface
    // would already delegate to the outer one.
    if (outer != nullptr && riid != IID_IUnknown) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* object = create_(outer, &hr);
    if (object == nullptr) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // The create function can fail in two ways: by returning null, or by returning an object and
    // setting hr. In the second case the object has no references yet and is deleted directly.
    if (FAILED(hr)) {
      delete object;
      return hr;
    }
    // A new object starts with a count of zero. With this reference held, a successful query
    // leaves the caller owning one reference after the release, and a failed query lets the
    // release destroy the object.
    object->NonDelegatingAddRef();
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  LPFNNewCOMObject create_;
};

HRESULT RegisteredServerPath(REFCLSID clsid, std::u16string* path) {
  // A GUID in braces takes 38 characters, 39 with the NUL.
  WCHAR guid[40];
  StringFromGUID2(clsid, guid, 40);
  std::u16string key = u"CLSID\\";
  key += guid;
  key += u"\\InprocServer32";
  HKEY hkey = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS) return REGDB_E_CLASSNOTREG;
  WCHAR value[MAX_PATH * 2] = {};
  // The size offered leaves out the last element of the zeroed buffer, so the path ends in a NUL
  // even if the registry data has none. A value too long for the buffer fails the query and counts
  // as not registered.
  DWORD size = sizeof(value) - sizeof(WCHAR);
  DWORD type = 0;
  LSTATUS status = RegQueryValueExW(hkey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(hkey);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || value[0] == 0) {
    return REGDB_E_CLASSNOTREG;
  }
  *path = value;
  return S_OK;
}

// Looks the path up by its exact text, so two spellings of one file get separate entries. The lock
// is held across LoadLibraryW so that two threads asking for the same path cannot both load it. A
// failed load is not remembered, and the next call tries again.
HRESULT LoadServer(const std::u16string& path, HMODULE* module) {
  ClassCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  auto found = cache.modules.find(path);
  if (found != cache.modules.end()) {
    *module = found->second;
    return S_OK;
  }
  HMODULE loaded = LoadLibraryW(path.c_str());
  if (loaded == nullptr) return CO_E_DLLNOTFOUND;
  cache.modules.emplace(path, loaded);
  *module = loaded;
  return S_OK;
}

}  // namespace

void PelkoRegisterBuiltinClass(REFCLSID clsid, LPFNNewCOMObject create) {
  ClassCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  // A second registration of the same class replaces the first.
  cache.builtins[clsid] = create;
}

HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  if (!PelkoComInitializedOnThread()) return CO_E_NOTINITIALIZED;
  // Only in-process classes are offered, and the test covers built-in classes too. CLSCTX_ALL
  // passes because it includes the in-process bits; CLSCTX_LOCAL_SERVER alone does not.
  if ((context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)) == 0) return REGDB_E_CLASSNOTREG;

  LPFNNewCOMObject builtin = nullptr;
  {
    // The block ends the lock before any object is created and before LoadServer, which takes the
    // same mutex.
    ClassCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto found = cache.builtins.find(clsid);
    if (found != cache.builtins.end()) builtin = found->second;
  }
  if (builtin != nullptr) {
    auto* factory = new BuiltinFactory(builtin);
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
  }

  std::u16string path;
  HRESULT hr = RegisteredServerPath(clsid, &path);
  if (FAILED(hr)) return hr;
  HMODULE module = nullptr;
  hr = LoadServer(path, &module);
  if (FAILED(hr)) return hr;
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
  if (getClassObject == nullptr) return CO_E_ERRORINDLL;
  return getClassObject(clsid, riid, ppv);
}

HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (outer != nullptr && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, riid, ppv);
  // The factory is needed only for this one call, so its reference is dropped whether or not
  // creation succeeded.
  factory->Release();
  return hr;
}

// Works in two phases. Under the lock, modules that agree to unload are removed from the map, so a
// later LoadServer loads them afresh instead of finding a stale handle. FreeLibrary runs after the
// lock is released, since unloading runs the module's own code. A module that does not export
// DllCanUnloadNow stays loaded.
void WINAPI CoFreeUnusedLibraries(void) {
  ClassCache& cache = Cache();
  std::vector<HMODULE> unload;
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    for (auto it = cache.modules.begin(); it != cache.modules.end();) {
      auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(it->second, "DllCanUnloadNow"));
      if (canUnload != nullptr && canUnload() == S_OK) {
        unload.push_back(it->second);
        it = cache.modules.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (HMODULE module : unload) FreeLibrary(module);
}
