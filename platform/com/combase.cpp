/*
 * Implements the lifetime and creation of COM objects. A class factory asks its template for a new
 * object, which starts with no references, and then queries it for the interface wanted. Each
 * object counts its own references through an inner unknown, while its public IUnknown may belong
 * to an outer object. Two process-wide counters track live objects, factories included, and server
 * locks.
 */
#include "com/combase.h"

#include <new>

std::atomic<LONG> CBaseObject::m_cObjects{0};
std::atomic<LONG> CClassFactory::m_cLocked{0};

CBaseObject::CBaseObject(LPCTSTR) { ++m_cObjects; }
CBaseObject::~CBaseObject() { --m_cObjects; }
LONG CBaseObject::ObjectsActive() { return m_cObjects.load(); }

// The outer pointer is stored without a reference, because the outer object holds the inner one
// and a reference back would keep both alive forever.
CUnknown::CUnknown(LPCTSTR name, LPUNKNOWN outer) : CBaseObject(name), m_pUnknown(outer != nullptr ? outer : &m_inner) {}

CUnknown::CUnknown(LPCTSTR name, LPUNKNOWN outer, HRESULT*) : CUnknown(name, outer) {}

STDMETHODIMP CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // Going through the inner unknown puts the added reference on this object, even when it is
  // aggregated.
  if (riid == IID_IUnknown) return GetInterface(&m_inner, ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingAddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingRelease() {
  LONG count = --m_cRef;
  if (count == 0) {
    // A destructor that passes the object around (AddRef/Release) must not
    // delete it a second time.
    m_cRef = 1;
    delete this;
    return 0;
  }
  // Zero is reported only by the release that deletes the object; otherwise the result is at least
  // 1.
  return static_cast<ULONG>(count > 1 ? count : 1);
}

HRESULT GetInterface(LPUNKNOWN unknown, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = unknown;
  unknown->AddRef();
  return NOERROR;
}

CClassFactory::CClassFactory(const CFactoryTemplate* tmpl) : CBaseObject(u"Class factory"), m_pTemplate(tmpl) {}

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return NOERROR;
  }
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CClassFactory::AddRef() { return ++m_cRef; }

STDMETHODIMP_(ULONG) CClassFactory::Release() {
  // The count is kept in a local because the member is gone after the delete.
  ULONG count = --m_cRef;
  if (count == 0) delete this;
  return count;
}

STDMETHODIMP CClassFactory::CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // An aggregated object may hand out only its inner unknown.
  if (outer != nullptr && riid != IID_IUnknown) return E_NOINTERFACE;
  HRESULT hr = NOERROR;
  CUnknown* object = m_pTemplate->CreateInstance(outer, &hr);
  if (object == nullptr) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  // No reference has been taken yet, so the object is deleted directly instead of released.
  if (FAILED(hr)) {
    delete object;
    return hr;
  }
  // Hold a reference while asking, so a failed query destroys the object.
  object->NonDelegatingAddRef();
  hr = object->NonDelegatingQueryInterface(riid, ppv);
  object->NonDelegatingRelease();
  return hr;
}

// Locks are counted across all factories, so each lock needs a matching unlock before IsLocked
// turns false.
STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
  if (lock) {
    ++m_cLocked;
  } else {
    --m_cLocked;
  }
  return NOERROR;
}

BOOL CClassFactory::IsLocked() { return m_cLocked.load() > 0; }
