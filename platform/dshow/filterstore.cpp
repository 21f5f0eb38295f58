/*
 * Reads filter registrations back from HKEY_CLASSES_ROOT and wraps them as COM monikers that
 * callers can enumerate, query for values and bind to a live filter. Reading a category opens its
 * Instance key and turns each subkey into a record, decoding the pin text on the way. A moniker
 * keeps just the key path, or a name and class for a built-in device, and a registered one goes
 * back to the registry at each bind or property read, so it sees later changes to the key.
 * Enumerators own a reference to each moniker and hand out further ones.
 */
#include "dshow/filterstore.h"

#include <atomic>
#include <new>

#include "com/singleinterface.h"
#include "registry/registry.h"

namespace {

// The braced text form of a GUID is 38 characters, 39 with its terminator, so the 40-character
// buffer holds it. PelkoDecodePins relies on this fixed length.
std::u16string GuidText(REFGUID guid) {
  WCHAR text[40];
  StringFromGUID2(guid, text, 40);
  return text;
}

// Asks for the size first, then reads into a buffer one character longer. A missing value, or one
// that is not REG_SZ, gives false and leaves *value as it was, so callers keep their defaults.
bool ReadString(HKEY key, LPCWSTR name, std::u16string* value) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
  std::u16string buffer(size / sizeof(WCHAR) + 1, u'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS) {
    return false;
  }
  // The size counts bytes and may include the terminator: "AB" stored with one has size 6, which
  // gives 3 characters here, and the loop below strips the trailing zero to leave 2.
  buffer.resize(size / sizeof(WCHAR));
  while (!buffer.empty() && buffer.back() == 0) buffer.pop_back();
  *value = buffer;
  return true;
}

// Succeeds as soon as the key opens: a value that is missing or of another type leaves its field
// alone, so a fresh record can come back with merit 0 and no pins.
bool ReadRegistration(const std::u16string& keyPath, PelkoRegisteredFilter* filter) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  filter->keyPath = keyPath;
  ReadString(key, u"FriendlyName", &filter->friendlyName);
  std::u16string text;
  if (ReadString(key, u"CLSID", &text)) PelkoParseGuid(text.c_str(), &filter->clsid);
  DWORD merit = 0;
  DWORD size = sizeof(merit);
  DWORD type = 0;
  if (RegQueryValueExW(key, u"Merit", nullptr, &type, reinterpret_cast<BYTE*>(&merit), &size) == ERROR_SUCCESS &&
      type == REG_DWORD) {
    filter->merit = merit;
  }
  if (ReadString(key, u"Pins", &text)) filter->pins = PelkoDecodePins(text);
  RegCloseKey(key);
  return true;
}

// ------------------------------------------------------------ property bag

class RegistryPropertyBag : public PelkoSingleInterfaceObject<IPropertyBag, IID_IPropertyBag> {
 public:
  explicit RegistryPropertyBag(std::u16string keyPath) : keyPath_(std::move(keyPath)) {}
  virtual ~RegistryPropertyBag() = default;


  // Opens the key anew for each read. Text is tried first and comes back as a BSTR the caller must
  // free, then a DWORD as VT_I4; a value of another type is reported like a missing one.
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    if (name == nullptr || value == nullptr) return E_POINTER;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return E_FAIL;
    std::u16string text;
    DWORD number = 0;
    DWORD size = sizeof(number);
    DWORD type = 0;
    HRESULT hr = E_INVALIDARG;  // no such property
    if (ReadString(key, name, &text)) {
      // Frees what the caller's VARIANT held, so it must come in initialized, for example as
      // VT_EMPTY. A failed lookup never gets here and leaves the VARIANT untouched.
      VariantClear(value);
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      hr = value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
    } else if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) ==
                   ERROR_SUCCESS &&
               type == REG_DWORD) {
      VariantClear(value);
      value->vt = VT_I4;
      // The unsigned registry number keeps its bits but becomes signed: 0xFFFFFFFF reads as -1.
      value->lVal = static_cast<LONG>(number);
      hr = S_OK;
    }
    RegCloseKey(key);
    return hr;
  }

  STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

 private:
  std::u16string keyPath_;
};

