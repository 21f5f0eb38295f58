// CLSID_FilterMapper2: registers filters by category and finds the ones that
// take a given media type.
#include <algorithm>
#include <new>

#include "com/builtin.h"
#include "dshow/audiooutput.h"
#include "dshow/filterstore.h"
#include "dshow/uuids.h"
#include "registry/registry.h"

namespace {

std::u16string GuidText(REFGUID guid) {
  WCHAR text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

// REG_SZ sizes are in bytes and include the terminator, so a text of 4 characters is written as 10
// bytes.
LSTATUS SetString(HKEY key, LPCWSTR name, const std::u16string& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

// GUID_NULL on the wanted side matches anything, even in an exact search. On the registered side
// it acts as a wildcard only when the search is not exact.
bool GuidMatches(REFGUID wanted, REFGUID registered, BOOL exact) {
  if (wanted == GUID_NULL) return true;
  if (!exact && registered == GUID_NULL) return true;
  return wanted == registered;
}

// True when some pin of the direction takes one of the (major, subtype) pairs.
bool HasMatchingPin(const PelkoRegisteredFilter& filter, bool output, BOOL exact, DWORD typeCount,
                    const GUID* types, bool mustRender) {
  for (const PelkoRegisteredPin& pin : filter.pins) {
    if (pin.output != output) continue;
    // A pin that fails the direction or renderer test is passed over, and a later pin of the same
    // filter may still match.
    if (mustRender && !pin.rendered) continue;
    // Without types to compare, a pin with the right direction and flags is enough, even one
    // registered with no types.
    if (typeCount == 0 || types == nullptr) return true;
    for (DWORD i = 0; i < typeCount; ++i) {
      for (const auto& registered : pin.types) {
        // The wanted types lie flat as major, subtype, major, subtype: for i = 1 the pair is
        // types[2] and types[3]. Both halves must match the same registered pair.
        if (GuidMatches(types[2 * i], registered.first, exact) &&
            GuidMatches(types[2 * i + 1], registered.second, exact)) {
          return true;
        }
      }
    }
  }
  return false;
}

class CFilterMapper2 : public CUnknown, public IFilterMapper2 {
 public:
  explicit CFilterMapper2(LPUNKNOWN outer) : CUnknown(u"Filter mapper", outer) {}

  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT*) { return new (std::nothrow) CFilterMapper2(outer); }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IFilterMapper2) return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // Creates the category's own key, or opens an existing one, and stores its name and merit there.
  // Filters go under the Instance subkey, which RegisterFilter creates.
  STDMETHODIMP CreateCategory(REFCLSID category, DWORD merit, LPCWSTR description) override {
    HKEY key = nullptr;
    std::u16string path = u"CLSID\\" + GuidText(category);
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return E_FAIL;
    }
    if (description != nullptr) SetString(key, u"FriendlyName", description);
    RegSetValueExW(key, u"Merit", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&merit), sizeof(merit));
    RegCloseKey(key);
    return S_OK;
  }

  // Converts either version of the pin description to PelkoRegisteredPin, then writes the four
  // values that PelkoReadCategory reads back. Registering the same category and instance again
  // reuses the key and overwrites those values.
  STDMETHODIMP RegisterFilter(REFCLSID filter, LPCWSTR name, IMoniker** moniker, const CLSID* category,
                              LPCOLESTR instance, const REGFILTER2* data) override {
    if (data == nullptr) return E_POINTER;
    if (data->dwVersion != 1 && data->dwVersion != 2) return E_INVALIDARG;
    const CLSID& cat = category != nullptr ? *category : CLSID_LegacyAmFilterCategory;
    // The filter's own CLSID names the instance when the caller gives none, so one class can be
    // registered several times in a category only under different instance names.
    std::u16string path = PelkoCategoryInstanceKey(cat) + u"\\" + (instance != nullptr ? instance : GuidText(filter));

    std::vector<PelkoRegisteredPin> pins;
    // dwVersion tells which pin array is valid: version 1 has separate BOOL fields for direction
    // and rendering, version 2 packs both into dwFlags.
    if (data->dwVersion == 1) {
      for (ULONG i = 0; i < data->cPins; ++i) {
        const REGFILTERPINS& source = data->rgPins[i];
        PelkoRegisteredPin pin;
        pin.output = source.bOutput != FALSE;
        pin.rendered = source.bRendered != FALSE;
        for (UINT t = 0; t < source.nMediaTypes; ++t) {
          const REGPINTYPES& type = source.lpMediaType[t];
          // A missing type pointer is stored as GUID_NULL, which GuidMatches takes as a wildcard
          // in searches that are not exact.
          pin.types.emplace_back(type.clsMajorType ? *type.clsMajorType : GUID_NULL,
                                 type.clsMinorType ? *type.clsMinorType : GUID_NULL);
        }
        pins.push_back(std::move(pin));
      }
    } else {
      for (ULONG i = 0; i < data->cPins2; ++i) {
        const REGFILTERPINS2& source = data->rgPins2[i];
        PelkoRegisteredPin pin;
        pin.output = (source.dwFlags & REG_PINFLAG_B_OUTPUT) != 0;
        pin.rendered = (source.dwFlags & REG_PINFLAG_B_RENDERER) != 0;
        for (UINT t = 0; t < source.nMediaTypes; ++t) {
          const REGPINTYPES& type = source.lpMediaType[t];
          pin.types.emplace_back(type.clsMajorType ? *type.clsMajorType : GUID_NULL,
                                 type.clsMinorType ? *type.clsMinorType : GUID_NULL);
        }
        pins.push_back(std::move(pin));
      }
    }

    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return E_FAIL;
    }
    LSTATUS status = SetString(key, u"FriendlyName", name != nullptr ? name : u"");
    // Each write runs only if the one before it succeeded, so status keeps the first error and the
    // key is closed on every path.
    if (status == ERROR_SUCCESS) status = SetString(key, u"CLSID", GuidText(filter));
    if (status == ERROR_SUCCESS) {
      status = RegSetValueExW(key, u"Merit", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data->dwMerit),
                              sizeof(DWORD));
    }
    if (status == ERROR_SUCCESS) status = SetString(key, u"Pins", PelkoEncodePins(pins));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return E_FAIL;
    if (moniker != nullptr) *moniker = PelkoCreateFilterMoniker(path);
    return S_OK;
  }

  STDMETHODIMP UnregisterFilter(const CLSID* category, LPCOLESTR instance, REFCLSID filter) override {
    const CLSID& cat = category != nullptr ? *category : CLSID_LegacyAmFilterCategory;
    // Must build the same path as RegisterFilter: a filter registered with an instance name is
    // found only when that name is passed again, and the filter argument then plays no part.
    std::u16string path = PelkoCategoryInstanceKey(cat) + u"\\" + (instance != nullptr ? instance : GuidText(filter));
    LSTATUS status = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
    if (status == ERROR_SUCCESS) return S_OK;
    return HRESULT_FROM_WIN32(status);
  }

  // Searches the legacy filter category only and ignores the flags, media and pin category
  // arguments. The input and output tests are independent, and a filter must pass each one that
  // applies.
  STDMETHODIMP EnumMatchingFilters(IEnumMoniker** enumerator, DWORD, BOOL exactMatch, DWORD minMerit,
                                   BOOL inputNeeded, DWORD inputTypeCount, const GUID* inputTypes,
                                   const REGPINMEDIUM*, const CLSID*, BOOL render, BOOL outputNeeded,
                                   DWORD outputTypeCount, const GUID* outputTypes, const REGPINMEDIUM*,
                                   const CLSID*) override {
    if (enumerator == nullptr) return E_POINTER;
    std::vector<PelkoRegisteredFilter> filters = PelkoReadCategory(CLSID_LegacyAmFilterCategory);
    std::vector<PelkoRegisteredFilter> chosen;
    for (PelkoRegisteredFilter& filter : filters) {
      // The limit is inclusive: a merit equal to minMerit passes.
      if (filter.merit < minMerit) continue;
      // Giving input types asks for an input pin even if inputNeeded is FALSE. The render demand
      // applies to input pins alone, which is why the output test below passes false.
      if ((inputNeeded || inputTypeCount > 0) &&
          !HasMatchingPin(filter, false, exactMatch, inputTypeCount, inputTypes, render != FALSE)) {
        continue;
      }
      if ((outputNeeded || outputTypeCount > 0) &&
          !HasMatchingPin(filter, true, exactMatch, outputTypeCount, outputTypes, false)) {
        continue;
      }
      chosen.push_back(std::move(filter));
    }
    // Highest merit first, with equal merits left in registry order: merits 5, 8, 5 become 8, the
    // first 5, the second 5. A plain sort could swap the equal ones.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const PelkoRegisteredFilter& a, const PelkoRegisteredFilter& b) { return a.merit > b.merit; });
    std::vector<IMoniker*> monikers;
    for (const PelkoRegisteredFilter& filter : chosen) {
      IMoniker* moniker = PelkoCreateFilterMoniker(filter.keyPath);
      if (moniker != nullptr) monikers.push_back(moniker);
    }
    *enumerator = PelkoCreateMonikerEnum(std::move(monikers));
    // No match still gives S_OK and an empty enumerator, unlike CreateClassEnumerator below.
    return *enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
  }
};

