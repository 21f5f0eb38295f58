// The splitter's small services: the registry string reader and the graph
// functions the output pins use to look at the filter downstream.
#include "parse/splitter_services.h"

#include <cstring>

#include "base/codepage.h"
#include "com/comapi.h"
#include "registry/registry.h"

CString ReadRegistryString(LPCWSTR valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Pelko", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return CString();
  WCHAR buffer[128 + 1] = {};
  DWORD size = 256;
  LSTATUS status = RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return CString();
  // A value stored without its terminating NUL still ends inside the buffer.
  buffer[size / sizeof(WCHAR) < 128 ? size / sizeof(WCHAR) : 128] = 0;
  return CString(buffer);
}

IPin* FirstPinOfDirection(IBaseFilter* filter, PIN_DIRECTION direction) {
  if (!filter) return nullptr;
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return nullptr;
  IPin* found = nullptr;
  IPin* pin = nullptr;
  while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION d;
    if (SUCCEEDED(pin->QueryDirection(&d)) && d == direction) found = pin;
    pin->Release();  // the result carries no reference of its own
  }
  pins->Release();
  return found;
}

IBaseFilter* PinOwnerFilter(IPin* pin) {
  if (!pin) return nullptr;
  PIN_INFO info = {};
  if (FAILED(pin->QueryPinInfo(&info))) return nullptr;
  if (info.pFilter) info.pFilter->Release();
  return info.pFilter;
}

GUID FilterClassId(IBaseFilter* filter) {
  GUID id = GUID_NULL;
  if (!filter || FAILED(filter->GetClassID(&id))) return GUID_NULL;
  return id;
}

GUID GuidFromText(const char* text) {
  GUID id = GUID_NULL;
  if (!text) return id;
  WCHAR wide[64] = {};
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 63) == 0) return GUID_NULL;
  if (FAILED(CLSIDFromString(wide, &id))) return GUID_NULL;
  return id;
}