// A built-in device's values: "FriendlyName" and "CLSID".
class FixedPropertyBag : public PelkoSingleInterfaceObject<IPropertyBag, IID_IPropertyBag> {
 public:
  FixedPropertyBag(std::u16string name, const CLSID& clsid) : name_(std::move(name)), clsid_(clsid) {}
  virtual ~FixedPropertyBag() = default;

  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    if (name == nullptr || value == nullptr) return E_POINTER;
    std::u16string text;
    std::u16string wanted = name;
    if (wanted == u"FriendlyName") {
      text = name_;
    } else if (wanted == u"CLSID") {
      WCHAR guid[40];
      StringFromGUID2(clsid_, guid, 40);
      text = guid;
    } else {
      return E_INVALIDARG;
    }
    VariantClear(value);
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

 private:
  std::u16string name_;
  CLSID clsid_;
};

// ----------------------------------------------------------------- moniker

// A registration's moniker (its key path), or a built-in device's (no key
// path: a name and a class of the layer's own).
class FilterMoniker : public IMoniker {
 public:
  explicit FilterMoniker(std::u16string keyPath) : keyPath_(std::move(keyPath)) {}
  FilterMoniker(std::u16string builtinName, const CLSID& builtinClass)
      : builtinName_(std::move(builtinName)), builtinClass_(builtinClass) {}
  virtual ~FilterMoniker() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    // IMoniker derives from IPersistStream, IPersist and IUnknown in a single chain, so one
    // pointer serves all four ids.
    if (riid == IID_IUnknown || riid == IID_IMoniker || riid == IID_IPersistStream || riid == IID_IPersist) {
      *ppv = static_cast<IMoniker*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The local copy is what gets returned, because the member no longer exists after delete this.
    ULONG count = --refs_;
    if (count == 0) delete this;
    return count;
  }

