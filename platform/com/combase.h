// CUnknown: the reference-counted base of every COM object the layer and the
// filters implement, with a non-delegating inner unknown so that an object
// can be aggregated into an outer one; and the class-factory templates that
// in-process servers list in g_Templates.
#pragma once

#include <atomic>

#include "com/unknwn.h"

#ifndef NAME
#define NAME(x) TEXT(x)
#endif

// The inner unknown of an aggregatable object: it always answers for the
// object itself, while IUnknown answers for the outer object.
struct INonDelegatingUnknown {
  virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};
typedef INonDelegatingUnknown* PNDUNKNOWN;

// Counts live objects of the whole process; DllCanUnloadNow consults it.
class PELKO_API CBaseObject {
 public:
  explicit CBaseObject(LPCTSTR name);
  CBaseObject(const CBaseObject&) = delete;
  CBaseObject& operator=(const CBaseObject&) = delete;
  virtual ~CBaseObject();
  static LONG ObjectsActive();

 private:
  static std::atomic<LONG> m_cObjects;
};

class PELKO_API CUnknown : public INonDelegatingUnknown, public CBaseObject {
 public:
  CUnknown(LPCTSTR name, LPUNKNOWN outer);
  CUnknown(LPCTSTR name, LPUNKNOWN outer, HRESULT* phr);
  ~CUnknown() override = default;

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

  LPUNKNOWN GetOwner() const { return m_pUnknown; }
  // The object's own IUnknown, which never delegates: what an aggregating
  // outer object holds, and what IID_IUnknown hands out.
  LPUNKNOWN GetInner() { return &m_inner; }

 protected:
  std::atomic<LONG> m_cRef{0};

 private:
  // A real IUnknown over the non-delegating methods (no casts between the
  // two interface types, which the compiler may not see through).
  struct InnerUnknown final : public IUnknown {
    explicit InnerUnknown(CUnknown* owner) : self(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
      return self->NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return self->NonDelegatingAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return self->NonDelegatingRelease(); }
    CUnknown* const self;
  };

  InnerUnknown m_inner{this};
  LPUNKNOWN const m_pUnknown;  // the outer object, or m_inner
};

// Hands out an interface pointer with a reference added.
PELKO_API HRESULT GetInterface(LPUNKNOWN unknown, void** ppv);

// The IUnknown methods of a class derived from CUnknown: they delegate to the
// owner, which is the object itself unless it is aggregated.
#define DECLARE_IUNKNOWN                                                     \
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {           \
    return GetOwner()->QueryInterface(riid, ppv);                            \
  }                                                                          \
  STDMETHODIMP_(ULONG) AddRef() override { return GetOwner()->AddRef(); }   \
  STDMETHODIMP_(ULONG) Release() override { return GetOwner()->Release(); }

struct _AMOVIESETUP_FILTER;
typedef CUnknown* (*LPFNNewCOMObject)(LPUNKNOWN outer, HRESULT* phr);
typedef void (*LPFNInitRoutine)(BOOL loading, const CLSID* clsid);

// One entry of a server's class table (g_Templates).
class CFactoryTemplate {
 public:
  const WCHAR* m_Name;
  const CLSID* m_ClsID;
  LPFNNewCOMObject m_lpfnNew;
  LPFNInitRoutine m_lpfnInit;
  const _AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

  BOOL IsClassID(REFCLSID clsid) const { return *m_ClsID == clsid; }
  CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr) const { return m_lpfnNew(outer, phr); }
};

// The class object handed out by DllGetClassObject for one template.
class PELKO_API CClassFactory : public IClassFactory, public CBaseObject {
 public:
  explicit CClassFactory(const CFactoryTemplate* tmpl);

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) override;
  STDMETHODIMP LockServer(BOOL lock) override;

  static BOOL IsLocked();

 private:
  const CFactoryTemplate* const m_pTemplate;
  std::atomic<ULONG> m_cRef{0};
  static std::atomic<LONG> m_cLocked;
};
