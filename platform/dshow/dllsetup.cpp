/*
 * Writes and removes the registry entries of COM servers and their filter-mapper entries.
 * PelkoRegisterTemplates walks a table of factory templates; for each it writes the class key with
 * its server subkey, then registers the filter if the template has one, and it unregisters in the
 * opposite order. A failed entry does not stop the others.
 */
#include "dshow/dllsetup.h"

#include <string>

#include "com/comapi.h"
#include "dshow/uuids.h"
#include "registry/registry.h"

namespace {

std::u16string ClassKey(REFCLSID clsid) {
  WCHAR text[40];
  // A GUID in braces takes 38 characters and the terminator, so 40 are enough.
  StringFromGUID2(clsid, text, 40);
  return std::u16string(u"CLSID\\") + text;
}

LSTATUS SetString(HKEY key, LPCWSTR name, LPCWSTR value) {
  DWORD bytes = 0;
  while (value[bytes / sizeof(WCHAR)] != 0) bytes += sizeof(WCHAR);
  // REG_SZ data counts its terminator: "Both" is 8 bytes plus 2, so 10.
  bytes += sizeof(WCHAR);
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
}

}  // namespace

HRESULT AMovieSetupRegisterServer(REFCLSID clsid, LPCWSTR description, LPCWSTR modulePath, LPCWSTR threadingModel,
                                  LPCWSTR serverType) {
  std::u16string classKey = ClassKey(clsid);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  // SetString walks the value to its end and cannot take null, hence the empty string.
  LSTATUS status = SetString(key, nullptr, description != nullptr ? description : u"");
  HKEY server = nullptr;
  if (status == ERROR_SUCCESS) {
    status = RegCreateKeyExW(key, serverType, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr);
  }
  if (status == ERROR_SUCCESS) {
    status = SetString(server, nullptr, modulePath);
    if (status == ERROR_SUCCESS) status = SetString(server, u"ThreadingModel", threadingModel);
    RegCloseKey(server);
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

HRESULT AMovieSetupUnregisterServer(REFCLSID clsid) {
  std::u16string classKey = ClassKey(clsid);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return S_OK;
  // Goes first, because RegDeleteKeyW cannot delete a key that still has subkeys.
  RegDeleteKeyW(key, u"InprocServer32");
  RegCloseKey(key);
  LSTATUS status = RegDeleteKeyW(HKEY_CLASSES_ROOT, classKey.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

HRESULT AMovieSetupRegisterFilter2(const AMOVIESETUP_FILTER* setup, BOOL registerIt) {
  // S_FALSE is a success code, so a class without filter data does not count as a failure.
  if (setup == nullptr) return S_FALSE;
  IFilterMapper2* mapper = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                reinterpret_cast<void**>(&mapper));
  if (FAILED(hr)) return hr;
  if (registerIt) {
    REGFILTER2 data{};
    data.dwVersion = 1;
    data.dwMerit = setup->dwMerit;
    data.cPins = setup->nPins;
    data.rgPins = setup->lpPin;
    hr = mapper->RegisterFilter(*setup->clsID, setup->strName, nullptr, &CLSID_LegacyAmFilterCategory, nullptr,
                                &data);
  } else {
    hr = mapper->UnregisterFilter(&CLSID_LegacyAmFilterCategory, nullptr, *setup->clsID);
  }
  mapper->Release();
  return hr;
}

HRESULT PelkoRegisterTemplates(const CFactoryTemplate* templates, int count, LPCWSTR modulePath, BOOL registerIt) {
  // Registration needs COM on this thread; a server may be registered from a
  // thread that never initialised it (regsvr32 does, callers may not).
  HRESULT coInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HRESULT result = S_OK;
  for (int i = 0; i < count; ++i) {
    const CFactoryTemplate& entry = templates[i];
    HRESULT hr;
    if (registerIt) {
      hr = AMovieSetupRegisterServer(*entry.m_ClsID, entry.m_Name, modulePath);
      if (SUCCEEDED(hr) && entry.m_pAMovieSetup_Filter != nullptr) {
        hr = AMovieSetupRegisterFilter2(entry.m_pAMovieSetup_Filter, TRUE);
      }
    } else {
      hr = S_OK;
      if (entry.m_pAMovieSetup_Filter != nullptr) hr = AMovieSetupRegisterFilter2(entry.m_pAMovieSetup_Filter, FALSE);
      // The class key is removed even if the filter entry failed; the first error is the one kept.
      HRESULT hrServer = AMovieSetupUnregisterServer(*entry.m_ClsID);
      if (SUCCEEDED(hr)) hr = hrServer;
    }
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  // S_FALSE, for a thread already initialised, also needs its matching CoUninitialize. A failure,
  // as when the thread has another threading model, took no reference and must not be balanced.
  if (SUCCEEDED(coInit)) CoUninitialize();
  return result;
}