  // An empty key path marks a built-in device, whose class is created directly. Otherwise the
  // CLSID is read from the registry now, not when the moniker was made, so a registration removed
  // in between gives E_FAIL.
  STDMETHODIMP BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (keyPath_.empty()) return CoCreateInstance(builtinClass_, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
    PelkoRegisteredFilter filter;
    if (!ReadRegistration(keyPath_, &filter)) return E_FAIL;
    return CoCreateInstance(filter.clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
  }
  STDMETHODIMP BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // A property bag is the one kind of storage on offer. Each bag gets its own copy of the path
    // or name, so it may outlive the moniker.
    if (riid != IID_IPropertyBag) return E_NOINTERFACE;
    if (keyPath_.empty()) {
      *ppv = static_cast<IPropertyBag*>(new (std::nothrow) FixedPropertyBag(builtinName_, builtinClass_));
    } else {
      *ppv = static_cast<IPropertyBag*>(new (std::nothrow) RegistryPropertyBag(keyPath_));
    }
    return *ppv != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // The rest of the moniker protocol has no use here.
  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
  // S_FALSE is a valid "no" here and in IsSystemMoniker, not a failure as E_NOTIMPL is.
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
  STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP ComposeWith(IMoniker*, BOOL, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP Enum(BOOL, IEnumMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP IsEqual(IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP Hash(DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
  STDMETHODIMP Inverse(IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP CommonPrefixWith(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP RelativePathTo(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR*) override { return E_NOTIMPL; }
  STDMETHODIMP ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP IsSystemMoniker(DWORD*) override { return S_FALSE; }

 private:
  std::u16string keyPath_;
  std::u16string builtinName_;
  CLSID builtinClass_{};
  // Starts at 1: the creator holds the first reference and must release it or pass it on.
  std::atomic<ULONG> refs_{1};
};

class MonikerEnum : public PelkoSingleInterfaceObject<IEnumMoniker, IID_IEnumMoniker> {
 public:
  MonikerEnum(std::vector<IMoniker*> monikers, size_t position) : monikers_(std::move(monikers)), position_(position) {}
  virtual ~MonikerEnum() {
    for (IMoniker* moniker : monikers_) moniker->Release();
  }

  // Hands out up to count monikers, each with a reference the caller must release. Fewer than
  // asked gives S_FALSE: with 3 monikers and position 2, Next(2) delivers one and sets *fetched to
  // 1.
  STDMETHODIMP Next(ULONG count, IMoniker** out, ULONG* fetched) override {
    if (out == nullptr) return E_POINTER;
    ULONG got = 0;
    while (got < count && position_ < monikers_.size()) {
      out[got] = monikers_[position_++];
      out[got]->AddRef();
      ++got;
    }
    if (fetched != nullptr) *fetched = got;
    return got == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    // Landing exactly on the end is still a full skip: with 3 monikers and position 1, Skip(2)
    // gives S_OK, while Skip(3) reaches 4, is cut back to 3 and gives S_FALSE.
    position_ += count;
    if (position_ > monikers_.size()) {
      position_ = monikers_.size();
      return S_FALSE;
    }
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumMoniker** clone) override {
    if (clone == nullptr) return E_POINTER;
    for (IMoniker* moniker : monikers_) moniker->AddRef();
    *clone = new (std::nothrow) MonikerEnum(monikers_, position_);
    return *clone != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // One reference per entry belongs to this object and is dropped in the destructor, so whoever
  // fills the list must give up or add a reference for each.
  std::vector<IMoniker*> monikers_;
  size_t position_;
};

}  // namespace

std::u16string PelkoCategoryInstanceKey(REFCLSID category) {
  return u"CLSID\\" + GuidText(category) + u"\\Instance";
}

// Pins as text: "<O|I><R|->" then "{major}{subtype}" pairs, pins separated by ';'.
std::u16string PelkoEncodePins(const std::vector<PelkoRegisteredPin>& pins) {
  std::u16string text;
  // Each pin adds at least its two flag characters, so the text is empty only before the first pin
  // and no separator leads. GUID text contains no ';', which keeps the split unambiguous.
  for (const PelkoRegisteredPin& pin : pins) {
    if (!text.empty()) text += u';';
    text += pin.output ? u'O' : u'I';
    text += pin.rendered ? u'R' : u'-';
    for (const auto& type : pin.types) text += GuidText(type.first) + GuidText(type.second);
  }
  return text;
}

std::vector<PelkoRegisteredPin> PelkoDecodePins(const std::u16string& text) {
  std::vector<PelkoRegisteredPin> pins;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u';', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string token = text.substr(start, end - start);
    start = end + 1;
    // Tokens too short for both flags are dropped; start has already moved past the separator, so
    // the loop still advances.
    if (token.size() < 2) continue;
    PelkoRegisteredPin pin;
    pin.output = token[0] == u'O';
    pin.rendered = token[1] == u'R';
    // A pair is two GUIDs of 38 characters, 76 in all. A token of 154 characters gives pairs at 2
    // and 78 and stops at 154; a shorter remainder is ignored. A pair that fails to parse is left
    // out, but the pin stays.
    for (size_t at = 2; at + 76 <= token.size(); at += 76) {
      GUID major{}, sub{};
      if (PelkoParseGuid(token.substr(at, 38).c_str(), &major) &&
          PelkoParseGuid(token.substr(at + 38, 38).c_str(), &sub)) {
        pin.types.emplace_back(major, sub);
      }
    }
    pins.push_back(std::move(pin));
  }
  return pins;
}

// A category whose key can't be opened gives an empty list, the same as one with no registrations.
std::vector<PelkoRegisteredFilter> PelkoReadCategory(REFCLSID category) {
  std::vector<PelkoRegisteredFilter> filters;
  std::u16string instanceKey = PelkoCategoryInstanceKey(category);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, instanceKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return filters;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    // Must be set again on each pass, because RegEnumKeyExW replaces it with the length of the
    // name it returned.
    DWORD chars = 256;
    if (RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    PelkoRegisteredFilter filter;
    if (ReadRegistration(instanceKey + u"\\" + name, &filter)) filters.push_back(std::move(filter));
  }
  RegCloseKey(key);
  return filters;
}

IMoniker* PelkoCreateFilterMoniker(const std::u16string& keyPath) {
  return new (std::nothrow) FilterMoniker(keyPath);
}

IMoniker* PelkoCreateBuiltinMoniker(const std::u16string& friendlyName, REFCLSID clsid) {
  return new (std::nothrow) FilterMoniker(friendlyName, clsid);
}

IEnumMoniker* PelkoCreateMonikerEnum(std::vector<IMoniker*> monikers) {
  return new (std::nothrow) MonikerEnum(std::move(monikers), 0);
}
