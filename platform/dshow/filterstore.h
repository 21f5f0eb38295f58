// Where filter registrations live: HKCR\CLSID\{category}\Instance\{instance},
// with the values "FriendlyName", "CLSID", "Merit" and "Pins" (one token per
// pin: direction and rendered flag, then its major/subtype pairs).
#pragma once

#include <string>
#include <vector>

#include "com/com.h"
#include "dshow/strmif.h"

struct PelkoRegisteredPin {
  bool output = false;
  bool rendered = false;
  std::vector<std::pair<GUID, GUID>> types;  // major, subtype
};

struct PelkoRegisteredFilter {
  std::u16string keyPath;  // under HKCR
  std::u16string friendlyName;
  CLSID clsid{};
  DWORD merit = 0;
  std::vector<PelkoRegisteredPin> pins;
};

std::u16string PelkoCategoryInstanceKey(REFCLSID category);
std::u16string PelkoEncodePins(const std::vector<PelkoRegisteredPin>& pins);
std::vector<PelkoRegisteredPin> PelkoDecodePins(const std::u16string& text);
// The registrations of one category, in registry order.
std::vector<PelkoRegisteredFilter> PelkoReadCategory(REFCLSID category);
// A moniker over one registration: BindToObject creates the filter,
// BindToStorage gives its values as an IPropertyBag.
IMoniker* PelkoCreateFilterMoniker(const std::u16string& keyPath);
// A moniker over a device of the layer's own, with the values "FriendlyName" and "CLSID".
IMoniker* PelkoCreateBuiltinMoniker(const std::u16string& friendlyName, REFCLSID clsid);
// An enumerator over monikers (takes the references).
IEnumMoniker* PelkoCreateMonikerEnum(std::vector<IMoniker*> monikers);