// CLSID_SystemDeviceEnum: the registrations of one category as monikers.
class CSystemDeviceEnum : public CUnknown, public ICreateDevEnum {
 public:
  explicit CSystemDeviceEnum(LPUNKNOWN outer) : CUnknown(u"System device enumerator", outer) {}

  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT*) { return new (std::nothrow) CSystemDeviceEnum(outer); }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ICreateDevEnum) return GetInterface(static_cast<ICreateDevEnum*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // S_FALSE passes SUCCEEDED, so callers must compare with S_OK or check the pointer before using
  // the enumerator.
  STDMETHODIMP CreateClassEnumerator(REFCLSID category, IEnumMoniker** enumerator, DWORD) override {
    if (enumerator == nullptr) return E_POINTER;
    *enumerator = nullptr;
    std::vector<IMoniker*> monikers;
    // The sound device comes first; without a device there is no audio renderer at all.
    if (category == CLSID_AudioRendererCategory) {
      // Leaves before the registry is read, so in this mode registered audio renderers are not
      // listed either.
      if (PelkoAudioModeSetting() == PelkoAudioMode::None) return S_FALSE;
      IMoniker* device = PelkoCreateBuiltinMoniker(u"Default DirectSound Device", CLSID_DSoundRender);
      if (device != nullptr) monikers.push_back(device);
    }
    // Registrations follow in registry order; merit plays no part here.
    for (const PelkoRegisteredFilter& filter : PelkoReadCategory(category)) {
      IMoniker* moniker = PelkoCreateFilterMoniker(filter.keyPath);
      if (moniker != nullptr) monikers.push_back(moniker);
    }
    // An empty category gives S_FALSE and no enumerator, as callers expect.
    if (monikers.empty()) return S_FALSE;
    *enumerator = PelkoCreateMonikerEnum(std::move(monikers));
    return *enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
  }
};

// Namespace-scope objects, so their constructors run during static initialization, each pairing a
// CLSID with the function that creates its object.
PelkoBuiltinClass g_mapperClass(CLSID_FilterMapper2, &CFilterMapper2::CreateInstance);
PelkoBuiltinClass g_deviceEnumClass(CLSID_SystemDeviceEnum, &CSystemDeviceEnum::CreateInstance);

}  // namespace
