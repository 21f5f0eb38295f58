/*
 * Checks COM aggregation, the per-thread initialisation count and the errors CoCreateInstance
 * reports. COuter builds a CInner with itself as owner and keeps the inner's own IUnknown; a query
 * for ITestValue goes in through that pointer, and the interface it yields sends its IUnknown
 * calls back to the outer. The tests that initialise COM balance each success with CoUninitialize,
 * because the count belongs to the thread and would carry over into the next test.
 */
#include <gtest/gtest.h>

#include "objbase.h"
#include "com/combase.h"
#include "registry/registry.h"
#include "dshow.h"

namespace {

// {9A1B7C3E-0D42-4E5F-8A61-2B3C4D5E6F70}
DEFINE_GUID(IID_ITestValue, 0x9A1B7C3E, 0x0D42, 0x4E5F, 0x8A, 0x61, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, 0x70);
// {9A1B7C3E-0D42-4E5F-8A61-2B3C4D5E6F71}
DEFINE_GUID(IID_ITestOuter, 0x9A1B7C3E, 0x0D42, 0x4E5F, 0x8A, 0x61, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, 0x71);

struct ITestValue : public IUnknown {
  STDMETHOD_(int, Value)() PURE;
};
struct ITestOuter : public IUnknown {
  STDMETHOD_(int, Outer)() PURE;
};

int g_innerAlive = 0;

class CInner : public CUnknown, public ITestValue {
 public:
  explicit CInner(LPUNKNOWN outer) : CUnknown(u"Inner", outer) { ++g_innerAlive; }
  ~CInner() override { --g_innerAlive; }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The cast picks the ITestValue base: the class has two bases with their own vtables, so the
    // caller must get the pointer to the right one.
    if (riid == IID_ITestValue) return GetInterface(static_cast<ITestValue*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP_(int) Value() override { return 42; }
};

// An outer object that aggregates CInner: the inner's interfaces answer for
// the outer, and the outer's lifetime is the one that counts.
class COuter : public CUnknown, public ITestOuter {
 public:
  COuter() : CUnknown(u"Outer", nullptr) {
    auto* inner = new CInner(GetOwner());
    m_inner = inner->GetInner();
    // Counts on the inner alone. A reference taken through ITestValue would land on the outer,
    // which would then keep itself alive.
    m_inner->AddRef();
  }
  ~COuter() override { m_inner->Release(); }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ITestOuter) return GetInterface(static_cast<ITestOuter*>(this), ppv);
    // Asks the inner's own IUnknown; the delegating QueryInterface of an ITestValue pointer would
    // come straight back here.
    if (riid == IID_ITestValue) return m_inner->QueryInterface(riid, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP_(int) Outer() override { return 7; }
  LONG Refs() const { return m_cRef; }

 private:
  IUnknown* m_inner = nullptr;
};

}  // namespace

TEST(CUnknownTest, AggregatedObjectDelegatesToItsOuter) {
  auto* outer = new COuter();
  // A new object starts at zero references, so this one is the test's; the query below makes it 0
  // + 1 + 1 = 2.
  outer->NonDelegatingAddRef();
  ITestValue* value = nullptr;
  ASSERT_EQ(outer->QueryInterface(IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
  EXPECT_EQ(value->Value(), 42);
  EXPECT_EQ(outer->Refs(), 2);  // the reference went to the outer object

  // Every interface of the inner answers for the outer object.
  ITestOuter* back = nullptr;
  // The inner does not know ITestOuter: the call passes to the owner, whose
  // NonDelegatingQueryInterface answers it.
  ASSERT_EQ(value->QueryInterface(IID_ITestOuter, reinterpret_cast<void**>(&back)), S_OK);
  EXPECT_EQ(back->Outer(), 7);
  IUnknown* identity1 = nullptr;
  IUnknown* identity2 = nullptr;
  value->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity1));
  back->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity2));
  // COM identity: the IUnknown pointer must be the same whichever interface of the object is
  // asked.
  EXPECT_EQ(identity1, identity2);
  identity1->Release();
  identity2->Release();
  back->Release();
  value->Release();
  EXPECT_EQ(g_innerAlive, 1);
  // The last reference: the outer's destructor releases m_inner, and that destroys the inner too.
  outer->Release();
  EXPECT_EQ(g_innerAlive, 0);
}


TEST(CoInitializeTest, CountsPerThreadAndKeepsItsModel) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // S_FALSE is still a success that counts, so two calls to CoUninitialize follow; the refused
  // change of model below adds nothing to undo.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
  CoUninitialize();
  CoUninitialize();
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            CO_E_NOTINITIALIZED);
}

TEST(CoCreateInstanceTest, ReportsWhyAClassCannotBeCreated) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  // {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}: registered, but its module is missing.
  const CLSID missing = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\\InprocServer32", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char16_t path[] = u"C:\\Program Files\\Pelko\\Missing.ax";
  // The null name sets the key's default value, and the size is in bytes with the terminating zero
  // included.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof(path));
  RegCloseKey(key);

  // Differs from the registered class only in its last byte, F1 instead of F0.
  const CLSID unknown = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF1}};
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(missing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_DLLNOTFOUND);
  // An outer object may only ask for the inner IUnknown.
  IUnknown* outer = reinterpret_cast<IUnknown*>(0x1);
  // The outer pointer is no real object, so the call has to refuse on the interface id before it
  // touches the outer.
  EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, outer, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                             reinterpret_cast<void**>(&object)),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  CoUninitialize();
}
